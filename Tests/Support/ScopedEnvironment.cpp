/*
 * Saves a variable's value before its first change and restores the saved values on destruction.
 */
#include "ScopedEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace veltrip::testing {

ScopedEnvironment::~ScopedEnvironment() {
    for (auto each = saved_.rbegin(); each != saved_.rend(); ++each) {
        if (each->second)
            ::setenv(each->first.c_str(), each->second->c_str(), 1);
        else
            ::unsetenv(each->first.c_str());
    }
}

void ScopedEnvironment::set(const std::string& name, const std::string& value) {
    remember(name);
    ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::unset(const std::string& name) {
    remember(name);
    ::unsetenv(name.c_str());
}

void ScopedEnvironment::remember(const std::string& name) {
    // Only the first value counts: with A at 1, setting 2 and then 3 still restores 1.
    if (std::any_of(saved_.begin(), saved_.end(), [&](const auto& each) { return each.first == name; }))
        return;
    const char* value = std::getenv(name.c_str());
    // Copied, because the pointer may not outlive the next setenv; null means unset, which differs
    // from empty.
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

} // namespace veltrip::testing
