// The drawing of the skid under the process picture's live elements: tanks, pumps, valves,
// pipes and instruments, laid out on the places of the elements that sit on them.
#pragma once

#include <QImage>

namespace art {

// 612 x 476, 24-bit colour. Its pixel (0, 0) lies on panel pixel (1, 72).
QImage DrawSkid();

}  // namespace art
