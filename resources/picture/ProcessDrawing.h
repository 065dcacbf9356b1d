// The drawing of the skid under the process picture's live elements: tanks, pumps, valves,
// pipes and instruments, laid out on the places of the elements that sit on them.
#pragma once

#include <QImage>

namespace art {

// 612 x 476, 24-bit colour. Its pixel (0, 0) lies on panel pixel (1, 72). With a scale
// above 1 the same drawing is rendered with that many device pixels per pixel (for a
// picture shown larger), its device pixel ratio set to the scale.
QImage DrawSkid(qreal scale = 1);

}  // namespace art
