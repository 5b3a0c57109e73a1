#pragma once
// The designed content pack as data: what every picture shows and says, and what every narration
// speaks when. One table per menu, lesson or closing module lives in designs/, so the words of a
// page can be read and corrected in one place; PictureArt draws a row, SoundMaker speaks a script.

#include <initializer_list>
#include <span>
#include <string>
#include <vector>

namespace velunta {

// How a picture is drawn. Opaque kinds fill their whole box; every other kind is a cut-out with
// real transparency around its shape.
enum class Art {
    Scene,      // opaque background scene; motif: garden, meadow, classroom, lombok, water, paper, sunset
    Paper,      // opaque printed page (greyscale): title and paragraph
    Card,       // rounded card with a soft shadow: title (header) and body
    Title,      // banner with the page's title in large bold letters, body as a subtitle line; motif
                // "inset" keeps the words clear of its left third
    Subtitle,   // a soft ribbon with one line of text
    Label,      // a small pill with a name (item labels)
    Button,     // a raised pill button; motif names a small glyph drawn beside the words
    BackButton, // pill with a left arrow and "Kembali"
    Icon,       // a round control icon; motif: speaker, help, exit
    Logo,       // the app's emblem and name
    Bubble,     // speech bubble with a tail
    Board,      // message board on two legs
    Leaves,     // a spray of leaves
    Grass,      // a strip of grass along the bottom edge
    Cloud,      // a soft cloud
    Books,      // a small stack of books; motif "plant" puts a potted plant beside it
    Plant,      // a potted plant; motif "climbing" draws a climbing betel vine
    Flowers,    // a clump of flowers and leaves
    Student,    // a friendly student; motif: boy|girl plus a prop: lup, catat, opini, salam, tunjuk, baca
    Arrow,      // motif: right, down, merge
    Check,      // a round check mark
    Badge,      // a small round-ended badge with a star and words
    Step,       // a numbered step card: motif is the number
    Item,       // one item of the observed set, drawn with its name; motif: sirih, pinang, kapur,
                // legundi, sabut, janur, air, bahan, daun, bunga
    Piranti,    // the observed set of items on its round tray
    Growth,     // the betel plant at a growth stage: motif 1, 2 or 3
    Iceberg,    // iceberg above and below the waterline, labelled by title and body
    Scale,      // a balance weighing title against body
    Landscape,  // a small framed landscape of Lombok
    Popup,      // an item card: the item (motif) drawn at the top, title and explanation under it
    Choice,     // an answer choice: a round mark (motif: letter or glyph) and its words
    Feedback,   // feedback card; motif: right or retry
    Sentence,   // the rules lesson's sample sentence, words placed at fixed spots (see KaidahDesigns)
    Table,      // a small table: title, then rows "cell | cell" in body, one per line
    Checklist,  // a ticked box and its words
    Target,     // a drop target: a dashed frame with the part's name
    Quiz,       // a student beside a big question board
};

struct PictureDesign {
    const char* path;
    Art art;
    const char* motif; // the art's variant, see Art
    const char* title; // main words ("" for none)
    const char* body;  // further words; '\n' starts a new paragraph ("" for none)
};

// One spoken piece of a narration: at `ms` into it (or as soon as the piece before it ends) the
// narrator reads the words of a picture (its title and body), or `say` in their place when the
// card's words are too long for the time before the next cue.
struct NarrationCue {
    int ms;
    const char* picture; // the picture that enters at this cue, or nullptr
    const char* say;     // the words spoken, or nullptr for the picture's own words
};

struct NarrationScript {
    const char* path;
    std::vector<NarrationCue> cues;
};

// A word of the rules lesson's sentence and its line (0 or 1). A placed word owns a spot of the
// line, from fx to fx + fw in fractions of the picture's width (the lesson's hotspot over it): it
// is drawn inside its spot and no other word reaches into it. Words with fx < 0 follow on.
struct SentenceWord {
    const char* word;
    int line;
    double fx{-1};
    double fw{0};
};

namespace designs {

// The rows of several page tables as one table.
std::vector<PictureDesign> joinTables(std::initializer_list<std::span<const PictureDesign>> tables);

std::span<const PictureDesign> menus();
std::span<const PictureDesign> pengertian();
std::span<const PictureDesign> struktur();
std::span<const PictureDesign> kaidah();
std::span<const PictureDesign> quiz();
std::span<const PictureDesign> penutup();

// The narrations of each area, and all of them.
std::vector<NarrationScript> pengertianNarrations();
std::vector<NarrationScript> strukturNarrations();
std::vector<NarrationScript> kaidahNarrations();
std::vector<NarrationScript> quizNarrations();
std::vector<NarrationScript> penutupNarrations();
std::span<const NarrationScript> narrations();

// The rules lesson's sample sentence, word by word in reading order.
std::span<const SentenceWord> sentence();

} // namespace designs

// Every table's rows; nullptr when a path has no design (PictureArt then draws a plain leaf).
const PictureDesign* findDesign(const std::string& path);
const NarrationScript* findNarration(const std::string& path);
// The words a narration reads for a picture: its title and body as sentences.
std::string spokenWords(const PictureDesign& design);

} // namespace velunta
