#pragma once

#include <cstdint>
#include <span>

// Random bytes from the kernel for names that must not repeat (ids, temporary file names). A job of
// a hundred thousand items makes as many names: the kernel's bytes come in blocks of 256 (a request
// it always fills whole) kept per thread, not one call per name.
namespace veltrip::RandomBytes {

// Fills `out` (at most 256 bytes); false when the kernel gave none, and then `out` is unchanged.
// A forked process draws a block of its own, so it never repeats its parent's next bytes.
bool fill(std::span<std::uint8_t> out);

} // namespace veltrip::RandomBytes
