#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace veltrip {

// The desktop's shared MIME database (the "mime" folders under $XDG_DATA_HOME and $XDG_DATA_DIRS, as
// update-mime-database leaves them), read from its "globs2", "aliases" and "subclasses" files without
// any toolkit. Names are matched the way toolkits match them by extension alone: literal names first,
// then the longest known suffix (letter case ignored unless the pattern says otherwise), then the
// other patterns; among equally good matches the highest weight wins, and among those the first
// type name in byte order. A pattern may name a type by one of its aliases (packages install their
// own definitions of common types): the answer is the name the aliases file gives it.
class SharedMimeDatabase {
public:
    // The database of the folders the environment names, read once per process on first use.
    static const SharedMimeDatabase& system();
    // The database in the given "mime" folders, earlier folders first.
    explicit SharedMimeDatabase(const std::vector<std::string>& mimeFolders);

    static constexpr std::string_view defaultType = "application/octet-stream";

    // The canonical type of a file name (the last path component) by its name alone; `defaultType`
    // when no pattern matches.
    std::string typeForFileName(std::string_view name) const;
    // The type's parents, their parents and so on, nearest first.
    std::vector<std::string> ancestors(const std::string& type) const;

private:
    struct Glob {
        std::string_view pattern; // lower-case unless `caseSensitive`
        std::string_view type;
        int weight = 50;
        bool caseSensitive = false;
    };
    struct Match;
    // The files are kept whole and the patterns point into them: a menu asks about a few names, so
    // the database is read quickly and searched on demand.
    struct Folder {
        std::string globs;
        std::string subclasses;
        std::string aliases;
        std::vector<Glob> literals;
        // "*" and plain characters, by the suffix's last byte.
        std::array<std::vector<Glob>, 256> suffixes;
        std::vector<Glob> others;
    };

    void matchSuffix(const Folder& folder, std::string_view name, bool caseSensitivePass, Match& match) const;
    std::vector<std::string> parents(const std::string& type) const;
    std::string canonicalName(const std::string& type) const;

    std::vector<Folder> folders_;
};

} // namespace veltrip
