/*
 * Turns a file URL into a local path by peeling it from the left: scheme, query and fragment,
 * host, then the escapes of what remains. Each stage gives up with no value as soon as the text
 * does not fit. Decoding comes last, so an escaped character cannot pass for one of the URL's own
 * delimiters.
 */
#include "VeltripCore/Shelf/FileURL.h"

#include "VeltripCore/References/ReferenceFormat.h"

#include <cctype>

namespace veltrip::FileURL {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must exist: "a%4" has size 3 and its '%' at 1, so 1 + 2 reaches the size
        // and the text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        // "%00" is refused too, since a zero byte would end the path early in C file calls.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> path(std::string_view url) {
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return std::nullopt;
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringASCIICase(url.substr(0, colon), "file"))
        return std::nullopt;
    std::string_view rest = url.substr(colon + 1);
    // Cut before decoding, so "%3F" and "%23" stay part of a file name while a bare '?' or '#'
    // ends the path.
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringASCIICase(host, "localhost"))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    auto decoded = percentDecoded(rest);
    if (!decoded)
        return std::nullopt;
    return ReferenceFormat::stripTrailingSlashes(*decoded);
}

} // namespace veltrip::FileURL
