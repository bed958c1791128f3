#include "Veltrip/AppDelegate.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // An agent: closing its last window must not end it; only its Quit actions do.
    QApplication::setQuitOnLastWindowClosed(false);
    veltrip::AppDelegate delegate(QApplication::arguments());
    delegate.applicationDidFinishLaunching();
    return QApplication::exec();
}
