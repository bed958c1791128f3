/*
 * Polls the file manager's selection until it equals an expected list or the time runs out. It
 * first waits for a front window, then starts one read after another, pumping the event loop until
 * each answers.
 */
#include "SelectionReads.h"

#include "EventCeiling.h"
#include "EventPump.h"

#include "VeltripDesktop/X11FinderSelectionReader.h"

#include <chrono>
#include <optional>

namespace veltrip::testing {

bool readsSelection(const std::vector<std::string>& expected, const std::function<void()>& beforeEachRead,
                    const std::function<void()>& eachTurn) {
    if (!pumpUntil([] { return X11FinderSelectionReader::fileManagerFrontWindow().has_value(); },
                   eventCeilingMilliseconds, eachTurn))
        return false;
    // Created once and kept for all reads, since the reader is built on these hotkeys.
    auto hotkeys = GlobalHotkeys::forApplication();
    auto reader = X11FinderSelectionReader::forApplication(*hotkeys);
    // An empty answer comes at once, so the reads are bounded by time, not by their number.
    const auto deadline = std::chrono::steady_clock::now() + eventCeiling;
    while (std::chrono::steady_clock::now() < deadline) {
        if (beforeEachRead)
            beforeEachRead();
        std::optional<FinderSelectionResult> result;
        reader->read([&](FinderSelectionResult answer) { result = std::move(answer); });
        pumpUntil([&] { return result.has_value(); }, eventCeilingMilliseconds, eachTurn);
        // The lists must agree in order as well as in content.
        if (result && result->paths == expected)
            return true;
    }
    return false;
}

} // namespace veltrip::testing
