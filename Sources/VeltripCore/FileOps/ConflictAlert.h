#pragma once

#include "VeltripCore/FileOps/ConflictResolution.h"
#include "VeltripCore/FileOps/FileOpKind.h"
#include "VeltripPlatform/AlertPresenter.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The question asked when items of a move or copy would land on names that are
// taken. One answer applies to every item of the question.
namespace veltrip::ConflictAlert {

// How many names the alert lists before it summarises the rest.
inline constexpr std::size_t maxListedNames = 8;

// The names one per line; beyond `max` names, the first `max` and "… and N
// more".
std::string namesList(const std::vector<std::string>& names, std::size_t max);

// The alert for the conflicting source paths: "Keep Both", "Replace", "Skip",
// "Cancel". The verb is "Copy" or "Move" by kind unless `verbOverride` names
// another ("Extract").
Alert makeAlert(const std::vector<std::string>& conflicts, const std::string& destDir, FileOpKind kind,
                const std::optional<std::string>& verbOverride);

// The answer for every path of `conflicts` given the button that closed the
// alert; none cancels.
std::optional<std::map<std::string, ConflictResolution>> answer(const std::vector<std::string>& conflicts,
                                                                std::optional<std::size_t> button);

} // namespace veltrip::ConflictAlert
