/*
 * Answers the MIME type of a file name, and the ancestors of a type, from in-memory copies of each
 * folder's globs2, aliases and subclasses files. The constructor parses globs2 and sorts its
 * patterns into literals, plain suffixes and the rest. A name lookup offers patterns from those
 * groups to one Match that spans the folders, then passes the winning type through the aliases.
 * The aliases and subclasses are not parsed ahead but searched as text on each query.
 */
#include "VeltripPlatform/SharedMimeDatabase.h"

#include "VeltripPlatform/AsciiCase.h"
#include "VeltripPlatform/XdgPaths.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fnmatch.h>
#include <set>

namespace veltrip {

namespace {

// False only when the file cannot be opened. The bytes are appended to what `text` already holds,
// and the "e" in the mode asks for close-on-exec.
bool readWholeFile(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return false;
    char chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    std::fclose(file);
    return true;
}

bool hasWildcard(std::string_view text) {
    return text.find_first_of("*?[") != std::string_view::npos;
}

// Empty parts are kept: "/a::/b" gives three parts and an empty text gives one, so the caller has
// to drop them.
std::vector<std::string> splitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// $XDG_DATA_HOME first, then $XDG_DATA_DIRS; relative entries are not folders anyone meant.
std::vector<std::string> environmentMimeFolders() {
    std::vector<std::string> folders{XdgPaths::dataHome() + "/mime"};
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    const std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    for (auto& dir : splitOn(dirs, ':')) {
        if (dir.empty() || dir.front() != '/')
            continue;
        // Without this "/usr/share/" and "/usr/share" would count as two folders. The size test
        // keeps a lone "/" from becoming empty.
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        const std::string folder = dir + "/mime";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    return folders;
}

} // namespace

// The matches so far: only the best weight, and among those only the longest pattern, survives.
struct SharedMimeDatabase::Match {
    int weight = 0;
    std::size_t patternLength = 0;
    std::vector<std::string> types;
    // Types already accepted, or refused for a lower weight; later offers of them are ignored.
    // Replacing the list does not clear this set, but a type refused only for a shorter pattern is
    // not entered.
    std::set<std::string> seen;

