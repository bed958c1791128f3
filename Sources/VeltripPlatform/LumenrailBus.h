#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veltrip {

// The messages between the app and Lumenrail, the maker's menu-bar app that may draw the app's
// status icon at a place of its own. Deliveries arrive on the main thread.
class LumenrailBus {
public:
    // Bundle identifier → [x, y, width, height], y measured down from the top of the primary screen.
    // An announcement in any other form arrives as an empty one.
    using Announcement = std::map<std::string, std::vector<double>>;

    virtual ~LumenrailBus() = default;

    // Lumenrail says where it draws each app's icon.
    virtual void observeAnnouncements(std::function<void(const Announcement&)> handler) = 0;
    // A program of Lumenrail's, with this identifier, has ended.
    virtual void observeTerminations(std::function<void(const std::string& identifier)> handler) = 0;
    // Asks Lumenrail to announce its positions again.
    virtual void requestAnnouncements() = 0;
    // The process of a running program whose identifier begins with `prefix`, when there is one.
    virtual std::optional<std::int32_t> runningProcess(const std::string& prefix) = 0;
};

} // namespace veltrip
