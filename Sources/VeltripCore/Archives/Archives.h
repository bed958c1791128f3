#pragma once

#include "VeltripCore/Archives/CompressPlan.h"
#include "VeltripCore/Archives/ExtractExecution.h"
#include "VeltripCore/Archives/ExtractPlan.h"
#include "VeltripCore/Archives/ZipEntry.h"
#include "VeltripCore/Archives/ZipEntryDetail.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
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

// The first component of an entry name, after any leading "/"; nothing else changes.
std::string topLevelComponent(std::string_view entry);
// Where unzip writes an entry below the folder it unpacks into: empty, "." and ".." components
// dropped (unzip never climbs), the bytes unzip leaves out of names dropped (control characters,
// DEL and 0xFF), and a file name's trailing ";" version number dropped. No "/" at either end; empty
// when nothing is left.
std::string placedPath(std::string_view name);
// How "unzip -Z1" shows a stored name: a control character as "^" and a letter ("\n" is "^J").
std::string listedName(std::string_view name);
// The entries to plan with: the listing's names, with the directory's facts when the directory
// holds exactly the listed entries in their order; else what the names alone say (a folder's ends
// in "/", nothing is known to be a link or encrypted). A stored name unzip shows otherwise (a
// Unicode Path field, a name it converts from the archive's character set) is placed by the name it
// shows; backslashes in a name from an MS-DOS system are separators, as unzip reads them.
// `extractable`: the compression methods this system's unzip can undo; none given: every method.
std::vector<ZipEntry> zipEntries(const std::vector<std::string>& listed,
                                 const std::optional<std::vector<ZipEntryDetail>>& details,
                                 const std::set<std::uint16_t>* extractable = nullptr);
// A compression method's usual name ("LZMA", "Zstandard"), or "method {number}" for one without.
std::string compressionMethodName(std::uint16_t method);
// Whether the entry name, read with its "..", leads above the folder it unpacks into.
bool climbsOut(std::string_view name);
// Whether a link written at `path` (placed, below the destination) holding `target` leads outside
// the destination, following the archive's own links on the way (`links`: placed path → what it
// holds, none when that is not known, and so not followed). An absolute target, and a chain of links
// too long to follow, lead outside.
bool linkLeavesFolder(const std::string& path, std::string_view target,
                      const std::map<std::string, std::optional<std::string>>& links);
// One row per distinct top-level item, in first-seen order; conflicts resolved by the policy. An
// item is refused, with its reason, when its name cannot be created safely, an entry in it climbs
// out with "..", a link in it leads outside the destination, an entry would be written through a
// link, a file in it is given twice, or an entry is encrypted: it writes nothing, claims no
// destination and never counts as a conflict. A leading "/" or "." component is harmless. An item
// is also refused when an entry in it is compressed in a way unzip cannot undo, or a name in it is
// longer than `nameMax` bytes (the destination volume's limit).
ExtractPlan extractPlan(std::string_view archivePath, std::string_view destinationDir,
                        const std::vector<ZipEntry>& entries, ExtractPolicy policy, const PathExists& exists,
                        std::size_t nameMax = 255);
// The moves out of the temporary folder; refused rows, and any row whose name or destination fails
// the last check (`isSafeEntryName`, `destinationIsDirectChild`), are listed in `rejectedEntries`
// instead.
ExtractExecution extractExecution(const ExtractPlan& plan, std::string_view tempDir);
// Whether the path names an item directly inside the folder, under a name that is safe to create.
bool destinationIsDirectChild(std::string_view path, std::string_view folder);
// Whether a top-level name can be created inside a folder without leaving it: not empty, ".", ".."
// (blanks around it aside), no "/" and no control character.
bool isSafeEntryName(std::string_view name);
// The placed paths that more than one entry is written to, at least one of them a file: unzip
// writes the later over the earlier without a word. Each named once, in listing order.
std::vector<std::string> repeatedEntries(const std::vector<ZipEntry>& entries);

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
