#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"
#include "platform/timeline/Clip.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta {
class ModuleLibrary;
}

// The drawn pieces of the quiz screens, in place of an editor's art: plates, texts and buttons
// made of the platform's shapes and text fields, the answer button clip, the module library's
// clips `hasil_mc` and `popup_kirim`, and the placed objects the question and recap screens of
// both quiz modules share.
namespace velunta::kuis::art {

inline constexpr uint32_t INK = 0x17332A;        // dark text
inline constexpr uint32_t PAPER = 0xFBF8EF;      // light plates
inline constexpr uint32_t LEAF = 0x2E7D32;       // buttons
inline constexpr uint32_t LEAF_LIGHT = 0xA5D6A7; // outlines
inline constexpr uint32_t SKY = 0x1E4F6B;        // question screen band
inline constexpr uint32_t RIGHT_COLOUR = 0x2E9D4F;
inline constexpr uint32_t WRONG_COLOUR = 0xC62828;
inline constexpr uint32_t DONE_COLOUR = 0xE0A21A;

// Where the feedback clip's origin goes, in stage coordinates.
inline constexpr float HASIL_X = 650;
inline constexpr float HASIL_Y = 400;

struct TextLook {
    float size { 18 };
    bool bold { false };
    uint32_t colour { INK };
    TextAlign align { TextAlign::LEFT };
    bool wrap { false };
    float leading { 0 };
};

// A text field showing `text`, not selectable, at (x, y) in a box of w x h. Dynamic fields take the
// pointer, so that a click on a button's text reaches the button.
TextFieldPtr text(const std::string& text, const TextLook& look, float x, float y, float w, float h);
// A single-line input field with a light box and a thin outline.
TextFieldPtr inputField(float x, float y, float w, float h, int maxChars);
// A rounded plate (radius 0: square corners) with an optional outline.
std::shared_ptr<Shape> plate(float x, float y, float w, float h, uint32_t fill, float radius, float fillAlpha = 1,
                             uint32_t line = 0, float lineWidth = 0);
// A button: a plate with its label centred, one click target under the hand cursor (the label
// takes no pointer input).
ContainerPtr button(const std::string& label, float x, float y, float w, float h, uint32_t fill = LEAF,
                    float labelSize = 20);
// The whole stage in two bands of colour with a thin line between them.
std::shared_ptr<Shape> backdrop(uint32_t top, uint32_t bottom, float split);

// A round gold badge of 100 x 100 with a white star, its top-left corner at (x, y).
ContainerPtr star(float x, float y);

// Turns a button's pointer input on (alpha 1) or off (alpha 0.5, passed through by the pointer).
void setClickable(DisplayObject& button, bool clickable);

// The answer buttons' height and the text's least distance from their top and bottom.
inline constexpr float ANSWER_H = 66;
inline constexpr float ANSWER_PAD = 4;

// An answer button: a clip of two frames (1 normal, 2 highlighted) holding the text field
// `jawaban_txt` on both, with its letter beside it.
ClipPtr answerButton(char letter, float x, float y, float w, float h);
// Writes an option into an answer button's `jawaban_txt`, centred on the button's height
// (ANSWER_H).
void showOption(Clip& button, const std::string& option);

// Registers the clips that the quiz engine and the score submission make by class name:
// `hasil_mc` (frames 1 right, 2 wrong, 3 finished, drawn around its origin) and `popup_kirim`
// (`judulTxt`, `pesanTxt`, `okBtn`).
void addQuizClips(ModuleLibrary& library);

// The placed objects of a question screen, named as the engine's instance table says.
struct QuestionScreen {
    const char* title;          // the header's words
    const char* soalField;      // the question text field
    const char* scoreField;     // the score text field
    const char* continueButton; // shown once the set has ended
};
// The five answer buttons `jawaban_1` to `jawaban_5`, the same instances over frames first..last.
void placeAnswerButtons(TimelineBuilder& b, int first, int last);
// The header, the question field, the score and the continue button of one question screen.
void placeQuestionTexts(TimelineBuilder& b, int first, int last, const QuestionScreen& screen);

// The recap's labelled rows: the four identity fields `txtRekapNIS` ... `txtRekapSekolah` and the
// score fields given, with the send button `btnKirimNilai`.
struct RecapScore {
    const char* label;
    const char* field;
};
void placeRecap(TimelineBuilder& b, int frame, const char* title, std::span<const RecapScore> scores);

} // namespace velunta::kuis::art
