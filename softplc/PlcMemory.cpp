/*
 * Clears PlcMemory by medium letter: each letter zeroes one array or empties the history, and 'A'
 * does all five.
 */
#include "softplc/PlcMemory.h"

namespace softplc {

// An unknown letter changes nothing and returns false.
bool PlcMemory::clear(char media) {
    switch (media) {
        case 'O':
            outputs.fill(0);
            return true;
        case 'R':
            registers.fill(0);
            return true;
        case 'F':
            flags.fill(0);
            return true;
        case 'T':
            timers.fill(0);
            return true;
        case 'H':
            history.clear();
            return true;
        case 'A':
            outputs.fill(0);
            registers.fill(0);
            flags.fill(0);
            timers.fill(0);
            history.clear();
            return true;
        default:
            return false;
    }
}

}  // namespace softplc
