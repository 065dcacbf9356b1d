/*
 * Hands the caller a fresh SkidProgram as the soft PLC's default program.
 */
#include "softplc/DefaultProgram.h"

#include "softplc/SkidProgram.h"

namespace softplc {

std::unique_ptr<PlcProgram> MakeDefaultProgram() {
    return std::make_unique<SkidProgram>();
}

}  // namespace softplc
