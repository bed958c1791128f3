#include "VeltripDesktop/FileManagerWindowTitle.h"

namespace veltrip::FileManagerWindowTitle {

std::optional<std::string> folder(FileManagerKind kind, std::string_view title) {
    switch (kind) {
    case FileManagerKind::nemo: {
        // The name before the separator is a file name, which holds no "/": the first " - /" is
        // where the path begins, even in a folder named "a - b".
        const auto separator = title.find(" - /");
        if (separator == std::string_view::npos)
            return std::nullopt;
        return std::string(title.substr(separator + 3));
    }
    case FileManagerKind::thunar: {
        // The program's name after the last " - " holds no "/"; the path before it may hold " - ".
        const auto separator = title.rfind(" - ");
        if (separator == std::string_view::npos || !title.starts_with('/') ||
            title.substr(separator + 3).find('/') != std::string_view::npos)
            return std::nullopt;
        return std::string(title.substr(0, separator));
    }
    case FileManagerKind::gnomeFiles:
    case FileManagerKind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace veltrip::FileManagerWindowTitle
