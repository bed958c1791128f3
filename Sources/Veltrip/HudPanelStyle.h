#pragma once

class QWidget;

namespace veltrip {

// The look and behaviour the result notice and the progress panel share: a frameless, solid dark
// panel above other windows that never takes the focus from the file manager, dragged by its
// background.
void makeHudPanel(QWidget& panel);

} // namespace veltrip
