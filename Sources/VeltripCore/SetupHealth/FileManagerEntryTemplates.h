#pragma once

#include <string_view>

// The file-manager entries of integration/ and the menu's Shelf icon, built into the programs so that
// they can install them. "@EXTENSION@" in an entry stands for the menu program's path.
namespace veltrip::FileManagerEntryTemplates {

// By the file's name under integration/ ("nemo/veltrip.nemo_action"); empty for an unknown name.
std::string_view text(std::string_view name);
std::string_view shelfIcon();

} // namespace veltrip::FileManagerEntryTemplates
