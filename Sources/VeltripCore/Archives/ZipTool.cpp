/*
 * Runs the system's unzip to list an archive and turns paths, exit statuses and printed text into
 * forms the program can use. A listing starts with the path quoted for unzip; the names it prints
 * are then joined with what the archive's own directory says and with the set of compression
 * methods this unzip can undo. That set is worked out once and shared by later listings. Failures
 * split in two: unzip's own words, condensed to one line, go to the log, while the caller gets a
 * fixed message.
 */
#include "VeltripCore/Archives/ZipTool.h"

#include "VeltripCore/Archives/Archives.h"
#include "VeltripCore/Archives/ZipDirectory.h"
#include "VeltripCore/Foundation/Text.h"
#include "VeltripPlatform/ChildProcess.h"

#include <cerrno>
#include <cstring>

namespace veltrip::ZipTool {

namespace {

using Text::lines;

const char* const unreadableArchive = "Couldn't read this archive.";
const char* const encryptedDirectory = "Couldn't read this archive: its list of contents is encrypted.";

// unzip's exit status for a warning: what it did is done, and it said something about it.
constexpr int unzipWarning = 1;

} // namespace

// Only the last component is quoted; the folder part is copied as it stands. For "-a/y?.zip" the
// result starts as "./", takes "-a/" unchanged and ends with "y[?].zip".
std::string archiveArgument(std::string_view path) {
    std::string out(path.starts_with('-') ? "./" : "");
    const auto slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = path.substr(0, nameStart);
    const std::string_view name = path.substr(nameStart);
    out.append(folder);
    // A name without these characters is not read as a pattern, so a backslash in it must stay
    // single; doubling it would name another file.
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
        // A set holding just "[" matches that one character: "[1].zip" becomes "[[]1].zip". The
        // "]" needs no case, as it is ordinary once no set is open.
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
    // Any higher status counts as failure even if some names were printed, so a partial listing is
    // not passed on as whole.
    if (run.exitStatus == 0 || run.exitStatus == unzipWarning) {
        const auto names = Archives::parseZipEntryList(run.standardOutput);
        if (!names.empty()) {
            if (run.exitStatus == unzipWarning)
                log("archiveExtract: unzip -Z1 warned: " + toolMessage(run.standardError));
            return {Archives::ZipListResult::Kind::entries,
                    Archives::zipEntries(names, ZipDirectory::read(archivePath), &unzipMethods()),
                    {}};
        }
        // No names with status 0 means an empty archive. With a warning, the whole trimmed output
        // must be this sentence; otherwise control falls through to the failure below.
        if (run.exitStatus == 0 || Text::trimmed(run.standardOutput) == "Empty zipfile.")
            return {Archives::ZipListResult::Kind::empty, {}, {}};
    }
    log("archiveExtract: unzip -Z1 exit=" + std::to_string(run.exitStatus) +
        " err=" + toolMessage(run.standardError));
    if (ZipDirectory::hasEncryptedDirectory(archivePath))
        return {Archives::ZipListResult::Kind::failed, {}, encryptedDirectory};
    return {Archives::ZipListResult::Kind::failed, {}, unreadableArchive};
}

std::set<std::uint16_t> methodsOfBuild(std::string_view versionText) {
    auto built = [&](std::string_view option) { return versionText.find(option) != std::string_view::npos; };
    // Stored, imploded and deflated entries every build undoes.
    std::set<std::uint16_t> methods{0, 6, 8};
    if (versionText.empty())
        return methods;
    if (built("USE_UNSHRINK"))
        methods.insert(1);
    // The one reversed test: this option's presence takes the methods away.
    if (!built("COPYRIGHT_CLEAN"))
        methods.insert({2, 3, 4, 5});
    if (built("USE_DEFLATE64"))
        methods.insert(9);
    if (built("USE_BZIP2"))
        methods.insert(12);
    if (built("LZMA_SUPPORT"))
        methods.insert(14);
    if (built("PPMD_SUPPORT"))
        methods.insert(98);
    return methods;
}

const std::set<std::uint16_t>& unzipMethods() {
    // The set lives until the program ends, so the pointer listEntries hands on stays valid. A
    // failed launch is kept as well, leaving 0, 6 and 8 for the whole run.
    static const std::set<std::uint16_t> methods = [] {
        ChildProcess::Options options;
        options.captureOutput = true;
        const auto run = ChildProcess::run(unzipProgram, {"-v"}, options);
        return methodsOfBuild(run.started() ? run.standardOutput : std::string());
    }();
    return methods;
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
        // Cleared at the first line that isn't blank, so a bracketed line further down is kept.
        // "[a.zip]", then "  bad   file", gives "bad file".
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
    // A match anywhere in the output wins over the exit status, which is reported only when none
    // of the phrases occurs.
    for (const auto words : noRoom) {
        if (output.find(words) != std::string_view::npos)
            return "Not enough disk space to write the archive";
    }
    return "zip exited " + std::to_string(exitStatus);
}

} // namespace veltrip::ZipTool
