#pragma once
#include <array>
#include <memory>

#include "common/module/SoundSource.h"
#include "platform/core/Closeable.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::lkpd {

class Worksheet;

// The digital worksheet module: its timeline has the introduction on frame 1 (music, three
// narrations one after another, the continue button `btn_lanjut_lkpd`) and the worksheet page on
// frame 3, labelled "lkpd3", which holds the worksheet clip `mcLKPD`. The music goes on under
// every page of the worksheet until the module is unloaded; the module sends no exit event.
class Lkpd final : public Closeable {
public:
    static constexpr double MUSIC_VOLUME = 0.2;
    static constexpr int MUSIC_LOOPS = 9999;
    static constexpr double NARRATION_VOLUME = 1.0;

    explicit Lkpd(ModuleContext& context);
    ~Lkpd() override;

    // Enters frame 1: the introduction starts.
    void start();

    void playLKPD1();
    void playLKPD2() { playNarration(1); }
    void playLKPD3() { playNarration(2); }
    void stopNarasiLKPD();
    void buttonlkpd2lanjut();

    Clip& top() const { return *m_clip; }
    Worksheet& worksheet() const { return *m_worksheet; }
    bool lkpdAktif() const { return m_aktif; }
    // The channel of narration n (0 to 2), or null when it is not playing.
    SoundChannel* narration(int n) const { return m_narrations.at(static_cast<size_t>(n)).get(); }
    SoundChannel* music() const { return m_music.get(); }

    void close() override;

private:
    void introStart();
    void playNarration(int n);
    void narrationEnded(int n); // selesaiLKPD1 to selesaiLKPD3

    ModuleContext& m_context;
    ClipPtr m_clip;
    std::unique_ptr<Worksheet> m_worksheet;
    std::shared_ptr<ContentSound> m_bgm;
    std::array<std::shared_ptr<ContentSound>, 3> m_sounds;
    std::shared_ptr<SoundChannel> m_music;                      // channelbglkpd
    std::array<std::shared_ptr<SoundChannel>, 3> m_narrations; // channellkpd, channellkpd2, channellkpd3
    bool m_aktif { false };                                     // lkpdAktif
    bool m_closed { false };
};

// The module's entry: the worksheet on the context, owned by the module's scope, started.
std::shared_ptr<Lkpd> startLkpd(ModuleContext& context);

} // namespace velunta::lkpd
