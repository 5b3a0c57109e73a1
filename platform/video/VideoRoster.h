#pragma once
#include <algorithm>
#include <string>
#include <vector>

namespace velunta {

// What a run shows of a video playing in it, to a watcher outside the module that plays it.
class WatchedVideo {
public:
    // The native path of the file played.
    virtual const std::string& source() const = 0;
    // Playback runs: started, not paused, not at its end.
    virtual bool isRunning() const = 0;
    // The time of the picture shown in seconds, -1 while none is.
    virtual double shownTime() const = 0;

protected:
    ~WatchedVideo() = default;
};

// The videos of a run, for checks from outside the modules that play them (the headless driver).
// Made by the run's owner and handed to modules with their context; a player made with it joins
// it and leaves it when it is closed, so the roster never outlives its knowledge of a player and
// owns none. Header only: the app reads it without linking the video library. Main thread only.
class VideoRoster {
public:
    void join(const WatchedVideo* video) {
        if (video && std::find(m_videos.begin(), m_videos.end(), video) == m_videos.end())
            m_videos.push_back(video);
    }
    void leave(const WatchedVideo* video) { std::erase(m_videos, video); }
    const std::vector<const WatchedVideo*>& videos() const { return m_videos; }

private:
    std::vector<const WatchedVideo*> m_videos;
};

} // namespace velunta
