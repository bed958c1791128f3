#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace veltrip::testing {

// A table case with a `name` member: the name goes into the test's name, and gtest prints the case
// by it too, rather than as the case's bytes (pointers that change from run to run, which ctest would
// take into the test's listed name).
template <typename Case>
concept NamedCase = requires(const Case& c) {
    { c.name } -> std::convertible_to<std::string_view>;
};

template <NamedCase Case> void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct CaseName {
    template <NamedCase Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return std::string(info.param.name);
    }
};

} // namespace veltrip::testing
