#pragma once

#include <QWidget>

#include <string>

namespace veltrip {

// The placeholder shown over an empty list: a large symbol, a headline and a short message, centred.
// The caller places it over its list and shows or hides it.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    // `symbol` is a design symbol name ("clock.arrow.circlepath"), drawn through SymbolImage; a name
    // it does not know shows no image.
    EmptyStateView(const QString& symbol, const QString& headline, const QString& message,
                   QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The label tones come from the palette, so a change of look re-applies them.
    void applyColors();

    std::string symbol_;
};

} // namespace veltrip
