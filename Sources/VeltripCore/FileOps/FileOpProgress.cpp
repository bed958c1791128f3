/*
 * Turns a progress report into one fraction; a byte total of zero, as with nothing but empty
 * files, falls back to the item count, and 0 of 0 items gives 0.
 */
#include "VeltripCore/FileOps/FileOpProgress.h"

#include <cmath>

namespace veltrip::FileOpExecutor {

double Progress::fractionDone() const {
    double quotient = 0;
    if (totalBytes && *totalBytes > 0 && completedBytes)
        quotient = double(*completedBytes) / double(*totalBytes);
    else if (totalItems > 0)
        quotient = double(completedItems) / double(totalItems);
    if (std::isnan(quotient) || quotient < 0)
        return 0;
    return quotient > 1 ? 1 : quotient;
}

} // namespace veltrip::FileOpExecutor
