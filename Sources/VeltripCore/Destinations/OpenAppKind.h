#pragma once

#include "VeltripCore/Foundation/EnumText.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace veltrip {

// The open-in tools. Travels in a command as its number.
enum class OpenAppKind { terminal = 0, iterm = 1, editor = 2 };

namespace OpenAppKinds {

inline constexpr std::array<OpenAppKind, 3> allCases = {OpenAppKind::terminal, OpenAppKind::iterm,
                                                        OpenAppKind::editor};
// 0…2; anything else gives none.
std::optional<OpenAppKind> fromNumber(long long number);
int number(OpenAppKind kind);
// The application a kind names on the system the product was designed for; the app maps these to
// the programs that stand for them here.
std::optional<std::string_view> fixedBundleID(OpenAppKind kind);
const std::vector<std::string_view>& editorCandidateBundleIDs();

} // namespace OpenAppKinds

std::string_view toString(OpenAppKind kind);
template <> std::optional<OpenAppKind> fromString<OpenAppKind>(std::string_view text);

} // namespace veltrip
