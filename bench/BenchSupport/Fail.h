#pragma once

#include <string>

namespace veltrip::bench {

// A benchmark that cannot measure what it set out to stops at once, saying why.
[[noreturn]] void fail(const std::string& message);

} // namespace veltrip::bench
