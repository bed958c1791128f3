#pragma once

#include "VeltripPlatform/Pasteboard.h"

namespace veltrip {

// The clipboard of the desktop session through QClipboard. Main thread only. Qt offers an image as
// image/png and its other image formats, converting when another application asks.
class QtPasteboard final : public Pasteboard {
public:
    void setString(const std::string& text) override;
    std::optional<std::string> string() const override;
    bool setImage(const Image& image) override;
};

} // namespace veltrip
