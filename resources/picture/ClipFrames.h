// The stills of the process picture's clip: valves, pumps and control switches in their
// offline, set and not-set looks, as 8-bit indexed frames of one shared palette.
#pragma once

#include <QImage>
#include <vector>

namespace art {

// Frames 1..18 (index 0..17): 1-3 valve offline/open/closed, 4-6 pump offline/running/
// stopped, 16-18 control switch offline/on/off; 7-15 are blank. Palette index 0 is the
// background, which the picture lets the drawing show through. Frames are 33 x 25 pixels
// times `scale`: scale 2 draws the same stills at twice the size for the double-size clip.
std::vector<QImage> DrawClipFrames(int scale = 1);

}  // namespace art
