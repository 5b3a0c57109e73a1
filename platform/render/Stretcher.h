#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace velunta {

// Scales an opaque picture of 32-bit pixels over another of the same layout, bilinearly, width and
// height apart, pixel centres onto pixel centres (the software renderer's last step, the stage
// stretched over the window). The four bytes of a pixel are weighed alike, so any channel order
// does. A large output is shared out in bands between the calling thread and helper threads,
// started the first time there is such work.
class Stretcher {
public:
    struct Picture {
        uint32_t* pixels { nullptr };
        int width { 0 };
        int height { 0 };
        size_t pitch { 0 }; // bytes from a row to the next
    };

    Stretcher();
    ~Stretcher();
    Stretcher(const Stretcher&) = delete;
    Stretcher& operator=(const Stretcher&) = delete;

    void stretch(const Picture& from, const Picture& to);

    // Starts the helpers now rather than with the first large stretch (from any thread; once).
    void startHelpers();

private:
    struct Band;
    void work();
    // Takes bands of the current job until none is left.
    void takeBands();

    int m_helper_count { 0 }; // besides the calling thread: none on a one-core machine
    std::mutex m_start_mutex;
    std::atomic<bool> m_started { false };
    std::vector<std::thread> m_helpers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    bool m_quit { false };
    uint64_t m_job { 0 };
    const Picture* m_from { nullptr };
    const Picture* m_to { nullptr };
    int m_bands { 0 };
    int m_next_band { 0 };
    int m_bands_left { 0 };
    // Where each output column and row samples the source: the first pixel and the weight of the
    // next (0 to 256), made once per size pair.
    std::vector<int> m_col_from, m_row_from;
    std::vector<uint16_t> m_col_weight, m_row_weight;
    int m_map_sw { 0 }, m_map_sh { 0 }, m_map_dw { 0 }, m_map_dh { 0 };
};

} // namespace velunta
