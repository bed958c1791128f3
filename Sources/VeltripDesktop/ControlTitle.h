#pragma once

#include <QString>

#include <string>

// Qt reads "&" in the title of a menu item or a button as the mark of its keyboard mnemonic and
// does not show it. Titles here never carry mnemonics, and may hold a user's own names
// ("Tom & Jerry"), so every "&" is meant literally.
namespace veltrip::ControlTitle {

// The title with each "&" doubled, as Qt shows one "&".
QString literal(const std::string& title);

} // namespace veltrip::ControlTitle
