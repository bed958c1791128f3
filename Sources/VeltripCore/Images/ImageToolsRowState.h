#pragma once

#include <string_view>

namespace veltrip::ImageTools {

// The preview state of one offered file; only a `ready` one is processed.
enum class RowState { ready, missing, unsupported, unchanged };

// "Ready", "Missing", "Not an image", "Already that format"
std::string_view displayText(RowState state);

} // namespace veltrip::ImageTools
