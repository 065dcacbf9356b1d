// The program a fresh soft PLC runs: the skid's own PLC program.
#pragma once

#include <memory>

#include "softplc/PlcProgram.h"

namespace softplc {

std::unique_ptr<PlcProgram> MakeDefaultProgram();

}  // namespace softplc
