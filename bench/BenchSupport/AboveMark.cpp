/*
 * Picks the text printed after a figure; a value equal to its goal counts as met.
 */
#include "BenchSupport/AboveMark.h"

namespace veltrip::bench {

std::string_view aboveMark(double value, double goal) {
    return value <= goal ? "" : "  ABOVE";
}

} // namespace veltrip::bench
