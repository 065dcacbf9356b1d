#include "softplc/DefaultProgram.h"

namespace softplc {

std::unique_ptr<PlcProgram> MakeDefaultProgram() {
    return std::make_unique<SkidNumberProgram>();
}

}  // namespace softplc
