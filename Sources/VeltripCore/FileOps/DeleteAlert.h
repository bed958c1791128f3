#pragma once

#include "VeltripPlatform/AlertPresenter.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The two questions around deleting items for good: the refusal for a folder that must never be
// deleted, and the confirmation, where Return presses nothing so a reflex cannot delete.
namespace veltrip::DeleteAlert {

// How many names the confirmation lists before it summarises the rest.
inline constexpr std::size_t maxListedNames = 10;

// The first path of the selection that must never be deleted permanently; none when all may go.
std::optional<std::string> firstProtectedPath(const std::vector<std::string>& paths, const std::string& home);

// "Permanently delete …?" with "Delete" and "Cancel"; Escape cancels, Return presses nothing.
Alert makeConfirmation(const std::vector<std::string>& paths);
// Whether the confirmation was answered with Delete.
bool confirmed(std::optional<std::size_t> button);

// Names the refused item; one "OK".
Alert makeRefusal(const std::string& path);

} // namespace veltrip::DeleteAlert
