/*
 * Doubles each "&", so "Tom & Jerry" goes to Qt as "Tom && Jerry".
 */
#include "VeltripDesktop/ControlTitle.h"

namespace veltrip::ControlTitle {

QString literal(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace veltrip::ControlTitle
