#include "Veltrip/AppDelegate.h"

#include "VeltripCore/CommandIO.h"
#include "VeltripCore/VTLog.h"

#include <fmt/format.h>
#include <unistd.h>

namespace veltrip {

AppDelegate::AppDelegate(QStringList arguments) : arguments_(std::move(arguments)) {}

void AppDelegate::applicationDidFinishLaunching() {
    VTLog::write(fmt::format("agent started (pid {})", ::getpid()));
    CommandIO::observeDoorbell(mainQueue_, [this] { drainQueue(); });
    drainQueue();
}

void AppDelegate::drainQueue() {
    for (const auto& command : CommandIO::drainForApp())
        VTLog::write(fmt::format("RECV verb={} paths={}", toString(command.verb), command.paths.size()));
}

} // namespace veltrip
