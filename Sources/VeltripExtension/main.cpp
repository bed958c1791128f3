/*
 * Passes the command line to ExtensionMain::run, whose result becomes the exit status.
 */
#include "VeltripExtension/ExtensionMain.h"

int main(int argc, char** argv) {
    return veltrip::ExtensionMain::run(argc, argv);
}
