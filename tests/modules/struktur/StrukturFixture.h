#pragma once
// The structure lesson on the kit's fakes, on a stage, on the manual clock. Pictures arrive at the
// size the stand-in pack draws them (the catalogue's), so each card fills its box at scale 1.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LessonRig.h"
#include "common/ExitEvents.h"
#include "common/lesson/LessonSequence.h"
#include "modules/struktur/MatchingExercise.h"
#include "modules/struktur/StrukturPages.h"

namespace velunta::testing {

// Content path -> the catalogue's width and height.
inline const std::map<std::string, std::pair<float, float>>& catalogueSizes() {
    static const auto sizes = [] {
        std::map<std::string, std::pair<float, float>> out;
        std::ifstream in(STRUKTUR_CATALOGUE);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::vector<std::string> cols;
            std::stringstream ss(line);
            for (std::string col; std::getline(ss, col, '\t');)
                cols.push_back(col);
            if (cols.size() > 5 && cols[1] == "picture")
                out[cols[0]] = { std::stof(cols[4]), std::stof(cols[5]) };
        }
        return out;
    }();
    return sizes;
}

struct StrukturFixture : ::testing::Test {
    StrukturFixture() {
        rig.stage->addChild(rig.root);
        for (const char* type : { EXIT_PAGE_MATERI_MENU, EXIT_MATERI, EXIT_HOME })
            rig.root->addEventListener(type, [this](Event& e) {
                exits.push_back(e.type);
                exitAtMs = rig.clock.nowMs();
            });
    }
    ~StrukturFixture() override {
        lesson.reset();
        rig.stage->removeChildren();
    }

    // The lesson as its entry starts it: adopted by the module's scope.
    void open(int frame = 1) {
        lesson = rig.scope.adopt(std::make_shared<LessonSequence>(rig.context, struktur::lessonPlan()));
        if (frame == 1)
            lesson->start();
        else
            lesson->gotoAndStop(frame);
    }
    LessonPage& page() { return *lesson->page(); }
    struktur::MatchingExercise& exercise() { return *lesson->addOn<struktur::MatchingExercise>(); }
    PictureHolder& card(const std::string& role) {
        PictureHolder* c = page().card(role);
        EXPECT_NE(c, nullptr) << role;
        return *c;
    }

    // Answers every open picture request at its catalogue size (`sizes` overrides by file name);
    // files whose path contains one of `failing` fail, those containing `waiting` stay open.
    void loadPictures(const std::vector<std::string>& failing = {}, const std::string& waiting = "",
                      const std::map<std::string, std::pair<float, float>>& sizes = {}, bool reverse = false) {
        auto& reqs = rig.pictures.requests;
        for (bool any = true; any;) {
            any = false;
            for (size_t k = 0; k < reqs.size(); ++k) {
                auto& r = reqs[reverse ? reqs.size() - 1 - k : k];
                if (r.answered || r.handle->closed || (!waiting.empty() && r.location.find(waiting) != std::string::npos))
                    continue;
                any = true;
                r.answered = true;
                bool fails = false;
                for (auto& f : failing)
                    fails = fails || r.location.find(f) != std::string::npos;
                if (fails) {
                    auto failed = r.failed;
                    failed("I/O error");
                    continue;
                }
                std::pair<float, float> size { 200, 100 };
                for (auto& [path, s] : catalogueSizes())
                    if (endsWith(r.location, path))
                        size = s;
                for (auto& [file, s] : sizes)
                    if (r.location.find(file) != std::string::npos)
                        size = s;
                auto done = r.done;
                done(std::make_shared<FakePicture>(size.first, size.second));
            }
        }
    }
    // Answers the page's backsound and narration (`narration` under "audio/").
    void loadSounds(const std::string& narration, int64_t narrationMs) {
        ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3", 5000));
        ASSERT_TRUE(rig.sounds.complete("audio/" + narration, narrationMs));
    }
    // Page 3 with every picture, its narration `narrationMs` long, slots applied.
    void openExercise(int64_t narrationMs = 6000, uint64_t seed = 7) {
        rig.loop.seedRandom(seed);
        open(3);
        loadPictures();
        loadSounds("struktur3_baru.mp3", narrationMs);
        rig.frame();
        ASSERT_TRUE(exercise().slotsApplied());
    }
    void clickButton(DisplayObject* button) {
        ASSERT_NE(button, nullptr);
        auto keep = button->shared_from_this(); // as the stage keeps its target while it delivers
        button->dispatchEvent(events::CLICK);
    }

    static Point centreOf(const DisplayObject& o) {
        Rect r = o.getBounds(nullptr);
        return { r.x + r.width / 2, r.y + r.height / 2 };
    }
    void press(Point p) { rig.stage->pointerDown(p.x, p.y); }
    void move(Point p) { rig.stage->pointerMove(p.x, p.y); }
    void release(Point p) { rig.stage->pointerUp(p.x, p.y); }
    // Presses at the card's centre, moves in a few steps and releases with that point on `to`:
    // the card's centre lands on `to`.
    void drag(const DisplayObject& card, Point to) {
        Point from = centreOf(card);
        press(from);
        for (int i = 1; i <= 4; ++i)
            move({ from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4 });
        release(to);
    }
    PictureHolder& exerciseCard(int i) { return *exercise().card(i); }
    PictureHolder& targetOf(int i) { return card(struktur::MatchingExercise::cardRows()[i].target); }

    LessonRig rig;
    std::shared_ptr<LessonSequence> lesson;
    std::vector<std::string> exits;
    int64_t exitAtMs { -1 };
};

} // namespace velunta::testing
