/*
 * Names an operation by its variant index, so the labels must stay in the order of `Case`.
 */
#include "VeltripCore/Tags/FinderTagsOperation.h"

#include <array>

namespace veltrip::FinderTags {

std::string_view Operation::label() const {
    static constexpr std::array<std::string_view, std::variant_size_v<Case>> labels = {"add", "remove", "set",
                                                                                       "clear"};
    return labels[value.index()];
}

} // namespace veltrip::FinderTags
