#pragma once

#include <QString>

#include <string_view>

namespace veltrip {

// The core's text (UTF-8 in std::string or std::string_view) as Qt's.
inline QString qtText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace veltrip
