#include "VeltripCore/Archives/ZipTool.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripPlatform/ChildProcess.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace veltrip::ZipTool {

namespace {

const char* const unreadableArchive = "Couldn't read this archive.";

std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        out.push_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return out;
}

// Reads one run of non-blank characters, after any blanks.
std::string_view field(std::string_view& rest) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find(' ');
    const std::string_view out = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return out;
}

template <class Number> bool parseNumber(std::string_view text, Number& value, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// " 5  Stored  5  0% 1980-01-01 00:00 8cdc1683  name": length, method, size, ratio, date, time,
// CRC-32, then exactly two blanks and the name to the end of the line.
std::optional<Archives::ZipEntryDetail> parseEntryLine(std::string_view line) {
    Archives::ZipEntryDetail detail;
    std::string_view rest = line;
    if (!parseNumber(field(rest), detail.size))
        return std::nullopt;
    for (int skipped = 0; skipped < 5; ++skipped) {
        if (field(rest).empty())
            return std::nullopt;
    }
    const std::string_view crc = field(rest);
    if (crc.size() != 8 || !parseNumber(crc, detail.crc32, 16) || !rest.starts_with("  "))
        return std::nullopt;
    rest.remove_prefix(2);
    if (rest.ends_with('\r'))
        rest.remove_suffix(1);
    detail.name = std::string(rest);
    return detail;
}

} // namespace

std::string archiveArgument(std::string_view path) {
    std::string out(path.starts_with('-') ? "./" : "");
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = path.substr(0, nameStart);
    const std::string_view name = path.substr(nameStart);
    out.append(folder);
    if (name.find_first_of("*?[") == std::string_view::npos) {
        out.append(name);
        return out;
    }
    for (const char c : name) {
        switch (c) {
        case '*':
            out += "[*]";
            break;
        case '?':
            out += "[?]";
            break;
        case '[':
            out += "[[]";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string pathArgument(std::string_view name) {
    return name.starts_with('-') ? "./" + std::string(name) : std::string(name);
}

Archives::ZipListResult listEntries(const std::string& archivePath, const LogLine& log) {
    ChildProcess::Options options;
    options.captureOutput = true;
    const auto run = ChildProcess::run(unzipProgram, {"-Z1", archiveArgument(archivePath)}, options);
    if (!run.started()) {
        log("archiveExtract: unzip launch failed: " + *run.startError);
        return {Archives::ZipListResult::Kind::failed, {}, unreadableArchive};
    }
    if (run.exitStatus == 0) {
        auto entries = Archives::parseZipEntryList(run.standardOutput);
        if (entries.empty())
            return {Archives::ZipListResult::Kind::empty, {}, {}};
        return {Archives::ZipListResult::Kind::entries, std::move(entries), {}};
    }
    if (run.exitStatus == 1 && Text::trimmed(run.standardOutput) == "Empty zipfile.")
        return {Archives::ZipListResult::Kind::empty, {}, {}};
    log("archiveExtract: unzip -Z1 exit=" + std::to_string(run.exitStatus) +
        " err=" + toolMessage(run.standardError));
    return {Archives::ZipListResult::Kind::failed, {}, unreadableArchive};
}

std::string toolMessage(std::string_view standardError) {
    std::string out;
    bool first = true;
    for (auto line : lines(standardError)) {
        const std::string trimmed = Text::trimmed(line);
        if (trimmed.empty())
            continue;
        // unzip names the archive on a line of its own before saying what is wrong with it.
        const bool archiveName = first && trimmed.starts_with('[') && trimmed.ends_with(']');
        first = false;
        if (archiveName)
            continue;
        for (const auto& word : Text::whiteSpaceSeparated(trimmed)) {
            if (!out.empty())
                out += ' ';
            out += word;
        }
    }
    return out;
}

std::string zipFailure(int exitStatus, std::string_view output) {
    // zip words the system's error as the C library does: in English, or in the language this
    // program's own library speaks.
    const std::string_view noRoom[] = {"No space left on device", "Disk quota exceeded",
                                       std::strerror(ENOSPC), std::strerror(EDQUOT)};
    for (const auto words : noRoom) {
        if (output.find(words) != std::string_view::npos)
            return "Not enough disk space to write the archive";
    }
    return "zip exited " + std::to_string(exitStatus);
}

std::optional<std::vector<Archives::ZipEntryDetail>> listEntryDetails(const std::string& archivePath) {
    ChildProcess::Options options;
    options.captureOutput = true;
    const auto run = ChildProcess::run(unzipProgram, {"-v", archiveArgument(archivePath)}, options);
    if (!run.started() || run.exitStatus != 0)
        return std::nullopt;
    return parseVerboseListing(run.standardOutput);
}

std::optional<std::vector<Archives::ZipEntryDetail>> parseVerboseListing(std::string_view listing) {
    std::vector<Archives::ZipEntryDetail> details;
    bool inTable = false;
    for (const auto line : lines(listing)) {
        if (line.starts_with("--------")) {
            if (inTable)
                return details;
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        auto detail = parseEntryLine(line);
        if (!detail)
            return std::nullopt;
        details.push_back(std::move(*detail));
    }
    return std::nullopt;
}

} // namespace veltrip::ZipTool
