#pragma once
// What the two shell rigs share: the indicator's raises as the context counts them, finding,
// clicking and reading what is on the stage, and the scratch folders and tones they write.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../platform/sound_mp3_fixture.h"
#include "platform/display/Stage.h"
#include "shell/ShellContext.h"

namespace velunta::testing {

// A fresh folder under the system's temporary folder, unique to this process and call.
inline std::filesystem::path makeScratchFolder(const std::string& prefix) {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

// An MP3 tone of that length, its folders made as needed.
inline void writeToneMp3(const std::filesystem::path& file, double seconds) {
    Mp3Spec spec;
    spec.seconds = seconds;
    std::filesystem::create_directories(file.parent_path());
    writeFile(file, encodeSineMp3(spec));
}

class ShellRigBase : public ShellContext {
public:
    int indicatorRaises { 0 };
    // The screen holds asked for, by what they wait for, and the test of the last one.
    std::vector<std::string> holds;
    std::function<bool()> holdReady;

    void bringDownloadIndicatorToFront() override { ++indicatorRaises; }
    void holdScreen(const std::string& what, std::function<bool()> ready) override {
        holds.push_back(what);
        holdReady = std::move(ready);
    }

    DisplayObject* named(const std::string& name) { return mainContainer().childByNameDeep(name); }
    // The topmost child of Main.
    DisplayObject* top() {
        Container& main = mainContainer();
        return main.numChildren() ? main.childAt(main.numChildren() - 1) : nullptr;
    }
    // A click at the centre of a named object's stage box; false when there is no such object.
    bool clickNamed(const std::string& name) {
        auto* obj = named(name);
        if (!obj)
            return false;
        Rect r = obj->getBounds(nullptr);
        return clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Move, press and release at a stage point, then one turn.
    bool clickAt(float x, float y) {
        Stage& stage = rigStage();
        stage.pointerMove(x, y);
        stage.pointerDown(x, y);
        stage.pointerUp(x, y);
        loop().runTurn();
        return true;
    }
    // Every text under root, in tree order.
    std::vector<std::string> texts(DisplayObject* root) {
        std::vector<std::string> out;
        std::function<void(DisplayObject*)> walk = [&](DisplayObject* o) {
            if (!o->textContent().empty())
                out.push_back(o->textContent());
            if (o->isContainer())
                for (auto& c : static_cast<Container*>(o)->children())
                    walk(c.get());
        };
        if (root)
            walk(root);
        return out;
    }

protected:
    virtual Stage& rigStage() = 0;
};

} // namespace velunta::testing
