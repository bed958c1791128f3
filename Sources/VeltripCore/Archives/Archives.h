#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/Archives/ExtractExecution.h"
#include "VeltripCore/Archives/ExtractPlan.h"
#include "VeltripCore/Archives/ZipEntryDetail.h"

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
// One row per distinct top-level name; conflicts resolved by the policy. A name that is unsafe to
// create, or an item holding a file the archive names more than once, is refused: it writes
// nothing, claims no destination and never counts as a conflict.
ExtractPlan extractPlan(std::string_view archivePath, std::string_view destinationDir,
                        const std::vector<std::string>& entries, ExtractPolicy policy,
                        const PathExists& exists);
// The moves out of the temporary folder; refused rows and every top-level name that could leave
// the destination (empty, ".", "..", a "/", a control character, a destination that is not a direct
// child) are listed in `rejectedEntries` instead.
ExtractExecution extractExecution(const ExtractPlan& plan, std::string_view tempDir);
// Whether the path names an item directly inside the folder, under a name that is safe to create.
bool destinationIsDirectChild(std::string_view path, std::string_view folder);
// Whether a top-level name can be created inside a folder without leaving it: not empty, ".", ".."
// (blanks around it aside), no "/" and no control character.
bool isSafeEntryName(std::string_view name);
// The paths that more than one entry unpacks to, at least one of them a file: unzip writes the later
// over the earlier without a word. Compared as unzip places them ("/", "." and ".." components
// dropped), each named once, in listing order.
std::vector<std::string> repeatedEntries(const std::vector<std::string>& entries);

// The disk space the listed entries take once unpacked: each entry's size rounded up to whole
// blocks, a folder one block.
std::uint64_t spaceNeeded(const std::vector<ZipEntryDetail>& details, std::uint64_t blockSize);
// What the listed entries hold, in bytes.
std::uint64_t listedSize(const std::vector<ZipEntryDetail>& details);

// The entry names of a one-name-per-line listing ("unzip -Z1"). Names keep every byte but a
// trailing carriage return; empty lines and "Empty zipfile." are dropped.
std::vector<std::string> parseZipEntryList(std::string_view listing);

// True when the selection is exactly one visible ".zip" archive (any letter case); hidden names
// such as ".zip" are never offered.
bool isExtractableZip(const std::vector<std::string>& paths);

} // namespace veltrip::Archives
