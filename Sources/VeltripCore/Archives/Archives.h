#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/Archives/ExtractExecution.h"
#include "VeltripCore/Archives/ExtractPlan.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Planning of the zip tools. Pure: facts about the disk arrive through the `exists` predicates, and
// the plans say what to run and move, never run or move anything themselves.
namespace veltrip::Archives {

using PathExists = std::function<bool(const std::string& path)>;

// The archive for the items: named after the single item ("Photos" → "Photos.zip"), else
// "Archive.zip", numbered "Photos 2.zip", "Photos 3.zip", … while `exists` says the path is taken.
CompressPlan compressPlan(const std::vector<std::string>& items, std::string_view destinationDir,
                          const PathExists& exists);
// The item's path below the folder ("/a/b/c" under "/a" → "b/c"); none for the folder itself or
// anything outside it.
std::optional<std::string> relativeEntryName(std::string_view item, std::string_view folder);
// "Photos.zip" for one item, "Archive.zip" for none or several.
std::string suggestedArchiveBaseName(const std::vector<std::string>& items);

// The top-level item an entry name belongs to: leading "/" removed, cut at the first "/". Nothing
// else changes, so the name stays the exact bytes the unpacked item carries.
std::string topLevelComponent(std::string_view entry);
// One row per distinct top-level name; conflicts resolved by the policy.
ExtractPlan extractPlan(std::string_view archivePath, std::string_view destinationDir,
                        const std::vector<std::string>& entries, ExtractPolicy policy,
                        const PathExists& exists);
// The moves out of the temporary folder; every top-level name that could leave the destination
// (empty, ".", "..", a "/", a control character, a destination that is not a direct child) is
// refused and listed in `rejectedEntries` instead.
ExtractExecution extractExecution(const ExtractPlan& plan, std::string_view tempDir);
// Whether the path names an item directly inside the folder, under a name that is safe to create.
bool destinationIsDirectChild(std::string_view path, std::string_view folder);

// The entry names of a one-name-per-line listing ("unzip -Z1"). Names keep every byte but a
// trailing carriage return; empty lines and "Empty zipfile." are dropped.
std::vector<std::string> parseZipEntryList(std::string_view listing);

// True when the selection is exactly one visible ".zip" archive (any letter case); hidden names
// such as ".zip" are never offered.
bool isExtractableZip(const std::vector<std::string>& paths);

} // namespace veltrip::Archives
