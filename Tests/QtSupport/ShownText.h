#pragma once

#include <QString>

#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace veltrip::testing {

// One text as a person sees it on screen, and where it stands.
struct ShownText {
    std::string where;
    QString text;
};

// Every text a person sees in `root` and its children: a label's text as Qt renders it (markup
// reduced to the characters it shows), the titles of buttons, menu items and windows without the
// "&" Qt takes as a mnemonic mark, tooltips as Qt renders them, line edits, and the cells and
// tooltips of item views. Menus reached through buttons and actions are walked too.
std::vector<ShownText> shownTexts(QWidget* root);
std::vector<ShownText> shownTexts(QMenu* menu);

// The places where `name` does not show as it is: every text that holds the name's first
// `markerLength` characters must go on with the whole name, or with a start of it cut off by "…".
std::vector<std::string> misshown(const std::vector<ShownText>& texts, const QString& name, int markerLength);

// Labels that leave it to Qt to guess whether their text is markup (Qt::AutoText): any name they
// show may be taken for it.
std::vector<std::string> labelsGuessingMarkup(QWidget* root);

} // namespace veltrip::testing
