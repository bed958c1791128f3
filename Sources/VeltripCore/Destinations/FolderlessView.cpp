/*
 * Builds the sentence that tells users why the front window gives no folder, chosen by kind; only
 * twoFolders reads the folder list.
 */
#include "VeltripCore/Destinations/FolderlessView.h"

#include "VeltripCore/References/ReferenceFormat.h"

namespace veltrip {

std::string FolderlessView::sentence(const FileManagerName& fileManager) const {
    const std::string window = "The front " + fileManager.beforeNoun() + " window";
    switch (kind) {
    case Kind::trash:
        return window + " shows the Trash, not a folder.";
    case Kind::searchResults:
        return window + " shows search results, not a folder.";
    case Kind::twoFolders: {
        std::string names;
        for (std::size_t index = 0; index < folders.size(); ++index) {
            // The last name is joined with "and", earlier ones with commas: two folders read “A”
            // and “B”, three would read “A”, “B” and “C”.
            if (index > 0)
                names += index + 1 == folders.size() ? " and " : ", ";
            names += "\u201c" + ReferenceFormat::name(folders[index]) + "\u201d";
        }
        return window + "\u2019s title fits two folders, " + names +
               ", so Veltrip can\u2019t tell which one it shows.";
    }
    }
    return window + " shows no folder.";
}

} // namespace veltrip
