/*
 * Says whether the user's folders could be listed, `unknown` when no folder decided.
 */
#pragma once

namespace veltrip {

enum class FullDiskAccessStatus { granted, denied, unknown };

} // namespace veltrip
