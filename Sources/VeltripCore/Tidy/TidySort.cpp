/*
 * Assigns each item a category and builds the plan from the results. The rules in category run in
 * a fixed order: items that stay put, then images with their screenshot check, then the other
 * extension tables, and last the catch-all. The plan function calls it once for each source,
 * collects paths per category, and turns the lists into sorted buckets. The tables are the only
 * state that outlives a call.
 */
#include "VeltripCore/Tidy/TidySort.h"

#include "VeltripCore/Foundation/Text.h"
#include "VeltripCore/References/ReferenceFormat.h"

#include <array>
#include <map>
#include <string_view>
#include <unordered_set>

namespace veltrip::TidySort {

namespace {

using Table = std::unordered_set<std::string_view>;

// Built on first use (safely, also from several threads at once) and never changed.
const Table& imageTable() {
    // Entries must be lower case and without a dot, because category looks them up with a
    // lower-cased extension; "JPG" in here would not match.
    static const Table table{"png",  "jpg", "jpeg", "gif",  "heic", "heif", "tiff", "tif", "bmp",
                             "webp", "svg", "ico",  "icns", "raw",  "cr2",  "nef",  "dng"};
    return table;
}

// Searched from first to last, so an extension entered in two tables would go to the earlier one.
const std::array<std::pair<Category, Table>, 5>& otherTables() {
    static const std::array<std::pair<Category, Table>, 5> tables{{
        {Category::documents,
         {"pdf", "doc",  "docx", "txt", "rtf", "rtfd",     "pages", "key", "numbers", "xls", "xlsx",
          "ppt", "pptx", "csv",  "tsv", "md",  "markdown", "epub",  "odt", "ods",     "odp"}},
        {Category::archives, {"zip", "tar", "gz", "tgz", "bz2", "xz", "7z", "rar", "dmg", "pkg", "iso"}},
        {Category::audio, {"mp3", "m4a", "aac", "wav", "aiff", "aif", "flac", "ogg", "opus", "wma"}},
        {Category::video, {"mp4", "mov", "m4v", "avi", "mkv", "webm", "wmv", "flv", "mpg", "mpeg"}},
        {Category::code, {"swift", "py", "js",  "ts",   "jsx", "tsx",  "java", "kt",  "c",    "cc",
                          "cpp",   "h",  "hpp", "m",    "mm",  "rb",   "go",   "rs",  "sh",   "bash",
                          "zsh",   "pl", "php", "html", "css", "json", "xml",  "yml", "yaml", "sql"}},
    }};
    return tables;
}

// The text after the last ".", empty when there is none.
std::string_view extensionOf(std::string_view name) {
    // "archive.tar.gz" gives "gz". "README" and "notes." both give an empty text, which is in no
    // table, so such files become other.
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr cuts at the end of the text, so a text shorter than the prefix simply compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::optional<Category> category(const SmartSelect::Source& source) {
    if (!source.exists || source.isDirectory)
        return std::nullopt;
    const std::string name = ReferenceFormat::name(source.path);
    // This comes before the extension check, so ".png" stays put as a hidden name and does not
    // count as an image.
    if (name.empty() || name.front() == '.')
        return std::nullopt;
    const std::string ext = Text::lowercased(extensionOf(name));
    // The screenshot check sits inside the image branch: "Screenshot 1.png" is a screenshot, but
    // "Screenshot 1.pdf" is a document.
    if (imageTable().count(ext) != 0) {
        const std::string lowered = Text::lowercased(name);
        return startsWith(lowered, "screenshot") || startsWith(lowered, "screen shot") ? Category::screenshots
                                                                                       : Category::images;
    }
    for (const auto& [category, table] : otherTables()) {
        if (table.count(ext) != 0)
            return category;
    }
    return Category::other;
}

Plan plan(const std::vector<SmartSelect::Source>& sources) {
    // The lists hold views of the source paths, not copies; the paths become strings of their own
    // when a bucket is filled below.
    std::map<Category, std::vector<std::string_view>> lists;
    Plan plan;
    // Each source either joins one list or raises the skipped count. "b.PNG", "a.png" and a folder
    // give two paths under images and a skippedCount of 1.
    for (const auto& source : sources) {
        if (const auto found = category(source))
            lists[*found].push_back(source.path);
        else
            ++plan.skippedCount;
    }
    // Walking allCategories, not the map, ties the bucket order to that array. Categories without
    // files add no bucket, so a plan with nothing to move is empty.
    for (const auto category : allCategories) {
        const auto list = lists.find(category);
        if (list == lists.end())
            continue;
        std::vector<std::string> sorted;
        sorted.reserve(list->second.size());
        // finderOrder gives positions in the list, not paths, so each one is looked up there.
        for (const auto index : Text::finderOrder(list->second))
            sorted.emplace_back(list->second[index]);
        plan.movableCount += sorted.size();
        plan.buckets.emplace_back(category, std::move(sorted));
    }
    return plan;
}

} // namespace veltrip::TidySort
