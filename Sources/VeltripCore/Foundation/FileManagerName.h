#pragma once

#include <string>

namespace veltrip {

// How what users read names the file manager: by its own name ("GNOME Files") when the app knows
// which program owns the desktop's file-manager service, as the file manager otherwise. Each form
// fits one place in a text, so the grammar around it holds either way.
struct FileManagerName {
    // Empty when no file manager is known.
    std::string name;

    bool isKnown() const { return !name.empty(); }
    // Inside a sentence: "Select items in GNOME Files first." / "… in the file manager first."
    std::string inSentence() const;
    // At the start of a sentence: "GNOME Files …" / "The file manager …"
    std::string atSentenceStart() const;
    // Inside a title: "Show in GNOME Files" / "Show in the File Manager"
    std::string inTitle() const;
    // Before a noun inside a sentence: "a GNOME Files window" / "a file manager window"
    std::string beforeNoun() const;
    // Before a noun inside a title: "Add Current GNOME Files Folder" / "Add Current File Manager Folder"
    std::string beforeNounInTitle() const;

    bool operator==(const FileManagerName&) const = default;
};

} // namespace veltrip
