#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Geometry.h"

namespace velunta {
class DisplayObject;
class Stage;
} // namespace velunta

namespace velunta::drive {

// What a student could see: visible all the way up, with a world alpha above 0.
bool isShown(const DisplayObject* o);

// The top-most shown object (later children and deeper objects lie on top) whose text holds
// `text`, whose content path is `path`, or whose instance name is `name`; null when none is.
DisplayObject* findText(Stage& stage, const std::string& text);
DisplayObject* findPicture(Stage& stage, const std::string& path);
DisplayObject* findName(Stage& stage, const std::string& name);

// The top-most picture of content path `path` that is visible all the way up, at any alpha: a
// picture still faded out takes clicks all the same.
DisplayObject* findPlacedPicture(Stage& stage, const std::string& path);

// The centre of an object's stage bounds.
Point centreOf(DisplayObject& o);

// The share (0 to 1) of `pixels` (0xRRGGBB) that are exactly `colour`.
double shareOfColour(const std::vector<uint32_t>& pixels, uint32_t colour);
// A frame in which the stage's own colour covers more than this share shows the bare stage: a
// screen taken down with nothing yet in its place.
inline constexpr double BARE_STAGE_SHARE = 0.9;

// The shown tree as text, one object a line: class, name, stage bounds, alpha, text, content path.
std::string dumpTree(Stage& stage);

} // namespace velunta::drive
