#pragma once

#include <optional>
#include <string>
#include <vector>

// GIF files written and read byte by byte, so that a test says exactly which blocks a file holds
// and checks exactly which ones an output kept.
namespace veltrip::testing {

struct GifFrame {
    // An index into the four-colour table: red, blue, green, white.
    int colour = 0;
    // None writes the frame without a graphic control block.
    std::optional<int> delayCentiseconds;
};

// Every frame covers the whole picture. Without `loop` there is no loop block.
std::string makeGif(int width, int height, const std::vector<GifFrame>& frames, std::optional<int> loop);

struct GifFacts {
    int width = 0;
    int height = 0;
    std::optional<int> loop;
    // One per frame: the delay of the control block before it, if any.
    std::vector<std::optional<int>> delays;
};

// None when the blocks cannot be followed.
std::optional<GifFacts> readGif(const std::string& bytes);

} // namespace veltrip::testing
