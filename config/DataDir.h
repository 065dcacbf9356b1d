// Where the station's own data files (the animation clip) are found by default.
#pragma once

#include <QString>

namespace config {

// On Windows the common files folder of the skid software. Elsewhere the folder that
// holds the station's data: <prefix>/share/toravel/ when installed, the build tree's
// resources folder when run from the build. Ends with the platform's separator.
QString DefaultCommonDir();

// The clip's path: CommonDir followed directly by the separator and "Skid6.avi".
QString ClipPath(const QString& commonDir);

}  // namespace config