    // Weight decides first, then pattern length. With a pattern of length 4 at weight 50 held, a
    // new type's pattern of length 7 at 50 replaces it, one of length 4 at 50 joins it, and one at
    // 40 is refused whatever its length.
    void add(const std::string& type, int globWeight, std::size_t length) {
        if (seen.count(type))
            return;
        if (globWeight < weight) {
            seen.insert(type);
            return;
        }
        bool replace = globWeight > weight;
        if (!replace) {
            if (length < patternLength)
                return;
            replace = length > patternLength;
        }
        if (replace) {
            types.clear();
            patternLength = length;
            weight = globWeight;
        }
        if (std::find(types.begin(), types.end(), type) == types.end()) {
            types.push_back(type);
            seen.insert(type);
        }
    }
};

const SharedMimeDatabase& SharedMimeDatabase::system() {
    static const SharedMimeDatabase database(environmentMimeFolders());
    return database;
}

SharedMimeDatabase::SharedMimeDatabase(const std::vector<std::string>& mimeFolders) {
    // The globs hold views into the text of their stored Folder. Growing the vector would move the
    // folders, and moving a short string moves its characters, so the room is reserved first and
    // each folder is parsed only once it is in place.
    folders_.reserve(mimeFolders.size());
    for (const auto& path : mimeFolders) {
        Folder folder;
        if (!readWholeFile(path + "/globs2", folder.globs))
            continue;
        // These two are optional: a missing file leaves its text empty and lookups in it find
        // nothing. A folder without a readable globs2 is left out altogether, aliases and
        // subclasses included.
        readWholeFile(path + "/subclasses", folder.subclasses);
        readWholeFile(path + "/aliases", folder.aliases);
        folders_.push_back(std::move(folder));
        Folder& added = folders_.back();
        // Lines of "weight:type:pattern[:flags]", written by update-mime-database.
        std::string& text = added.globs;
        // A case-sensitive pattern is written twice, with its flag and again without for readers that
        // know no flags; the second line is not a case-insensitive pattern of its own.
        std::vector<std::string> caseSensitiveLines;
        // Collects the "type:pattern" part of such lines: "50:text/x-c++src:*.C:cs" gives
        // "text/x-c++src:*.C".
        for (std::size_t flag = text.find(":cs"); flag != std::string::npos;
             flag = text.find(":cs", flag + 1)) {
            const std::size_t lineStart =
                text.rfind('\n', flag) == std::string::npos ? 0 : text.rfind('\n', flag) + 1;
            const std::size_t typeStart = text.find(':', lineStart) + 1;
            caseSensitiveLines.push_back(text.substr(typeStart, flag - typeStart));
        }
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::size_t firstColon = text.find(':', start);
            // A colon found beyond this line counts as missing, so a line with fewer than two
            // colons is skipped, as "#" lines are.
            const std::size_t secondColon = firstColon < end ? text.find(':', firstColon + 1) : end;
            if (text[start] != '#' && secondColon < end) {
                std::size_t patternEnd = text.find(':', secondColon + 1);
                // With no flags field the next colon lies on a later line or nowhere, and the
                // pattern runs to the end of its line.
                if (patternEnd > end)
                    patternEnd = end;
                Glob glob;
                // Starts from 0, not the struct's 50, because the digits are added onto it: "50"
                // becomes 5, then 5 * 10 + 0.
                glob.weight = 0;
                for (std::size_t i = start; i < firstColon && text[i] >= '0' && text[i] <= '9'; ++i)
                    glob.weight = glob.weight * 10 + (text[i] - '0');
                glob.type = std::string_view(text).substr(firstColon + 1, secondColon - firstColon - 1);
                glob.caseSensitive = patternEnd < end &&
                                     std::string_view(text).substr(patternEnd, end - patternEnd).find("cs") !=
                                         std::string_view::npos;
                // Taken before the lowering below, because the collected lines keep their letter
                // case: "*.C" turned into "*.c" would no longer be found among them.
                const std::string typeAndPattern = text.substr(firstColon + 1, patternEnd - firstColon - 1);
                const bool flaglessTwin =
                    !glob.caseSensitive && std::find(caseSensitiveLines.begin(), caseSensitiveLines.end(),
                                                     typeAndPattern) != caseSensitiveLines.end();
                if (flaglessTwin) {
                    start = end + 1;
                    continue;
                }
                // Lowered in place, byte for byte, so the offsets and the views already taken stay
                // valid.
                if (!glob.caseSensitive) {
                    for (std::size_t i = secondColon + 1; i < patternEnd; ++i)
                        text[i] = AsciiCase::lowered(text[i]);
                }
                glob.pattern = std::string_view(text).substr(secondColon + 1, patternEnd - secondColon - 1);
                // "README" goes to the literals, "*.txt" to the suffixes under 't', and "*.[ch]"
                // or a lone "*" to the others.
                const std::string_view rest = glob.pattern.empty() ? glob.pattern : glob.pattern.substr(1);
                if (glob.pattern.empty() || glob.pattern == "__NOGLOBS__") {
                    // a type whose patterns were removed, or nothing
                } else if (!hasWildcard(glob.pattern)) {
                    added.literals.push_back(glob);
                } else if (glob.pattern.front() == '*' && !rest.empty() && !hasWildcard(rest)) {
                    added.suffixes[static_cast<unsigned char>(rest.back())].push_back(glob);
                } else {
                    added.others.push_back(glob);
                }
            }
            start = end + 1;
        }
    }
}

// The longest suffix with a pattern that counts in this pass wins, and every such pattern of that
// length; the "*" stands for at least one character.
void SharedMimeDatabase::matchSuffix(const Folder& folder, std::string_view name, bool caseSensitivePass,
                                     Match& match) const {
    // One character cannot supply both the "*" and a suffix; the test also keeps back() from an
    // empty name.
    if (name.size() < 2)
        return;
    const auto& candidates = folder.suffixes[static_cast<unsigned char>(name.back())];
    const auto counts = [&](const Glob& glob) {
        const std::size_t length = glob.pattern.size() - 1;
        // A case-sensitive pattern must not be tried against the lower-cased name of the first
        // pass, where its original letters are lost.
        return (caseSensitivePass || !glob.caseSensitive) && length < name.size() &&
               name.ends_with(glob.pattern.substr(1));
    };
    // Length is settled before weight: for "a.tar.gz", "*.tar.gz" (suffix length 7) shuts out
    // "*.gz" (3) even if the latter weighs more. If nothing counts, this stays 0, which no stored
    // suffix has, and nothing is added.
    std::size_t longest = 0;
    for (const auto& glob : candidates) {
        if (counts(glob))
            longest = std::max(longest, glob.pattern.size() - 1);
    }
    for (const auto& glob : candidates) {
        if (glob.pattern.size() - 1 == longest && counts(glob))
            match.add(std::string(glob.type), glob.weight, longest + 1);
    }
}

std::string SharedMimeDatabase::typeForFileName(std::string_view name) const {
    if (name.empty())
        return std::string(defaultType);
    const std::string lower = AsciiCase::lowered(name);
    const std::string exact(name);
    auto matches = [&](const Glob& glob) {
        // fnmatch needs terminated strings, while the pattern is a view into the middle of the
        // file's text, hence the copy.
        return fnmatch(std::string(glob.pattern).c_str(), (glob.caseSensitive ? exact : lower).c_str(), 0) ==
               0;
    };
    Match match;
    // Literals of every folder are offered, but suffixes and other patterns only while nothing has
    // matched, in this folder or an earlier one.
    for (const auto& folder : folders_) {
        for (const auto& glob : folder.literals) {
            if (glob.pattern == (glob.caseSensitive ? exact : lower))
                match.add(std::string(glob.type), glob.weight, glob.pattern.size());
        }
        if (match.types.empty()) {
            // The lower-cased name goes first: "main.C" takes a case-insensitive "*.c" before a
            // case-sensitive "*.C" is tried.
            matchSuffix(folder, lower, false, match);
            if (match.types.empty())
                matchSuffix(folder, exact, true, match);
        }
        if (match.types.empty()) {
            for (const auto& glob : folder.others) {
                if (matches(glob))
                    match.add(std::string(glob.type), glob.weight, glob.pattern.size());
            }
        }
    }
    if (match.types.empty())
        return std::string(defaultType);
    // Taking the smallest name makes a tie independent of file and folder order. The names
    // compared are those in globs2, before aliases are resolved.
    return canonicalName(*std::min_element(match.types.begin(), match.types.end()));
}

namespace {

// The second word of each line of "first second" lines that starts with `first`, in file order.
std::vector<std::string> secondWords(std::string_view text, const std::string& first) {
    std::vector<std::string> words;
    // The trailing space keeps "text/x-c" from matching a line for "text/x-c++"; the line-start
    // test below drops hits on the tail of a longer word.
    const std::string key = first + " ";
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        if (at != 0 && text[at - 1] != '\n')
            continue;
        const std::size_t start = at + key.size();
        // A last line without a newline gives npos, which min() turns into the end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start)
            words.emplace_back(text.substr(start, end - start));
    }
    return words;
}

} // namespace

