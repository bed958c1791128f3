#pragma once

#include <QColor>
#include <QPalette>

namespace veltrip {

// How a tool window draws a row's text or its status line: plain, muted for what will not change,
// red for what blocks the run.
enum class ToolTone { label, secondary, red };

QColor toolToneColor(ToolTone tone, const QPalette& palette);

} // namespace veltrip
