#pragma once
// The profile of the learning media: five pages, one timeline frame each on which the timeline
// halts, moved between by the next and back buttons each page has, with the music the module
// carries started on page 1.
#include <cstdint>
#include <memory>
#include <span>

#include "common/widgets/ListenerBook.h"
#include "platform/core/Closeable.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ContentSound;
class ModuleContext;
class SoundChannel;
} // namespace velunta

namespace velunta::opening {

// One page: its frame and label, and its buttons with the labels they go to (null: none).
struct ProfilPage {
    int frame;
    const char* label;
    const char* backButton;
    const char* backTo;
    const char* nextButton;
    const char* nextTo;
};

inline constexpr ProfilPage PROFIL_PAGES[] = {
    {1, "profil", nullptr, nullptr, "btn_lanjut_profil1", "profil2"},
    {7, "profil2", "btn_kembali_profil2", "profil", "btn_lanjut_profil2", "profil3"},
    {11, "profil3", "btn_kembali_profil3", "profil2", "btn_lanjut_profil3", "profil4"},
    {12, "profil4", "btn_kembali_profil4", "profil3", "btn_lanjut_profil4", "profil5"},
    {13, "profil5", "btn_kembali_profil5", "profil4", nullptr, nullptr},
};
inline constexpr int PROFIL_FRAMES = 13;

class ProfilPages final : public Closeable {
  public:
    // `music`: the samples of the music the module carries (none: the pages are silent).
    ProfilPages(ModuleContext& context, std::span<const int16_t> music);
    ~ProfilPages() override;

    // Page 1.
    void start();
    Clip& clip() const { return *m_clip; }
    void close() override;

  private:
    void showPage(Clip& clip, const ProfilPage& page);
    void wire(Clip& clip, const char* button, const char* target);
    void startMusic();

    ModuleContext& m_context;
    std::span<const int16_t> m_music;
    ClipPtr m_clip;
    ListenerBook m_buttons;
    std::shared_ptr<ContentSound> m_bg_sound_penutup; // the music as last made
    std::shared_ptr<SoundChannel> m_audioprofil;      // its last start
    bool m_closed{false};
};

// The whole entry of the profile module.
void startProfil(ModuleContext& context, std::span<const int16_t> music);

} // namespace velunta::opening
