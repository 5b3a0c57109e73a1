#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/display/Container.h"
#include "shell/ShellContext.h"

namespace velunta {

// How a loaded picture is sized inside its holder.
enum class PictureSizing {
    StretchElseWidthElseHeight, // both targets: stretch; else width; else height
    StretchElseWidth,           // both targets: stretch; else width
    WidthOnly,                  // uniform to the target width; a target height is ignored
};

struct PictureRequest {
    std::string folder; // "image/menu/"
    std::string file;
    std::string name; // the holder's display-object name
    float x { 0 };
    float y { 0 };
    float targetWidth { 0 };
    float targetHeight { 0 };
    PictureSizing sizing { PictureSizing::StretchElseWidthElseHeight };
};

// One row of a menu's picture table: the file in the menu's folder, the holder's name, its place
// and its target size (0: none).
struct MenuPicture {
    const char* file;
    const char* name;
    float x, y, width, height;
};

// The content picture loader: a holder container placed at (x, y), hidden, on top of a layer; the
// picture, once decoded, is sized inside it, so the holder stays at scale 1 and is the button.
class ContentPictureLoader {
public:
    enum class Outcome { Loaded, Missing, StartFailed, Failed };
    // Runs once per request: at once (during load()) for a missing file or a start that threw,
    // otherwise in a later turn. `detail` is the failure's text.
    using Settled = std::function<void(Outcome outcome, const std::string& detail, Container& holder)>;

    explicit ContentPictureLoader(ShellContext& context) : m_context(context) {}
    ~ContentPictureLoader() { closeAll(); }
    ContentPictureLoader(const ContentPictureLoader&) = delete;
    ContentPictureLoader& operator=(const ContentPictureLoader&) = delete;

    ContainerPtr load(Container& layer, const PictureRequest& request, Settled settled);
    // Cancels every load still in flight; their results never show.
    void closeAll();

    static void sizePicture(DisplayObject& picture, int width, int height, float targetWidth, float targetHeight,
                            PictureSizing sizing);
    // Makes a holder visible at full opacity; nothing for none.
    static void showHolder(DisplayObject* holder);
    // Logs a load that did not show its picture: "<PREFIX> FILE NOT FOUND: file", "<PREFIX> LOAD
    // EXCEPTION: file detail" or "<PREFIX> ASSET ERROR: file detail"; nothing for a loaded one.
    static void traceFailure(const std::string& prefix, Outcome outcome, const std::string& file,
                             const std::string& detail);

private:
    ShellContext& m_context;
    std::vector<std::shared_ptr<Closeable>> m_loads;
    std::shared_ptr<bool> m_generation { std::make_shared<bool>(true) };
};

} // namespace velunta
