#include "VeltripCore/Foundation/FileURI.h"

namespace veltrip::FileURI {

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

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> localPath(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (!startsWithNoCase(uri, scheme))
        return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !startsWithNoCase(host, "localhost"))
        return std::nullopt;
    if (!host.empty() && host.size() != std::string_view("localhost").size())
        return std::nullopt;
    const std::string_view encoded = rest.substr(slash);
    if (encoded.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;

    std::string path;
    path.reserve(encoded.size());
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            path += encoded[i];
            continue;
        }
        if (i + 2 >= encoded.size())
            return std::nullopt;
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        const char byte = char(high * 16 + low);
        if (byte == '/' || byte == '\0')
            return std::nullopt;
        path += byte;
        i += 2;
    }
    return path;
}

} // namespace veltrip::FileURI
