#pragma once

#include "VeltripCore/Foundation/Date.h"

#include <string>

// The one date format of the copied info texts: medium date and short time, in the user's locale and
// time zone (from the environment, as read when first used). Safe on any thread.
namespace veltrip::ReferenceDateFormatter {

std::string string(Date date);

} // namespace veltrip::ReferenceDateFormatter
