#pragma once

#include "Veltrip/AppDelegate.h"
#include "Veltrip/FileJobs/FileJobsFeature.h"

#include "VeltripCore/Foundation/Uuid.h"

#include <QEventLoop>

#include <optional>
#include <string>
#include <vector>

namespace veltrip::bench {

// Runs one command through the agent's handler, as the menu program would send it, and turns the
// event loop until every file job has ended. For the programs that link the app.
inline void runAppCommand(AppDelegate& delegate, VTCommand::Verb verb, const std::vector<std::string>& paths,
                          const std::optional<std::string>& target) {
    delegate.process(VTCommand(verb, paths, target, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               Uuid::make(), Date::now()));
    QEventLoop loop;
    delegate.fileJobs().afterFileJobs([&loop] { loop.quit(); });
    loop.exec();
}

} // namespace veltrip::bench
