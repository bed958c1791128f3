#include "Veltrip/Shelf/ShelfModel.h"

namespace veltrip {

ShelfStatePolicy::TransferPlan ShelfModel::prepareTransferHere() {
    return {};
}

void ShelfModel::remove(const std::vector<std::string>&) {}

} // namespace veltrip
