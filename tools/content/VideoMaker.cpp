#include "VideoMaker.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velunta {

namespace {

constexpr int FPS = 30;

// One frame: the title, a large running clock (minutes, seconds, tenths) that can be read off a
// screenshot, and a bar that fills as the video plays, with a tick every five seconds.
void drawFrame(cairo_t* cr, int w, int h, int frame, int frames) {
    double t = double(frame) / FPS;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.12, 0.42, 0.42);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.05, 0.22, 0.2);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_pattern_destroy(sky);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_font_size(cr, h * 0.075);
    cairo_move_to(cr, w * 0.05, h * 0.12);
    cairo_show_text(cr, "Contoh Teks LHO: Pedaq Api");
    int ms = frame * 1000 / FPS;
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    cairo_set_font_size(cr, h * 0.26);
    cairo_text_extents_t e;
    cairo_text_extents(cr, "00:00.0", &e);
    double boxW = e.x_advance + h * 0.1, boxH = h * 0.36, boxX = (w - boxW) / 2, boxY = h * 0.24;
    cairo_rectangle(cr, boxX, boxY, boxW, boxH);
    cairo_set_source_rgb(cr, 0.02, 0.08, 0.08);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 0.95, 0.6);
    cairo_move_to(cr, boxX + h * 0.05, boxY + boxH * 0.78);
    cairo_show_text(cr, clock);
    // The progress bar, its ticks, and a leaf riding on it so motion shows.
    double barX = w * 0.08, barW = w * 0.84, barY = h * 0.78, barH = h * 0.04;
    cairo_set_source_rgb(cr, 0.3, 0.5, 0.48);
    cairo_rectangle(cr, barX, barY, barW, barH);
    cairo_fill(cr);
    double done = double(frame) / std::max(1, frames - 1);
    cairo_set_source_rgb(cr, 0.95, 0.66, 0.25);
    cairo_rectangle(cr, barX, barY, barW * done, barH);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    double seconds = double(frames) / FPS;
    for (int tick = 0; tick * 5 <= seconds; ++tick) {
        cairo_rectangle(cr, barX + barW * tick * 5 / seconds - 1, barY + barH, 2, barH * 0.8);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0.35, 0.75, 0.35);
    cairo_arc(cr, barX + barW * done, barY - h * (0.05 + 0.015 * std::sin(t * 4)), h * 0.035, 0, 2 * M_PI);
    cairo_fill(cr);
}

bool writeAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

void VideoMaker::make(const CatalogueEntry& entry, const std::filesystem::path& file) {
    int w = entry.width, h = entry.height;
    int ms = std::max(entry.targetMs(), 1000);
    int frames = ms * FPS / 1000;
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string seconds = std::to_string(ms / 1000.0);
    std::vector<std::string> args = {
        "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt",
        "bgra", "-s", size, "-r", std::to_string(FPS), "-i", "pipe:0", "-f", "lavfi", "-i",
        "sine=frequency=440:beep_factor=2:sample_rate=44100:duration=" + seconds, "-map", "0:v", "-map",
        "1:a", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
        // One encoder thread and a length cut by timestamps (not by which stream ends first) give the
        // same bytes however busy the machine is; a keyframe every second keeps seeking exact and quick.
        "-threads", "1", "-g", std::to_string(FPS), "-keyint_min", std::to_string(FPS), "-sc_threshold", "0",
        "-c:a", "aac", "-b:a", "96k", "-t", seconds, "-map_metadata", "-1", "-fflags", "+bitexact",
        "-flags:v", "+bitexact", "-flags:a", "+bitexact", "-movflags", "+faststart",
        // The muxer waits for every stream before it writes: without this it lets the quick sound
        // run ahead of pictures that arrive late (a loaded machine), and the file's bytes differ.
        "-max_interleave_delta", "0", "-f", "mp4",
        file.string()};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("video: pipe failed");
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("video: fork failed");
    if (pid == 0) {
        dup2(fds[0], 0);
        close(fds[0]);
        close(fds[1]);
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    close(fds[0]);
    // A broken pipe (ffmpeg died) must be an error of this call, not a signal for the generator.
    signal(SIGPIPE, SIG_IGN);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surface);
    bool ok = cairo_image_surface_get_stride(surface) == w * 4;
    for (int f = 0; ok && f < frames; ++f) {
        drawFrame(cr, w, h, f, frames);
        cairo_surface_flush(surface);
        ok = writeAll(fds[1], cairo_image_surface_get_data(surface), size_t(w) * h * 4);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("video: ffmpeg failed for " + entry.path);
}

} // namespace velunta
