#pragma once
// The definition lesson on the kit's fakes and the manual clock.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "LessonSequenceFixture.h"
#include "common/ExitEvents.h"
#include "common/lesson/LessonSequence.h"
#include "modules/pengertian/ItemPopups.h"
#include "modules/pengertian/PengertianPages.h"
#include "modules/pengertian/TwoChoiceCheck.h"

namespace velunta::testing {

struct LessonFixture : LessonSequenceFixture {
    LessonFixture() : LessonSequenceFixture(pengertian::lessonPlan) {}

    // Answers every open picture request (LessonRig::answerPictures).
    void loadPictures(float w = 400, float h = 200, const std::map<std::string, std::pair<float, float>>& sizes = {},
                      const std::string& except = "") {
        rig.answerPictures(w, h, sizes, except);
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
    // Frames until the narration position reaches `ms`.
    void runToPosition(double ms) {
        for (int i = 0; i < 3000 && page().narrationPosition() < ms; ++i)
            rig.frame();
    }
};

} // namespace velunta::testing
