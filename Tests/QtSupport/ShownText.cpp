/*
 * Gathers the texts of a widget tree or a menu, then checks them for a name shown wrongly. A
 * Walker goes down through widgets, actions and menus in mutual recursion and appends each text it
 * finds, with a description of its place that grows on the way. Texts pass through rendered or
 * titleShown first, depending on whether Qt would take them as markup or as a title with
 * mnemonics. misshown works on the list so gathered, while labelsGuessingMarkup asks the widgets
 * themselves.
 */
#include "ShownText.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include <set>

namespace veltrip::testing {

namespace {

// What Qt draws for a text it may take as markup.
QString rendered(const QString& text, Qt::TextFormat format) {
    // With AutoText the same guess that Qt makes decides; a text not taken as markup comes back
    // untouched, with its "<" and "&" in place.
    const bool markup = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!markup)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// A title without its mnemonic marks: "&&" shows one "&", a lone "&" nothing.
QString titleShown(const QString& title) {
    QString shown;
    for (qsizetype i = 0; i < title.size(); ++i) {
        // The character after the "&" is copied unseen, so "Save && E&xit" gives "Save & Exit". A
        // "&" at the very end has nothing after it to mark and is kept.
        if (title[i] == QLatin1Char('&') && i + 1 < title.size()) {
            ++i;
            shown += title[i];
            continue;
        }
        shown += title[i];
    }
    return shown;
}

std::string describe(const QObject* object) {
    std::string name = object->metaObject()->className();
    if (!object->objectName().isEmpty())
        name += " " + object->objectName().toStdString();
    // A window's own title is left out, since it would only repeat the window itself.
    if (const auto* widget = qobject_cast<const QWidget*>(object); widget && !widget->isWindow())
        name += " in \"" + widget->window()->windowTitle().toStdString() + "\"";
    return name;
}

class Walker {
public:
    std::vector<ShownText> texts;

    void add(const std::string& where, const QString& text) {
        if (!text.isEmpty())
            texts.push_back({where, text});
    }

    void walkMenu(QMenu* menu, const std::string& where) {
        // A menu can be reached as a button's menu, as an action's submenu and as a child widget.
        // Only the first way there counts, which also ends the recursion if menus lead back to
        // each other.
        if (menu == nullptr || !menus_.insert(menu).second)
            return;
        // A menu rebuilt each time it opens shows what its opening builds.
        emit menu->aboutToShow();
        add(where + " title", titleShown(menu->title()));
        walkActions(menu->actions(), where);
    }

    void walkActions(const QList<QAction*>& actions, const std::string& where) {
        for (QAction* action : actions) {
            if (action->isSeparator())
                continue;
            const std::string here = where + " / item";
            add(here, titleShown(action->text()));
            // An action without a tooltip of its own answers with one made from its text, so a
            // tooltip equal to the shown title adds nothing.
            if (!action->toolTip().isEmpty() && action->toolTip() != titleShown(action->text()))
                add(here + " tooltip", rendered(action->toolTip(), Qt::AutoText));
            // The item's title joins the place, so a text deep in submenus tells the path to it.
            walkMenu(action->menu(), here + " " + titleShown(action->text()).toStdString());
        }
    }

    void walkWidget(QWidget* widget) {
        const std::string where = describe(widget);
        if (widget->isWindow())
            add(where + " window title", widget->windowTitle());
        add(where + " tooltip", rendered(widget->toolTip(), Qt::AutoText));
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(where, rendered(label->text(), label->textFormat()));
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(where, titleShown(button->text()));
        if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(where, titleShown(group->title()));
        if (auto* field = qobject_cast<QLineEdit*>(widget))
            add(where, field->text());
        if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
            add(where, text->toPlainText());
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The choices are read from the combo box itself, so they are found without opening
            // its list.
            for (int i = 0; i < combo->count(); ++i)
                add(where + " choice", combo->itemText(i));
        }
        // A header shows its model's header texts, not its cells.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget);
            view && view->model() && !qobject_cast<QHeaderView*>(view)) {
            const QAbstractItemModel* model = view->model();
            // Counts without a parent index give the top level only; rows nested below another row
            // are not read.
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    add(where + " cell", index.data(Qt::DisplayRole).toString());
                    add(where + " cell tooltip",
                        rendered(index.data(Qt::ToolTipRole).toString(), Qt::AutoText));
                }
            }
        }
        if (auto* button = qobject_cast<QPushButton*>(widget))
            walkMenu(button->menu(), where + " menu");
        if (auto* button = qobject_cast<QToolButton*>(widget))
            walkMenu(button->menu(), where + " menu");
        // walkMenu reads a menu's actions itself. Walking them here as well would list them twice,
        // as walkActions keeps no record of what it has seen.
        if (auto* menu = qobject_cast<QMenu*>(widget))
            walkMenu(menu, where);
        else
            walkActions(widget->actions(), where + " action");
        // Children that are hidden or are windows of their own are walked too, so a dialog need
        // not be open to be checked.
        for (QObject* child : widget->children()) {
            if (auto* childWidget = qobject_cast<QWidget*>(child))
                walkWidget(childWidget);
        }
    }

private:
    // Menus already walked, for the life of one Walker; each shownTexts call starts with none.
    std::set<QMenu*> menus_;
};

} // namespace

std::vector<ShownText> shownTexts(QWidget* root) {
    Walker walker;
    walker.walkWidget(root);
    return walker.texts;
}

std::vector<ShownText> shownTexts(QMenu* menu) {
    Walker walker;
    walker.walkMenu(menu, "menu");
    return walker.texts;
}

// Texts without the marker are passed over. With the name "report.txt" and a length of 3 the
// marker is "rep": "Open report.txt" and "Open repo…" pass, "Open rep_rt" is reported. The name
// and the length must not be empty or zero, as an empty marker is found at each position.
std::vector<std::string> misshown(const std::vector<ShownText>& texts, const QString& name,
                                  int markerLength) {
    const QString marker = name.left(markerLength);
    std::vector<std::string> wrong;
    for (const auto& shown : texts) {
        // The search goes on one character further, so a text is reported once for each wrong
        // occurrence.
        for (qsizetype at = shown.text.indexOf(marker); at >= 0; at = shown.text.indexOf(marker, at + 1)) {
            const QString rest = shown.text.mid(at);
            if (rest.startsWith(name))
                continue;
            const qsizetype cut = rest.indexOf(QChar(0x2026));
            if (cut > 0 && name.startsWith(rest.left(cut)))
                continue;
            wrong.push_back(shown.where + ": \"" + shown.text.toStdString() + "\"");
        }
    }
    return wrong;
}

std::vector<std::string> labelsGuessingMarkup(QWidget* root) {
    std::vector<std::string> guessing;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // A label that holds a picture shows no text.
        if (label->textFormat() == Qt::AutoText && label->pixmap().isNull())
            guessing.push_back(describe(label) + " \"" + label->text().toStdString() + "\"");
    }
    // findChildren leaves the root out, so a root that is a label is asked here.
    if (auto* label = qobject_cast<QLabel*>(root); label && label->textFormat() == Qt::AutoText)
        guessing.push_back(describe(label));
    return guessing;
}

} // namespace veltrip::testing
