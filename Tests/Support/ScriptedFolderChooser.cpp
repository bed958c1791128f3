/*
 * Records each request, then hands out the next scripted folder.
 */
#include "ScriptedFolderChooser.h"

#include <gtest/gtest.h>

namespace veltrip::testing {

std::optional<std::string> ScriptedFolderChooser::chooseFolder(const FolderChoice& choice) {
    asked_.push_back(choice);
    // Running out of answers fails the test; a scripted none cancels without failing.
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected folder request: " << choice.message;
        return std::nullopt;
    }
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace veltrip::testing
