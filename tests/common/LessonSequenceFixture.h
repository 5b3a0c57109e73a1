#pragma once
// A lesson module's plan on the kit's fakes and the manual clock: opening it at a page, its pages
// and cards, its buttons and the exit events it sends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LessonRig.h"
#include "common/ExitEvents.h"
#include "common/lesson/LessonSequence.h"

namespace velunta::testing {

struct LessonSequenceFixture : ::testing::Test {
    explicit LessonSequenceFixture(std::function<LessonPlan()> plan) : m_plan(std::move(plan)) {
        exitListener =
            rig.root->addEventListener(EXIT_PAGE_MATERI_MENU, [this](Event& e) { exits.push_back(e.type); });
        rig.root->addEventListener(EXIT_MATERI, [this](Event& e) { exits.push_back(e.type); });
    }
    ~LessonSequenceFixture() override { lesson.reset(); }

    void open() {
        lesson = std::make_unique<LessonSequence>(rig.context, m_plan());
        lesson->start();
    }
    // Opens the lesson straight at frame `n` (as if the earlier pages had passed).
    void openAt(int n) {
        lesson = std::make_unique<LessonSequence>(rig.context, m_plan());
        lesson->gotoAndStop(n);
    }
    LessonPage& page() { return *lesson->page(); }
    PictureHolder& card(const std::string& role) {
        PictureHolder* c = page().card(role);
        EXPECT_NE(c, nullptr) << role;
        return *c;
    }
    // Frames until the lesson is on another frame or has ended (or `maxFrames` pass); returns the
    // frames run.
    int framesUntilNextPage(int maxFrames = 3000) {
        int from = lesson->currentFrame();
        int n = 0;
        while (lesson->currentFrame() == from && !lesson->hasEnded() && n < maxFrames) {
            rig.frame();
            ++n;
        }
        return n;
    }
    void click(DisplayObject* target) {
        ASSERT_NE(target, nullptr);
        target->dispatchEvent(events::CLICK);
    }
    void clickContinue() { click(lesson->continueButton()); }
    void clickBack() { click(lesson->backButton()); }

    LessonRig rig;
    std::unique_ptr<LessonSequence> lesson;
    std::vector<std::string> exits;
    ListenerId exitListener { 0 };

private:
    std::function<LessonPlan()> m_plan;
};

} // namespace velunta::testing
