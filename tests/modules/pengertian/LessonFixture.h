#pragma once
// The definition lesson on the kit's fakes and the manual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "LessonRig.h"
#include "common/ExitEvents.h"
#include "common/lesson/LessonSequence.h"
#include "modules/pengertian/ItemPopups.h"
#include "modules/pengertian/PengertianPages.h"
#include "modules/pengertian/TwoChoiceCheck.h"

namespace velunta::testing {

struct LessonFixture : ::testing::Test {
    LessonFixture() {
        exitListener =
            rig.root->addEventListener(EXIT_PAGE_MATERI_MENU, [this](Event& e) { exits.push_back(e.type); });
        rig.root->addEventListener(EXIT_MATERI, [this](Event& e) { exits.push_back(e.type); });
    }
    ~LessonFixture() override { lesson.reset(); }

    void open() {
        lesson = std::make_unique<LessonSequence>(rig.context, pengertian::lessonPlan());
        lesson->start();
    }
    // Opens the lesson straight at frame `n` (as if the earlier pages had passed).
    void openAt(int n) {
        lesson = std::make_unique<LessonSequence>(rig.context, pengertian::lessonPlan());
        lesson->gotoAndStop(n);
    }
    LessonPage& page() { return *lesson->page(); }
    PictureHolder& card(const std::string& role) {
        PictureHolder* c = page().card(role);
        EXPECT_NE(c, nullptr) << role;
        return *c;
    }

    // Answers every open picture request (again and again, so a form-A page's cards follow its
    // background), each picture `w` x `h` unless `sizes` names its file; requests whose location
    // contains `except` are left waiting.
    void loadPictures(float w = 400, float h = 200, const std::map<std::string, std::pair<float, float>>& sizes = {},
                      const std::string& except = "") {
        for (bool any = true; any;) {
            any = false;
            for (size_t i = 0; i < rig.pictures.requests.size(); ++i) {
                auto& r = rig.pictures.requests[i];
                if (r.answered || r.handle->closed || (!except.empty() && r.location.find(except) != std::string::npos))
                    continue;
                any = true;
                r.answered = true;
                float pw = w, ph = h;
                if (r.location.find("bg_materi") != std::string::npos)
                    pw = 1280, ph = 720;
                for (auto& [file, size] : sizes)
                    if (r.location.find(file) != std::string::npos)
                        pw = size.first, ph = size.second;
                auto done = r.done;
                done(std::make_shared<FakePicture>(pw, ph));
            }
        }
    }
    // Answers the page's two sound requests; the narration lasts `narrationMs`.
    void loadSounds(int n, int64_t narrationMs) {
        ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
        ASSERT_TRUE(rig.sounds.complete("audio/materi" + std::to_string(n) + ".mp3", narrationMs));
    }
    // Loads the current page in full and starts its sounds.
    void runPage(int64_t narrationMs) {
        int n = lesson->currentFrame();
        loadPictures();
        loadSounds(n, narrationMs);
    }
    // Frames until the lesson is on another frame (or `maxFrames` pass); returns the frames run.
    int framesUntilNextPage(int maxFrames = 3000) {
        int from = lesson->currentFrame();
        int n = 0;
        while (lesson->currentFrame() == from && !lesson->hasEnded() && n < maxFrames) {
            rig.frame();
            ++n;
        }
        return n;
    }
    void clickContinue() {
        ASSERT_NE(lesson->continueButton(), nullptr);
        lesson->continueButton()->dispatchEvent(events::CLICK);
    }
    // Frames until the narration position reaches `ms`.
    void runToPosition(double ms) {
        for (int i = 0; i < 3000 && page().narrationPosition() < ms; ++i)
            rig.frame();
    }

    LessonRig rig;
    std::unique_ptr<LessonSequence> lesson;
    std::vector<std::string> exits;
    ListenerId exitListener { 0 };
};

} // namespace velunta::testing
