/*
 * Carries out a chosen menu item: its command table row reads the current state into a request,
 * whose outcome decides between doing nothing, logging why it is ignored, and logging then
 * sending. False can come only from sendCommand; the other outcomes count as success.
 */
#include "VeltripExtension/VTFinderSync.h"

#include "VeltripExtension/MenuCommand.h"

#include "VeltripCore/Foundation/Date.h"
#include "VeltripCore/Foundation/Uuid.h"

namespace veltrip {

bool VTFinderSync::perform(const MenuItem& item) {
    if (!item.action)
        return true;
    const MenuCommand* command = MenuCommand::of(*item.action);
    if (!command)
        return true;
    auto request = command->read(*this, item);
    switch (request.outcome) {
    case MenuCommand::Request::Outcome::nothing:
        return true;
    case MenuCommand::Request::Outcome::ignored:
        log_.write(MenuCommand::line(command->ignoredLines.at(request.ignoredLine), request.lineArguments));
        return true;
    case MenuCommand::Request::Outcome::send:
        break;
    }
    log_.write(MenuCommand::line(command->dispatchLine, request.lineArguments));
    // The fields are moved out of the request, so nothing may read them afterwards. The row's verb
    // applies unless the request names another.
    auto& fields = request.fields;
    return sendCommand(VTCommand(request.verb.value_or(command->verb), std::move(fields.paths),
                                 std::move(fields.targetPath), fields.appKind,
                                 std::move(fields.renamePresetID), std::move(fields.syncPresetID),
                                 fields.referenceKind, Uuid::make(), Date::now()));
}

} // namespace veltrip