// Lines of "type parent" in each folder's subclasses file.
std::vector<std::string> SharedMimeDatabase::parents(const std::string& type) const {
    // Parents from all folders are joined without duplicates, unlike aliases, where one folder
    // decides.
    std::vector<std::string> result;
    for (const auto& folder : folders_) {
        for (auto& parent : secondWords(folder.subclasses, type)) {
            if (std::find(result.begin(), result.end(), parent) == result.end())
                result.push_back(std::move(parent));
        }
    }
    return result;
}

// Lines of "alias type"; the earliest folder that knows the alias decides. One step only: two packages
// may each call the other's name the alias, and the name the first step gives is the one toolkits use.
std::string SharedMimeDatabase::canonicalName(const std::string& type) const {
    for (const auto& folder : folders_) {
        auto names = secondWords(folder.aliases, type);
        if (!names.empty())
            return std::move(names.front());
    }
    return type;
}

// Walks breadth first: if a has parents b and c, and b has parent d, the result is b, c, d.
// Skipping `type` and parents already found makes the walk end even when the files describe a
// cycle. Aliases are not resolved here, so `type` should already be canonical.
std::vector<std::string> SharedMimeDatabase::ancestors(const std::string& type) const {
    std::vector<std::string> result;
    std::vector<std::string> pending{type};
    // Goes by index because the list grows during the loop, which would invalidate iterators.
    for (std::size_t next = 0; next < pending.size(); ++next) {
        for (auto& parent : parents(pending[next])) {
            if (parent != type && std::find(result.begin(), result.end(), parent) == result.end()) {
                result.push_back(parent);
                pending.push_back(std::move(parent));
            }
        }
    }
    return result;
}

} // namespace veltrip
