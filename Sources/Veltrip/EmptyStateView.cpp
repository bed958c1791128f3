#include "Veltrip/EmptyStateView.h"

#include "Veltrip/StatusWordColor.h"

#include "VeltripDesktop/SymbolImage.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace veltrip {

namespace {

constexpr int symbolSize = 38;
constexpr int messageWidth = 320;
constexpr int messageLines = 3;

} // namespace

EmptyStateView::EmptyStateView(const QString& symbol, const QString& headline, const QString& message,
                               QWidget* parent)
    : QWidget(parent), symbol_(symbol.toStdString()) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("symbol"));
    image->setAlignment(Qt::AlignCenter);
    image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* title = new QLabel(headline, this);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("headline"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // A wrapping label left to choose its own width picks a narrow column; the message takes the
    // full 320 points, or less when it is shorter than one line of them.
    const QFontMetrics metrics(text->font());
    const int width = std::min(messageWidth, metrics.horizontalAdvance(message) + 2 * text->margin() + 1);
    text->setFixedWidth(width);
    // A centred label gets the height of its own preferred shape, not of the width it was given:
    // the height its lines take at that width is set outright, up to three lines.
    text->setFixedHeight(std::min(text->heightForWidth(width), metrics.lineSpacing() * messageLines));

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(8);
    stack->setContentsMargins(24, 0, 24, 0);
    stack->addStretch(1);
    stack->addWidget(image, 0, Qt::AlignHCenter);
    stack->addWidget(title, 0, Qt::AlignHCenter);
    stack->addWidget(text, 0, Qt::AlignHCenter);
    stack->addStretch(1);
    applyColors();
}

void EmptyStateView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void EmptyStateView::applyColors() {
    const QPalette& colors = palette();
    const QColor tertiary = StatusWordColor::tertiaryLabel(colors);
    auto* image = findChild<QLabel*>(QStringLiteral("symbol"));
    // Drawn in the tone, so it is drawn again when the tone changes.
    image->setPixmap(SymbolImage::pixmap(symbol_, symbolSize, tertiary));
    StatusWordColor::useForeground(image, tertiary);
    StatusWordColor::useForeground(findChild<QLabel*>(QStringLiteral("headline")),
                                   StatusWordColor::secondaryLabel(colors));
    StatusWordColor::useForeground(findChild<QLabel*>(QStringLiteral("message")), tertiary);
}

} // namespace veltrip
