#pragma once

#include <string_view>

namespace veltrip::ImageTools {

// The preview state of one offered file; every state but `ready` holds back the whole selection.
enum class RowState { ready, missing, unsupported, unchanged };

// "Ready", "Missing", "Not an image", "Already that format"
std::string_view displayText(RowState state);
bool blocksExecution(RowState state);

} // namespace veltrip::ImageTools
