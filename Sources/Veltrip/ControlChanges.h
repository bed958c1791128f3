#pragma once

#include <functional>

class QButtonGroup;
class QComboBox;
class QObject;

// A choice control acts on its new state whoever changed it: a click, a key, assistive technology
// (a screen reader or an automation tool sets the state without clicking) or code that did not
// block the control's signals. A person picking the choice that is already made acts too, as a
// click on it always has.
namespace veltrip::ControlChanges {

// After the pop-up's current item changed, and when a person picks the current item again. Its
// items can be chosen by assistive technology too (`letItemsBeChosen`).
void onChoice(QComboBox* popup, QObject* context, std::function<void()> action);
// Assistive technology chooses a pop-up's item through the item itself: its action selects the item
// in the pop-up's list, and while the list is closed that item becomes the pop-up's current one. The
// list's selection follows the current item, so the one chosen is the one the item says is selected.
void letItemsBeChosen(QComboBox* popup);
// After the checked button of an exclusive group changed, and when a person clicks the checked one.
void onChoice(QButtonGroup* group, QObject* context, std::function<void()> action);

} // namespace veltrip::ControlChanges
