/*
 * Converts between "file:" URIs and local paths, byte for byte. localPath checks control
 * characters, scheme, host and path in turn and gives none at the first failure; only the path
 * left over is percent-decoded. fromPath goes the other way and escapes what may not stand bare.
 */
#include "VeltripCore/Foundation/FileURI.h"

#include "VeltripPlatform/AsciiCase.h"
#include "VeltripPlatform/HexDigit.h"

namespace veltrip::FileURI {

namespace {

// Only `text` is folded, so `lowercase` must already be in lower case.
bool equalsIgnoringASCIICase(std::string_view text, std::string_view lowercase) {
    if (text.size() != lowercase.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (AsciiCase::lowered(text[i]) != lowercase[i])
            return false;
    }
    return true;
}

bool holdsControlCharacter(std::string_view text) {
    for (const char c : text) {
        // With a signed char, bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return true;
    }
    return false;
}

std::optional<std::string> percentDecoded(std::string_view encoded) {
    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        // Both digits must be present: "%2" at the end has i + 2 equal to the size and is refused.
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = HexDigit::value(encoded[i + 1]);
        const int low = HexDigit::value(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const char byte = char(high * 16 + low);
        // "%2F" gives 2 * 16 + 15 = 47, a slash, which would split one name into two path
        // components.
        if (byte == '/' || byte == '\0')
            return std::nullopt;
        path += byte;
        i += 2;
    }
    return path;
}

} // namespace

std::optional<std::string> localPath(std::string_view uri) {
    if (holdsControlCharacter(uri))
        return std::nullopt;
    const auto colon = uri.find(':');
    if (colon == std::string_view::npos || !equalsIgnoringASCIICase(uri.substr(0, colon), "file"))
        return std::nullopt;
    std::string_view rest = uri.substr(colon + 1);
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, slash);
        if (!host.empty() && !equalsIgnoringASCIICase(host, "localhost"))
            return std::nullopt;
        // The slash itself stays, as the start of the path: "//localhost/a" leaves "/a", and
        // "///a" has an empty host.
        rest.remove_prefix(slash);
    }
    // Tested before decoding, so an escaped "%3F" is kept as part of a name while a bare "?" is
    // refused.
    if (rest.empty() || rest.front() != '/' || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    auto path = percentDecoded(rest);
    if (!path)
        return std::nullopt;
    // The size test keeps the root: "/a//" becomes "/a", but "/" stays.
    while (path->size() > 1 && path->back() == '/')
        path->pop_back();
    return path;
}

// The path is not checked for being absolute; the caller must see to that.
std::string fromPath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    uri.reserve(uri.size() + path.size() + 16);
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                          (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                          c == '/';
        if (kept) {
            uri += c;
        } else {
            uri += '%';
            // High four bits first: a space, 0x20, becomes "%20".
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return uri;
}

} // namespace veltrip::FileURI
