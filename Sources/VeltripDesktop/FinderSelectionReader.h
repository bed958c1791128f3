#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// What reading the file manager's selection found: the selected paths (empty when nothing is
// selected), or an error number with its message.
struct FinderSelectionResult {
    std::vector<std::string> paths;
    std::optional<int> errorNumber;
    std::string errorMessage;

    static FinderSelectionResult selection(std::vector<std::string> paths) {
        return {std::move(paths), {}, {}};
    }
    static FinderSelectionResult error(int number, std::string message) {
        return {{}, number, std::move(message)};
    }

    bool operator==(const FinderSelectionResult&) const = default;
};

// Reads the selection of the file manager's front window, and brings that window forward.
class FinderSelectionReader {
public:
    // The file manager took longer than this to hand its selection over.
    static constexpr int timeoutError = -1712;
    static constexpr int timeoutSeconds = 5;

    virtual ~FinderSelectionReader() = default;

    // Calls `completion` once, later, on the main thread.
    virtual void read(std::function<void(FinderSelectionResult)> completion) = 0;
    // Raises the file manager's front window, when it has one.
    virtual void activateFileManager() = 0;
};

} // namespace veltrip
