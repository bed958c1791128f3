/*
 * Runs the shared entry point with the Qt popup as its menu display.
 */
#include "VeltripExtension/ExtensionMain.h"
#include "VeltripExtension/Popup/ShowMenuPopup.h"

int main(int argc, char** argv) {
    return veltrip::ExtensionMain::run(argc, argv, veltrip::showMenuPopup);
}
