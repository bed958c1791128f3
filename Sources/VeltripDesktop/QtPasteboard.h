#pragma once

#include "VeltripPlatform/Pasteboard.h"

namespace veltrip {

// The clipboard of the desktop session through QClipboard. Main thread only.
class QtPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override;
    std::optional<std::string> string() const override;
};

} // namespace veltrip
