#include "Veltrip/ControlChanges.h"

#include <QButtonGroup>
#include <QComboBox>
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
