/*
 * Cuts paths into folder and name, and builds the copied texts from those pieces. The list texts
 * run one small function per item through joinedLines, while shellQuoted joins with blanks and
 * info with empty lines. parent and name both strip trailing slashes first, so "/a/b/" and "/a/b"
 * give the same pieces. Each output form has its own escaping: backslashes in a Markdown label,
 * percent codes in a link, quotes for the shell.
 */
#include "VeltripCore/References/ReferenceFormat.h"

#include <array>
#include <cmath>
#include <fmt/format.h>

namespace veltrip::ReferenceFormat {

namespace {

template <class Transform>
std::string joinedLines(const std::vector<std::string>& items, Transform transform) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += '\n';
        out += transform(items[i]);
    }
    return out;
}

std::string replacedAll(std::string_view text, char from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}

// Bytes a file URL path may hold as they are. "(" and ")" are encoded too: a Markdown link ends at
// the first unbalanced ")".
bool keptInLink(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!$&'*+,-./:=@_~").find(char(c)) != std::string_view::npos;
}

std::string percentEncoded(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // Unsigned, so that bytes above 0x7F come out as two hex digits: "é" in UTF-8 becomes
        // "%C3%A9". "%" is not among the kept bytes and becomes "%25".
        auto byte = static_cast<unsigned char>(c);
        if (keptInLink(byte))
            out += c;
        else
            out += fmt::format("%{:02X}", byte);
    }
    return out;
}

// A bare bracket could end the label early: "a[1]" becomes "a\[1\]".
std::string markdownLabel(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\\' || c == '[' || c == ']')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

std::string stripTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return std::string(path);
}

std::string parent(std::string_view path) {
    std::string stripped = stripTrailingSlashes(path);
    if (stripped == "/")
        return stripped;
    auto slash = stripped.rfind('/');
    if (slash == std::string::npos)
        return stripped;
    // In "/f" the only slash is the root itself; cutting before it would leave an empty text.
    if (slash == 0)
        return "/";
    return stripped.substr(0, slash);
}

std::string name(std::string_view path) {
    std::string stripped = stripTrailingSlashes(path);
    if (stripped == "/")
        return stripped;
    auto slash = stripped.rfind('/');
    if (slash == std::string::npos)
        return stripped;
    return stripped.substr(slash + 1);
}

std::string humanBytes(std::int64_t count) {
    if (count <= 1023)
        return fmt::format("{} bytes", count);
    static constexpr std::array<std::string_view, 5> units = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(count) / 1024.0;
    std::size_t unit = 0;
    // 2048 bytes give "2 KB" and 1536 give "1.5 KB". The bound on `unit` keeps the index inside
    // the array: the largest count ends as "8192 PB".
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    double rounded = std::round(value * 10.0) / 10.0;
    // Judged after rounding, so 2.04 prints as "2" and not "2.0".
    if (rounded == std::floor(rounded))
        return fmt::format("{:.0f} {}", rounded, units[unit]);
    return fmt::format("{:.1f} {}", rounded, units[unit]);
}

std::string paths(const std::vector<std::string>& items) {
    return joinedLines(items, [](const std::string& path) { return path; });
}

std::string names(const std::vector<std::string>& items) {
    return joinedLines(items, [](const std::string& path) { return name(path); });
}

std::string parents(const std::vector<std::string>& items) {
    return joinedLines(items, [](const std::string& path) { return parent(path); });
}

std::string markdown(const std::vector<std::string>& items) {
    return joinedLines(items, [](const std::string& path) {
        std::string link = "[";
        link += markdownLabel(name(path));
        link += "](file://";
        link += percentEncoded(path);
        link += ')';
        return link;
    });
}

std::string shellQuoted(std::string_view path) {
    std::string quoted = "'";
    // A quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
    // and opens them again: it's becomes 'it'\''s'.
    quoted += replacedAll(path, '\'', "'\\''");
    quoted += '\'';
    return quoted;
}

std::string shellQuoted(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ' ';
        out += shellQuoted(std::string_view(items[i]));
    }
    return out;
}

std::string info(const std::vector<FileInfo>& infos) {
    std::string out;
    for (std::size_t i = 0; i < infos.size(); ++i) {
        const FileInfo& item = infos[i];
        if (i > 0)
            out += "\n\n";
        out += name(item.path);
        out += item.isDirectory ? "\nKind: Folder" : "\nKind: File";
        out += "\nPath: " + item.path;
        // The tests ask whether a fact is known, not whether it is zero: a known size of 0 still
        // gets "Size: 0 bytes".
        if (item.byteSize)
            out += "\nSize: " + humanBytes(*item.byteSize);
        if (item.itemCount)
            out += fmt::format("\nItems: {}", *item.itemCount);
        if (item.modifiedString)
            out += "\nModified: " + *item.modifiedString;
    }
    return out;
}

} // namespace veltrip::ReferenceFormat
