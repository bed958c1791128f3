#include "VeltripPlatform/RandomBytes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <pthread.h>
#include <sys/random.h>
#include <sys/types.h>

namespace veltrip::RandomBytes {

namespace {

struct Block {
    std::array<std::uint8_t, 256> bytes{};
    std::size_t used = 256;
};
thread_local Block block;

// The child of a fork runs on a copy of the thread that forked, so that thread's block is the one to
// drop. Asking for the process id at every call instead would cost a system call each.
void dropBlockInChild() {
    block.used = block.bytes.size();
}

} // namespace

bool fill(std::span<std::uint8_t> out) {
    [[maybe_unused]] static const bool watchingForks =
        ::pthread_atfork(nullptr, nullptr, dropBlockInChild) == 0;
    if (out.size() > block.bytes.size())
        return false;
    if (block.used + out.size() > block.bytes.size()) {
        if (::getrandom(block.bytes.data(), block.bytes.size(), 0) !=
            static_cast<ssize_t>(block.bytes.size()))
            return false;
        block.used = 0;
    }
    std::copy_n(block.bytes.begin() + static_cast<std::ptrdiff_t>(block.used), out.size(), out.begin());
    block.used += out.size();
    return true;
}

} // namespace veltrip::RandomBytes
