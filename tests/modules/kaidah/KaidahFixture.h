#pragma once
// The rules lesson on the kit's fakes and the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LessonSequenceFixture.h"
#include "common/ExitEvents.h"
#include "common/lesson/LessonSequence.h"
#include "modules/kaidah/KaidahPages.h"
#include "modules/kaidah/WordClassCards.h"

namespace velunta::testing {

// The narration of each page as the lesson names it.
inline const char* narrationOf(int page) {
    static const char* FILES[] = { "", "audio/kaidah1.mp3", "audio/kaidah3.mp3", "audio/kaidah4.mp3" };
    return FILES[page];
}

struct KaidahFixture : LessonSequenceFixture {
    KaidahFixture() : LessonSequenceFixture(kaidah::lessonPlan) {}

    kaidah::WordClassCards& words() { return *lesson->addOn<kaidah::WordClassCards>(); }

    // The current page's pictures (the word-class cards 330 x 220, the sentence 1050 x 145), then
    // its sounds, the narration `narrationMs` long.
    void loadPictures(const std::string& except = "") {
        rig.answerPictures(330, 220, { { "m13_kalimat", { 1050, 145 } } }, except);
    }
    void loadSounds(int64_t narrationMs) {
        ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
        ASSERT_TRUE(rig.sounds.complete(narrationOf(lesson->currentFrame()), narrationMs));
    }
    void runPage(int64_t narrationMs) {
        loadPictures();
        loadSounds(narrationMs);
    }
    // The word-class cards that are visible.
    std::vector<std::string> visibleCards() {
        std::vector<std::string> out;
        for (const auto& c : kaidah::WordClassCards::categories())
            if (card(c.card).visible())
                out.emplace_back(c.card);
        return out;
    }
};

} // namespace velunta::testing
