#include "Veltrip/EmptyStateView.h"

#include "Veltrip/StatusWordColor.h"

#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace veltrip {

namespace {

constexpr int symbolSize = 38;
constexpr int messageWidth = 320;
constexpr int messageLines = 3;

} // namespace

EmptyStateView::EmptyStateView(const QString& symbol, const QString& headline, const QString& message,
                               QWidget* parent)
    : QWidget(parent) {
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("symbol"));
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(QIcon::fromTheme(symbol).pixmap(symbolSize, symbolSize));
    image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* title = new QLabel(headline, this);
    title->setObjectName(QStringLiteral("headline"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("message"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(messageWidth);
    text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * messageLines);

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
    StatusWordColor::useForeground(findChild<QLabel*>(QStringLiteral("symbol")),
                                   StatusWordColor::tertiaryLabel(colors));
    StatusWordColor::useForeground(findChild<QLabel*>(QStringLiteral("headline")),
                                   StatusWordColor::secondaryLabel(colors));
    StatusWordColor::useForeground(findChild<QLabel*>(QStringLiteral("message")),
                                   StatusWordColor::tertiaryLabel(colors));
}

} // namespace veltrip
