// The profile pages on stand-ins: one page per press over repeated visits, the buttons each page
// has, and the carried music started on page 1, one copy at a time.
#include <string>

#include "PageRig.h"
#include "common/module/CarriedSounds.h"

using namespace velunta;
using namespace velunta::opening;
using namespace velunta::testing;

namespace {

const std::vector<int16_t> MUSIC(carried::CARRIED_SOUND_RATE * 30, 1000);

void press(PageRig& rig, const char* name) {
    DisplayObject* button = rig.clip->getChildByName(name);
    ASSERT_NE(button, nullptr) << name;
    button->dispatchEvent(events::CLICK);
    rig.tick();
}

} // namespace

TEST(ProfilPages, NextAndBackMoveExactlyOnePagePerPressOverRepeatedVisits) {
    PageRig rig;
    rig.startProfile(MUSIC);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (size_t i = 0; i < std::size(PROFIL_PAGES); ++i) {
            const ProfilPage& p = PROFIL_PAGES[i];
            EXPECT_EQ(rig.clip->currentFrame(), p.frame);
            EXPECT_EQ(rig.clip->currentLabel(), p.label);
            EXPECT_FALSE(rig.clip->isPlaying());
            EXPECT_EQ(rig.clip->getChildByName("btn_kembali_profil1"), nullptr);
            EXPECT_EQ(rig.clip->getChildByName("btn_lanjut_profil5"), nullptr);
            EXPECT_EQ(rig.clip->getChildByName("btn_kembali_profil" + std::to_string(i + 1)) != nullptr,
                      p.backButton != nullptr);
            EXPECT_EQ(rig.clip->getChildByName("btn_lanjut_profil" + std::to_string(i + 1)) != nullptr,
                      p.nextButton != nullptr);
            if (p.nextButton)
                press(rig, p.nextButton);
        }
        for (size_t i = std::size(PROFIL_PAGES); i-- > 1;) {
            EXPECT_EQ(rig.clip->currentFrame(), PROFIL_PAGES[i].frame);
            press(rig, PROFIL_PAGES[i].backButton);
        }
        EXPECT_EQ(rig.clip->currentFrame(), 1);
        rig.ticks(30);
        EXPECT_EQ(rig.clip->currentFrame(), 1) << "the timeline halts on every page";
    }
}

// Page 1 plays the module's own music once at volume 1; coming back to it starts the music again
// from its beginning and stops the copy before, so one copy plays at a time.
TEST(ProfilPages, PageOneStartsTheCarriedMusicAndStopsTheEarlierCopyFirst) {
    PageRig rig;
    rig.startProfile(MUSIC);
    ASSERT_EQ(rig.sounds.store.channels.size(), 1u);
    FakeChannel& first = *rig.sounds.store.channels[0];
    EXPECT_EQ(first.loops, 1);
    EXPECT_DOUBLE_EQ(first.volume, 1.0);
    EXPECT_TRUE(rig.sounds.store.requests.empty()) << "nothing from the content store";
    EXPECT_TRUE(rig.files.asked.empty());
    for (int visit = 0; visit < 3; ++visit) {
        press(rig, "btn_lanjut_profil1");
        press(rig, "btn_lanjut_profil2");
        EXPECT_EQ(rig.sounds.playing(), 1) << "the music goes on over the other pages";
        press(rig, "btn_kembali_profil3");
        press(rig, "btn_kembali_profil2");
        EXPECT_EQ(rig.sounds.store.channels.size(), 2u + visit);
        EXPECT_EQ(rig.sounds.playing(), 1);
        EXPECT_TRUE(rig.sounds.store.channels[visit]->stopped);
        EXPECT_LE(rig.sounds.store.channels.back()->positionMs(), 34) << "from its beginning";
    }
    rig.scope.close();
    EXPECT_EQ(rig.sounds.playing(), 0) << "the unload stops it";
}

TEST(ProfilPages, WithoutMusicThePagesStaySilentAndStillWork) {
    PageRig rig;
    rig.startProfile({});
    EXPECT_TRUE(rig.sounds.store.channels.empty());
    press(rig, "btn_lanjut_profil1");
    EXPECT_EQ(rig.clip->currentFrame(), 7);
}

// The music is the piece the module carries: about 30 s, rising from quiet and fading to silence,
// not a loop cut off at its end.
TEST(ProfilPages, TheCarriedMusicIsAThirtySecondPieceWithABeginningAndAnEnd) {
    const auto music = carried::sound("bg_sound_penutup1");
    const size_t rate = carried::CARRIED_SOUND_RATE;
    ASSERT_EQ(music.size(), rate * 30);
    auto loudest = [&](size_t from, size_t to) {
        int m = 0;
        for (size_t i = from; i < to; ++i)
            m = std::max(m, std::abs(static_cast<int>(music[i])));
        return m;
    };
    EXPECT_LT(loudest(0, rate / 100), 300);
    EXPECT_LT(loudest(music.size() - rate / 100, music.size()), 300);
    EXPECT_GT(loudest(rate * 5, rate * 25), 4000);
    EXPECT_GT(loudest(music.size() - rate * 3, music.size() - rate * 2), 1000) << "the closing chord rings";
}
