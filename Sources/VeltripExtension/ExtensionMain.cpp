#include "VeltripExtension/ExtensionMain.h"

#include "VeltripCore/CommandIO.h"
#include "VeltripCore/Date.h"
#include "VeltripCore/Uuid.h"

#include <cstring>

namespace veltrip::ExtensionMain {

int run(int argc, char** argv) {
    // Until the menu is built, the program can only knock on the app's door.
    if (argc > 1 && std::strcmp(argv[1], "--ping") == 0) {
        CommandIO::enqueueFromExtension(VTCommand(VTCommand::Verb::ping, {}, std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt, Uuid::make(),
                                                  Date::now()));
        return 0;
    }
    return 2;
}

} // namespace veltrip::ExtensionMain
