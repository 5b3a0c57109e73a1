#pragma once

namespace velunta {

// What a video player reports to its owner, one notice at a time on the main thread.
//  - Connected: the local connection is up (the turn after connect()).
//  - Started: playback of the file has begun, once its buffer is full; only the first start of
//    a play() counts (a resume or a seek is not a start).
//  - Stopped: playback reached the end of the file, with sound and picture both played out.
//  - NotFound: there is no file at the path.
//  - CannotOpen: the file is there but is not a video that can be played (empty, not a media
//    file, no picture track, no decoder for it).
enum class VideoNotice { Connected, Started, Stopped, NotFound, CannotOpen };

// The notice's code, as trace lines show it ("CONNECTED", "STARTED", ...).
const char* videoNoticeCode(VideoNotice notice);

} // namespace velunta
