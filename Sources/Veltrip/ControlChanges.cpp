#include "Veltrip/ControlChanges.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTimer>

#include <memory>
#include <utility>

namespace veltrip::ControlChanges {

namespace {

// A pick by a person reports the change first and the pick right after it, in the same turn of the
// event loop: the pick that follows a change it already acted on is the same event. A change made
// without a pick (by a screen reader, say) clears the mark on the next turn.
class ChangeThenPick : public std::enable_shared_from_this<ChangeThenPick> {
public:
    ChangeThenPick(QObject* context, std::function<void()> action)
        : context_(context), action_(std::move(action)) {}

    void changed() {
        changedThisTurn_ = true;
        QTimer::singleShot(0, context_, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->changedThisTurn_ = false;
        });
        action_();
    }
    void picked() {
        if (std::exchange(changedThisTurn_, false))
            return;
        action_();
    }

private:
    QObject* context_;
    std::function<void()> action_;
    bool changedThisTurn_ = false;
};

} // namespace

void onChoice(QComboBox* popup, QObject* context, std::function<void()> action) {
    auto choice = std::make_shared<ChangeThenPick>(context, std::move(action));
    QObject::connect(popup, &QComboBox::currentIndexChanged, context, [choice] { choice->changed(); });
    QObject::connect(popup, &QComboBox::activated, context, [choice] { choice->picked(); });
    letItemsBeChosen(popup);
}

void letItemsBeChosen(QComboBox* popup) {
    QAbstractItemView* list = popup->view();
    QItemSelectionModel* selection = list->selectionModel();
    const auto showCurrent = [popup, list, selection] {
        const QModelIndex current = popup->model()->index(popup->currentIndex(), popup->modelColumn());
        if (!list->isVisible() && !selection->isSelected(current))
            selection->select(current, QItemSelectionModel::ClearAndSelect);
    };
    showCurrent();
    QObject::connect(popup, &QComboBox::currentIndexChanged, list, showCurrent);
    // While the list is open its selection follows the pointer and the keys, which move the list's
    // current item with it (once the selection has changed): that only highlights. An item selected
    // while the current item stays elsewhere, or taken off and not followed by another, was chosen
    // by an item's own action (assistive technology's): it is chosen, and the list closes.
    const auto chooseOpen = [popup, list, selection](const QPersistentModelIndex& item) {
        QTimer::singleShot(0, popup, [popup, list, selection, item] {
            if (!list->isVisible() || !item.isValid())
                return;
            const bool selectedAway = selection->isSelected(item) && list->currentIndex() != item;
            const bool takenOff = !selection->hasSelection();
            if (!selectedAway && !takenOff)
                return;
            popup->setCurrentIndex(item.row());
            popup->hidePopup();
            selection->select(item, QItemSelectionModel::ClearAndSelect);
        });
    };
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, popup,
                     [popup, list, selection, chooseOpen](const QItemSelection& selected,
                                                          const QItemSelection& deselected) {
                         if (list->isVisible()) {
                             if (!selected.indexes().isEmpty())
                                 chooseOpen(selected.indexes().front());
                             else if (!deselected.indexes().isEmpty())
                                 chooseOpen(deselected.indexes().front());
                             return;
                         }
                         if (!selected.indexes().isEmpty()) {
                             popup->setCurrentIndex(selected.indexes().front().row());
                             return;
                         }
                         // An item's action on the item already selected takes it off; unless another
                         // item is selected right after (a change of item), it is chosen all the same.
                         if (deselected.indexes().isEmpty())
                             return;
                         const QPersistentModelIndex item = deselected.indexes().front();
                         QTimer::singleShot(0, popup, [list, selection, item] {
                             if (!list->isVisible() && !selection->hasSelection() && item.isValid())
                                 selection->select(item, QItemSelectionModel::ClearAndSelect);
                         });
                     });
}

void onChoice(QButtonGroup* group, QObject* context, std::function<void()> action) {
    auto choice = std::make_shared<ChangeThenPick>(context, std::move(action));
    QObject::connect(group, &QButtonGroup::idToggled, context, [choice](int, bool checked) {
        if (checked)
            choice->changed();
    });
    QObject::connect(group, &QButtonGroup::idClicked, context, [choice] { choice->picked(); });
}

} // namespace veltrip::ControlChanges
