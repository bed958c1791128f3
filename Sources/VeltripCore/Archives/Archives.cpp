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

// The path an entry unpacks to, as unzip places it: empty, "." and ".." components dropped.
std::string placedPath(std::string_view entry) {
    std::string out;
    while (!entry.empty()) {
        const auto slash = entry.find('/');
        const std::string_view component = entry.substr(0, slash);
        entry.remove_prefix(slash == std::string_view::npos ? entry.size() : slash + 1);
        if (component.empty() || component == "." || component == "..")
            continue;
        if (!out.empty())
            out += '/';
        out += component;
    }
    return out;
}

std::string firstComponent(std::string_view path) {
    return std::string(path.substr(0, path.find('/')));
}

} // namespace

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
    const std::string prefix = base == "/" ? "/" : base + "/";
    if (!path.starts_with(prefix) || path.size() == prefix.size())
        return std::nullopt;
    return path.substr(prefix.size());
}

std::string topLevelComponent(std::string_view entry) {
    const auto start = entry.find_first_not_of('/');
    if (start == std::string_view::npos)
        return {};
    const std::string_view rest = entry.substr(start);
    return std::string(rest.substr(0, rest.find('/')));
}

ExtractPlan extractPlan(std::string_view archivePath, std::string_view destinationDir,
                        const std::vector<std::string>& entries, ExtractPolicy policy,
                        const PathExists& exists) {
    const std::string folder = ReferenceFormat::stripTrailingSlashes(destinationDir);
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& entry : entries) {
        std::string name = topLevelComponent(entry);
        if (!name.empty() && seen.insert(name).second)
            names.push_back(std::move(name));
    }

    std::set<std::string> holdingRepeats;
    for (const auto& path : repeatedEntries(entries))
        holdingRepeats.insert(firstComponent(path));

    std::set<std::string> claimed;
    auto numberedFreePath = [&](const std::string& name) {
        for (long long number = 2;; ++number) {
            std::string candidate = FileOp::target(folder, FileOp::numberedName(name, number));
            if (!exists(candidate) && !claimed.contains(candidate))
                return candidate;
        }
    };

    std::vector<ExtractRow> rows;
    for (const auto& name : names) {
        if (!isSafeEntryName(name) || holdingRepeats.contains(name)) {
            rows.push_back({name, {}, EntryState::refused, false});
            continue;
        }
        std::string path = FileOp::target(folder, name);
        if (!exists(path)) {
            if (claimed.contains(path))
                path = numberedFreePath(name);
            claimed.insert(path);
            rows.push_back({name, path, EntryState::new_, true});
            continue;
        }
        switch (policy) {
        case ExtractPolicy::keepBoth:
            path = numberedFreePath(name);
            claimed.insert(path);
            rows.push_back({name, path, EntryState::conflict, true});
            break;
        case ExtractPolicy::overwrite:
            claimed.insert(path);
            rows.push_back({name, path, EntryState::conflict, true});
            break;
        case ExtractPolicy::skip:
            rows.push_back({name, path, EntryState::conflict, false});
            break;
        }
    }
    return ExtractPlan(archivePath, folder, policy, std::move(rows));
}

ExtractExecution extractExecution(const ExtractPlan& plan, std::string_view tempDir) {
    const std::string temp = ReferenceFormat::stripTrailingSlashes(tempDir);
    std::vector<ExtractMove> moves;
    int skipped = 0;
    std::vector<std::string> rejected;
    for (const auto& row : plan.rows) {
        if (row.state == EntryState::refused) {
            rejected.push_back(row.entryName);
            continue;
        }
        if (!row.willWrite) {
            ++skipped;
            continue;
        }
        if (!isSafeEntryName(row.entryName) ||
            !destinationIsDirectChild(row.destinationPath, plan.destinationDir)) {
            rejected.push_back(row.entryName);
            continue;
        }
        const bool replace = row.state == EntryState::conflict && plan.policy == ExtractPolicy::overwrite;
        moves.push_back({row.entryName, FileOp::target(temp, row.entryName), row.destinationPath, replace});
    }
    return ExtractExecution(temp, plan.destinationDir, std::move(moves), skipped, std::move(rejected));
}

bool destinationIsDirectChild(std::string_view path, std::string_view folder) {
    const std::string item = ReferenceFormat::stripTrailingSlashes(path);
    const std::string base = ReferenceFormat::stripTrailingSlashes(folder);
    const std::string prefix = base == "/" ? "/" : base + "/";
    return item.starts_with(prefix) && isSafeEntryName(std::string_view(item).substr(prefix.size()));
}

bool isSafeEntryName(std::string_view name) {
    const std::string trimmed = Text::trimmed(name);
    return !trimmed.empty() && trimmed != "." && trimmed != ".." && trimmed.find('/') == std::string::npos &&
           !Text::containsControlCharacter(trimmed);
}

std::vector<std::string> repeatedEntries(const std::vector<std::string>& entries) {
    struct Seen {
        int count = 0;
        bool holdsFile = false;
    };
    std::map<std::string, Seen> seen;
    std::vector<std::string> order;
    for (const auto& entry : entries) {
        std::string path = placedPath(entry);
        if (path.empty())
            continue;
        auto& facts = seen[path];
        if (facts.count++ == 0)
            order.push_back(path);
        facts.holdsFile = facts.holdsFile || !entry.ends_with('/');
    }
    std::vector<std::string> repeated;
    for (auto& path : order) {
        const auto& facts = seen[path];
        if (facts.count > 1 && facts.holdsFile)
            repeated.push_back(std::move(path));
    }
    return repeated;
}

std::uint64_t spaceNeeded(const std::vector<ZipEntryDetail>& details, std::uint64_t blockSize) {
    const std::uint64_t block = std::max<std::uint64_t>(blockSize, 1);
    std::uint64_t total = 0;
    for (const auto& detail : details) {
        const std::uint64_t blocks = detail.name.ends_with('/') ? 1 : (detail.size + block - 1) / block;
        total += blocks * block;
    }
    return total;
}

std::uint64_t listedSize(const std::vector<ZipEntryDetail>& details) {
    std::uint64_t total = 0;
    for (const auto& detail : details)
        total += detail.size;
    return total;
}

std::vector<std::string> parseZipEntryList(std::string_view listing) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= listing.size()) {
        const auto end = listing.find('\n', start);
        std::string_view line =
            listing.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty() && line != "Empty zipfile.")
            entries.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return entries;
}

bool isExtractableZip(const std::vector<std::string>& paths) {
    if (paths.size() != 1)
        return false;
    const std::string name = ReferenceFormat::name(Text::trimmed(paths.front()));
    return !name.starts_with(".") && Text::lowercased(name).ends_with(".zip");
}

} // namespace veltrip::Archives
