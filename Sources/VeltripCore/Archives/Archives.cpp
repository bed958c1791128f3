/*
 * Plans how items are packed into a zip and how a zip's entries are brought into a folder, without
 * moving anything itself. For extraction, parseZipEntryList turns a listing into names, zipEntries
 * joins them with the details read from the archive, extractPlan decides one row for each
 * top-level item, and extractExecution turns the rows into moves out of a temporary folder. Each
 * entry carries the name as listed and the path unzip writes; collisions and destinations go by
 * the written one. What exists on disk is learned only through the caller's callback. One refused
 * entry refuses its whole top-level item.
 */
#include "VeltripCore/Archives/Archives.h"

#include "VeltripCore/FileOps/FileOp.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <algorithm>
#include <map>
#include <set>

namespace veltrip::Archives {

namespace {

std::string cleanedPath(std::string_view path) {
    return ReferenceFormat::stripTrailingSlashes(Text::trimmed(path));
}

// Splits at each slash and keeps empty parts, though a trailing slash adds none: "a//b/" gives
// "a", "" and "b". The views point into `path`, so its text must outlive them.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> out;
    while (!path.empty()) {
        const auto slash = path.find('/');
        out.push_back(path.substr(0, slash));
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return out;
}

std::string firstComponent(std::string_view path) {
    return std::string(path.substr(0, path.find('/')));
}

// unzip keeps a byte of a name when it prints, or is one of 128…254.
bool keptInNames(unsigned char byte) {
    return (byte >= 0x20 && byte < 0x7f) || (byte >= 0x80 && byte < 0xff);
}

// The top-level name as the listing shows it: its first component that is not empty, "." or "..".
std::string listedTopLevel(std::string_view name) {
    for (const auto component : components(name)) {
        if (!component.empty() && component != "." && component != "..")
            return std::string(component);
    }
    return {};
}

// A link held in a folder of the archive that resolves to one of the archive's own folders is
// followed; this many of them in a row are taken for a loop.
constexpr int longestLinkChain = 40;

} // namespace

// A single item lends its whole name, extension included: "report.txt" becomes "report.txt.zip".
// No items, or several, give the general name.
std::string suggestedArchiveBaseName(const std::vector<std::string>& items) {
    if (items.size() == 1) {
        const std::string name = ReferenceFormat::name(ReferenceFormat::stripTrailingSlashes(items.front()));
        if (!name.empty() && name != "/")
            return name + ".zip";
    }
    return "Archive.zip";
}

CompressPlan compressPlan(const std::vector<std::string>& items, std::string_view destinationDir,
                          const PathExists& exists) {
    const std::string folder = ReferenceFormat::stripTrailingSlashes(destinationDir);
    std::vector<std::string> cleaned;
    std::set<std::string> seen;
    for (const auto& item : items) {
        std::string path = cleanedPath(item);
        // Duplicates are dropped after cleaning, so "/a/b" and "/a/b/" count once, and the first
        // one's place in the order is kept. The base name is chosen from what is left, so one item
        // given twice still names the archive.
        if (!path.empty() && seen.insert(path).second)
            cleaned.push_back(std::move(path));
    }
    const std::string baseName = suggestedArchiveBaseName(cleaned);
    const std::string name = FileOp::uniqueName(
        baseName, [&](const std::string& candidate) { return exists(FileOp::target(folder, candidate)); });
    std::string path = FileOp::target(folder, name);
    return CompressPlan(std::move(cleaned), folder, name, std::move(path));
}

std::optional<std::string> relativeEntryName(std::string_view item, std::string_view folder) {
    const std::string path = cleanedPath(item);
    const std::string base = cleanedPath(folder);
    if (path.empty() || base.empty() || path == base)
        return std::nullopt;
    // The slash at the end keeps "/a/bc" from passing as something inside "/a/b". The root already
    // ends in one, and a second would match nothing.
    const std::string prefix = base == "/" ? "/" : base + "/";
    if (!path.starts_with(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.substr(prefix.size());
}

// Leading slashes are skipped, so "//a/b" gives "a"; a text of slashes alone gives an empty name.
// Unlike listedTopLevel, it returns "." and ".." as they are.
std::string topLevelComponent(std::string_view entry) {
    const auto start = entry.find_first_not_of('/');
    if (start == std::string_view::npos)
        return {};
    const std::string_view rest = entry.substr(start);
    return std::string(rest.substr(0, rest.find('/')));
}

// Gives the relative path unzip writes for a stored name: "../docs//notes.txt;3" becomes
// "docs/notes.txt". A ".." is dropped, not resolved, so "a/../b" becomes "a/b"; climbsOut has to
// look at the name before this step. The result has no trailing slash and may be empty.
std::string placedPath(std::string_view name) {
    const bool folder = name.ends_with('/');
    const auto parts = components(name);
    std::string out;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        std::string component;
        // Bytes are dropped before the component is compared with "." and "..", so two dots with a
        // control character between them are recognised as ".." too.
        for (const char c : parts[index]) {
            if (keptInNames(static_cast<unsigned char>(c)))
                component += c;
        }
        // A version number as some systems append it: "notes.txt;3" is written as "notes.txt".
        if (!folder && index + 1 == parts.size()) {
            // Only the last semicolon counts, and only when nothing but digits follows: "a;1;2"
            // becomes "a;1", and "a;" becomes "a" because no digits are needed.
            const auto semicolon = component.rfind(';');
            if (semicolon != std::string::npos &&
                component.find_first_not_of("0123456789", semicolon + 1) == std::string::npos)
                component.erase(semicolon);
        }
        if (component.empty() || component == "." || component == "..")
            continue;
        if (!out.empty())
            out += '/';
        out += component;
    }
    return out;
}

// Writes control characters in caret form, as the listing does: a newline, 0x0A, becomes "^J"
// because 0x0A + 0x40 is the letter J. This lets stored names be compared with listed ones.
std::string listedName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            out += '^';
            out += static_cast<char>(c + 0x40);
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// Whether unzip may show (and write) the stored name otherwise than as its bytes: through the name's
// Unicode Path field, or converted from the archive's character set.
bool mayBeShownOtherwise(const ZipEntryDetail& detail) {
    return detail.hasUnicodePath || std::any_of(detail.name.begin(), detail.name.end(),
                                                [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

std::string withSlashes(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

std::vector<ZipEntry> zipEntries(const std::vector<std::string>& listed,
                                 const std::optional<std::vector<ZipEntryDetail>>& details,
                                 const std::set<std::uint16_t>* extractable) {
    // The details are used only if there are as many as listed names and each pair agrees, or may
    // rightly differ. A single mismatch drops them for the whole archive, as pairing by position
    // can no longer be relied on.
    const bool known = details && details->size() == listed.size() &&
                       std::equal(listed.begin(), listed.end(), details->begin(),
                                  [](const std::string& name, const ZipEntryDetail& detail) {
                                      return listedName(detail.name) == name || mayBeShownOtherwise(detail);
                                  });
    std::vector<ZipEntry> entries;
    entries.reserve(listed.size());
    for (std::size_t index = 0; index < listed.size(); ++index) {
        // Without details an entry is a file or a folder by its trailing slash alone; links,
        // encryption and methods stay unknown.
        if (!known) {
            const std::string& name = listed[index];
            entries.push_back({name, placedPath(name),
                               name.ends_with('/') ? ZipEntry::Kind::folder : ZipEntry::Kind::file});
            continue;
        }
        const auto& detail = (*details)[index];
        // The exact bytes where the listing shows them (it escapes control characters), else the
        // name unzip shows, which is the one it writes.
        std::string stored = listedName(detail.name) == listed[index] ? detail.name : listed[index];
        std::string name = listed[index];
        // Done after the comparison above, which needs both names with their backslashes still in
        // place.
        if (detail.backslashesSeparate) {
            stored = withSlashes(std::move(stored));
            name = withSlashes(std::move(name));
        }
        ZipEntry entry{std::move(name), placedPath(stored)};
        entry.kind = stored.ends_with('/') ? ZipEntry::Kind::folder : ZipEntry::Kind::file;
        entry.encrypted = detail.encrypted;
        // A stored name ending in a slash stays a folder even when the detail calls it a link.
        if (detail.isLink && entry.kind == ZipEntry::Kind::file) {
            entry.kind = ZipEntry::Kind::link;
            entry.linkTarget = detail.linkTarget;
        }
        entry.size = detail.size;
        entry.crc32 = detail.crc32;
        // A null `extractable` means methods are not checked, and no entry is marked.
        if (extractable && !extractable->contains(detail.method))
            entry.unsupportedMethod = compressionMethodName(detail.method);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Several codes share a name, and a code not in the table is shown by its number: 7 gives "method
// 7".
std::string compressionMethodName(std::uint16_t method) {
    static const std::map<std::uint16_t, std::string_view> names{
        {0, "no compression"},
        {1, "Shrink"},
        {2, "Reduce"},
        {3, "Reduce"},
        {4, "Reduce"},
        {5, "Reduce"},
        {6, "Implode"},
        {8, "Deflate"},
        {9, "Deflate64"},
        {10, "PKWARE Implode"},
        {12, "BZip2"},
        {14, "LZMA"},
        {16, "IBM CMPSC"},
        {18, "IBM TERSE"},
        {19, "IBM LZ77"},
        {20, "Zstandard"},
        {93, "Zstandard"},
        {94, "MP3"},
        {95, "XZ"},
        {96, "JPEG"},
        {97, "WavPack"},
        {98, "PPMd"},
        {99, "AES encryption"},
    };
    const auto found = names.find(method);
    return found == names.end() ? "method " + std::to_string(method) : std::string(found->second);
}

// Counts how deep the name stands below its start. "a/../b" goes to 1, back to 0 and to 1 again,
// and stays inside; "a/../../b" meets its second ".." at depth 0 and climbs out. A leading slash
// is only an empty component and does not count.
bool climbsOut(std::string_view name) {
    int depth = 0;
    for (const auto component : components(name)) {
        if (component.empty() || component == ".")
            continue;
        if (component != "..")
            ++depth;
        else if (depth-- == 0)
            return true;
    }
    return false;
}

// Walks the target on paper, following the archive's own links on the way. Take "a/l" pointing to
// "../b", where "b" is a link to "..": the walk leaves "a", reaches "b", swaps it for its target
// and meets ".." with nothing left to leave, so the answer is true. An absolute target is outside
// at once.
bool linkLeavesFolder(const std::string& path, std::string_view target,
                      const std::map<std::string, std::optional<std::string>>& links) {
    if (target.starts_with('/'))
        return true;
    // Where resolving stands, below the destination: the link's own folder to begin with.
    std::vector<std::string> at;
    for (const auto component : components(path))
        at.emplace_back(component);
    if (!at.empty())
        at.pop_back();
    std::vector<std::string> pending; // the components still to walk, the next one last
    auto walkNext = [&](std::string_view text) {
        const auto parts = components(text);
        // Added in reverse so that the first component of the text is the next one taken from the
        // back.
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    walkNext(target);
    int followed = 0;
    while (!pending.empty()) {
        const std::string component = std::move(pending.back());
        pending.pop_back();
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (at.empty())
                return true;
            at.pop_back();
            continue;
        }
        at.push_back(component);
        std::string joined;
        for (const auto& each : at)
            joined += (joined.empty() ? "" : "/") + each;
        const auto link = links.find(joined);
        // A link whose target is not known is walked through like an ordinary folder.
        if (link == links.end() || !link->second)
            continue;
        // The count covers the whole walk: a link that points to itself is followed 40 times and
        // given up at the 41st.
        if (++followed > longestLinkChain || link->second->starts_with('/'))
            return true;
        // A link's target is relative to the folder holding the link, so the link's own name comes
        // off before the target is walked.
        at.pop_back();
        walkNext(*link->second);
    }
    return false;
}

// Works in three passes: entries are grouped into top-level items, then each entry is checked
// against what the whole archive holds, then each item gets a row and a destination. The checks
// need a pass of their own because a link or a repeated name may come later in the archive than
// the entry it affects. Rows follow the order in which the items first appear.
ExtractPlan extractPlan(std::string_view archivePath, std::string_view destinationDir,
                        const std::vector<ZipEntry>& entries, ExtractPolicy policy, const PathExists& exists,
                        std::size_t nameMax) {
    const std::string folder = ReferenceFormat::stripTrailingSlashes(destinationDir);

    // The top-level items, by the name unzip writes; an entry left without one (its name was all
    // control characters) is an item of its own, by the name listed.
    struct Item {
        std::string listed;
        std::string written;
        std::optional<Refusal> refusal;
        std::string method; // the first method unzip cannot undo, for that refusal's text
    };
    std::vector<Item> items;
    std::map<std::string, std::size_t> byWritten, byListedOnly;
    // The smallest Refusal value wins, so the order of that enum decides which reason is shown,
    // not the order of the checks below.
    auto refuse = [&](std::size_t index, Refusal why) {
        auto& refusal = items[index].refusal;
        if (!refusal || why < *refusal)
            refusal = why;
    };
    std::vector<std::optional<std::size_t>> itemOf(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const auto& entry = entries[index];
        const std::string listed = listedTopLevel(entry.name);
        // A name made only of slashes, "." and ".." names no item, so the entry gets no row.
        if (listed.empty())
            continue;
        const std::string written = firstComponent(entry.placedPath);
        auto& found = written.empty() ? byListedOnly : byWritten;
        // The index offered is the one a new item would get. For "docs/a" and "docs/b" the first
        // call stores it and adds the item, and the second finds it there, so both entries share
        // one item.
        const auto [at, isNew] = found.try_emplace(written.empty() ? listed : written, items.size());
        if (isNew)
            items.push_back({listed, written, std::nullopt, {}});
        itemOf[index] = at->second;
    }

    // Keyed by written path, the same form linkLeavesFolder builds as it walks, so the lookups
    // there match.
    std::map<std::string, std::optional<std::string>> links;
    for (const auto& entry : entries) {
        if (entry.kind == ZipEntry::Kind::link && !entry.placedPath.empty())
            links[entry.placedPath] = entry.linkTarget;
    }
    std::set<std::string> repeated;
    for (auto& path : repeatedEntries(entries))
        repeated.insert(std::move(path));
    // unzip skips an entry it cannot undo, a folder's too; such a folder stands all the same when
    // something is written inside it.
    std::set<std::string> holdsEntries;
    if (std::any_of(entries.begin(), entries.end(), [](const ZipEntry& entry) {
            return entry.kind == ZipEntry::Kind::folder && entry.unsupportedMethod;
        })) {
        for (const auto& entry : entries) {
            // Records each folder above the entry: "a/b/c" adds "a" and "a/b", but not the entry's
            // own path.
            for (auto slash = entry.placedPath.find('/'); slash != std::string::npos;
                 slash = entry.placedPath.find('/', slash + 1))
                holdsEntries.insert(entry.placedPath.substr(0, slash));
        }
    }
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (!itemOf[index])
            continue;
        const auto& entry = entries[index];
        const std::size_t item = *itemOf[index];
        // This also refuses an item whose written name is empty, since nothing could be placed
        // under it.
        if (!isSafeEntryName(items[item].written))
            refuse(item, Refusal::unsafeName);
        // Asked of the listed name, because the written path has already lost its ".." components.
        if (climbsOut(entry.name))
            refuse(item, Refusal::leavesFolder);
        if (entry.kind == ZipEntry::Kind::link && entry.linkTarget &&
            linkLeavesFolder(entry.placedPath, *entry.linkTarget, links))
            refuse(item, Refusal::linkOutside);
        // Only the folders above the entry are looked up, so a link is not refused here for being
        // one; an entry to be written below a link is.
        for (auto slash = entry.placedPath.find('/'); slash != std::string::npos;
             slash = entry.placedPath.find('/', slash + 1)) {
            if (links.contains(entry.placedPath.substr(0, slash)))
                refuse(item, Refusal::throughLink);
        }
        if (repeated.contains(entry.placedPath))
            refuse(item, Refusal::repeatedName);
        if (entry.encrypted)
            refuse(item, Refusal::encrypted);
        if (entry.unsupportedMethod &&
            (entry.kind != ZipEntry::Kind::folder || !holdsEntries.contains(entry.placedPath))) {
            // Only the first method met is kept, so a later entry does not change the name shown.
            if (items[item].method.empty())
                items[item].method = *entry.unsupportedMethod;
            refuse(item, Refusal::unsupportedMethod);
        }
        for (const auto component : components(entry.placedPath)) {
            // The limit is compared with the length in bytes, so a letter that takes two bytes in
            // UTF-8 counts twice.
            if (component.size() > nameMax)
                refuse(item, Refusal::nameTooLong);
        }
    }

    // Destinations already given out in this plan. They are not on disk yet, so `exists` alone
    // would let two items take the same path.
    std::set<std::string> claimed;
    auto numberedFreePath = [&](const std::string& name) {
        for (long long number = 2;; ++number) {
            std::string candidate = FileOp::target(folder, FileOp::numberedName(name, number));
            if (!exists(candidate) && !claimed.contains(candidate))
                return candidate;
        }
    };

    std::vector<ExtractRow> rows;
    for (const auto& item : items) {
        if (item.refusal) {
            // A refused row has no destination and is not written; the method is filled in only
            // when it is the reason shown.
            rows.push_back({item.listed,
                            item.written,
                            {},
                            EntryState::refused,
                            false,
                            item.refusal,
                            *item.refusal == Refusal::unsupportedMethod ? item.method : std::string()});
            continue;
        }
        const std::string& name = item.written;
        std::string path = FileOp::target(folder, name);
        if (!exists(path)) {
            // A free path can still be claimed: an earlier item that was numbered may have taken
            // the very name this item has in the archive.
            if (claimed.contains(path))
                path = numberedFreePath(name);
            claimed.insert(path);
            rows.push_back({item.listed, name, path, EntryState::new_, true});
            continue;
        }
        switch (policy) {
        case ExtractPolicy::keepBoth:
            // The state stays conflict although the new path is free, so the row still tells that
            // the original name was taken.
            path = numberedFreePath(name);
            claimed.insert(path);
            rows.push_back({item.listed, name, path, EntryState::conflict, true});
            break;
        case ExtractPolicy::overwrite:
            claimed.insert(path);
            rows.push_back({item.listed, name, path, EntryState::conflict, true});
            break;
        case ExtractPolicy::skip:
            // The path is not claimed, as nothing will be written there.
            rows.push_back({item.listed, name, path, EntryState::conflict, false});
            break;
        }
    }
    return ExtractPlan(archivePath, folder, policy, std::move(rows));
}

// Sorts the rows into moves, a count of skipped ones and those rejected. Each move goes from the
// written name under the temporary folder to the row's destination, so the archive has to be
// unpacked there first.
ExtractExecution extractExecution(const ExtractPlan& plan, std::string_view tempDir) {
    const std::string temp = ReferenceFormat::stripTrailingSlashes(tempDir);
    std::vector<ExtractMove> moves;
    int skipped = 0;
    std::vector<ExtractRow> rejected;
    for (const auto& row : plan.rows) {
        if (row.state == EntryState::refused) {
            rejected.push_back(row);
            continue;
        }
        if (!row.willWrite) {
            ++skipped;
            continue;
        }
        // The names are checked once more from the row itself, so a move is made only if it ends
        // directly inside the destination folder. A row that fails becomes a refusal instead of
        // stopping the others.
        if (!isSafeEntryName(row.writtenName) ||
            !destinationIsDirectChild(row.destinationPath, plan.destinationDir)) {
            auto refused = row;
            refused.state = EntryState::refused;
            refused.willWrite = false;
            refused.refusal = Refusal::unsafeName;
            // The reason is now the name, so a method left in the row would not belong to it.
            refused.refusedMethod.clear();
            rejected.push_back(std::move(refused));
            continue;
        }
        // Both conditions are needed: a conflict under keepBoth has a numbered path of its own and
        // must not replace anything.
        const bool replace = row.state == EntryState::conflict && plan.policy == ExtractPolicy::overwrite;
        moves.push_back({row.entryName, FileOp::target(temp, row.writtenName), row.destinationPath, replace});
    }
    return ExtractExecution(temp, plan.destinationDir, std::move(moves), skipped, std::move(rejected));
}

// Compares text only and follows no links. In "/dl", "/dl/a" passes, "/dl/a/b" fails on the slash
// left in the rest, and "/dlx" fails on the prefix.
bool destinationIsDirectChild(std::string_view path, std::string_view folder) {
    const std::string item = ReferenceFormat::stripTrailingSlashes(path);
    const std::string base = ReferenceFormat::stripTrailingSlashes(folder);
    const std::string prefix = base == "/" ? "/" : base + "/";
    return item.starts_with(prefix) && isSafeEntryName(std::string_view(item).substr(prefix.size()));
}

bool isSafeEntryName(std::string_view name) {
    // Judged without surrounding blanks, so ".." with a space after it is refused as well. The
    // caller's name is not changed.
    const std::string trimmed = Text::trimmed(name);
    return !trimmed.empty() && trimmed != "." && trimmed != ".." && trimmed.find('/') == std::string::npos &&
           !Text::containsControlCharacter(trimmed);
}

// Finds written paths that more than one entry would take, in order of first appearance. "a;1" and
// "a;2" are both written as "a" and so collide.
std::vector<std::string> repeatedEntries(const std::vector<ZipEntry>& entries) {
    struct Seen {
        int count = 0;
        bool holdsFile = false;
    };
    std::map<std::string, Seen> seen;
    std::vector<std::string> order;
    for (const auto& entry : entries) {
        if (entry.placedPath.empty())
            continue;
        auto& facts = seen[entry.placedPath];
        if (facts.count++ == 0)
            order.push_back(entry.placedPath);
        facts.holdsFile = facts.holdsFile || entry.kind != ZipEntry::Kind::folder;
    }
    std::vector<std::string> repeated;
    for (auto& path : order) {
        const auto& facts = seen[path];
        // A folder listed twice does no harm and is left out; a folder and a file on one path are
        // reported.
        if (facts.count > 1 && facts.holdsFile)
            repeated.push_back(std::move(path));
    }
    return repeated;
}

// Rounds each file up to whole blocks: with blocks of 4096, 5000 bytes take 2 blocks, or 8192, an
// empty file takes none, and a folder counts as one. A block size of 0 is taken as 1, which also
// avoids dividing by zero.
std::uint64_t spaceNeeded(const std::vector<ZipEntryDetail>& details, std::uint64_t blockSize) {
    const std::uint64_t block = std::max<std::uint64_t>(blockSize, 1);
    std::uint64_t total = 0;
    for (const auto& detail : details) {
        const std::uint64_t blocks = detail.name.ends_with('/') ? 1 : (detail.size + block - 1) / block;
        total += blocks * block;
    }
    return total;
}

// Adds up the bare sizes, without the rounding to blocks that spaceNeeded does.
std::uint64_t listedSize(const std::vector<ZipEntryDetail>& details) {
    std::uint64_t total = 0;
    for (const auto& detail : details)
        total += detail.size;
    return total;
}

std::vector<std::string> parseZipEntryList(std::string_view listing) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Equality is allowed so that empty text and text ending in a newline get one last, empty
    // line, which is dropped below. "a.txt", a line break and "b/" give two names whether or not
    // another break follows.
    while (start <= listing.size()) {
        const auto end = listing.find('\n', start);
        std::string_view line =
            listing.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // unzip prints this sentence in place of names for an archive without entries, so it must
        // not become an entry.
        if (!line.empty() && line != "Empty zipfile.")
            entries.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return entries;
}

// Goes by the name alone and does not open the file. Exactly one path is needed; "Photos.ZIP"
// passes, while ".zip" and ".backup.zip" fail for their leading dot.
bool isExtractableZip(const std::vector<std::string>& paths) {
    if (paths.size() != 1)
        return false;
    const std::string name = ReferenceFormat::name(Text::trimmed(paths.front()));
    return !name.starts_with(".") && Text::lowercased(name).ends_with(".zip");
}

} // namespace veltrip::Archives
