#pragma once

// Copy options: model objects are copied with a dictionary of options that
// travels unchanged through the whole copied structure. The tree nodes read
// the two keys below; other classes read further keys of their own
// ("ZQKeepActiveFlags", "ZQCuePresetNodesMap", ...).

#include "platform/notify/PropertyValue.h"

#include <map>
#include <memory>
#include <string_view>

namespace tarnovel {

class ZQPresetListNode;
class ZQTreeNode;

using CopyOptions = platform::UserInfo;

// Boolean: copies keep the UUIDs of their originals.
inline constexpr std::string_view kCopyOptionKeepUUIDs = "ZQKeepUUIDs";
// Any value: the copies are made for one-off use (archiving, say) and get no
// undo support for the properties of their children.
inline constexpr std::string_view kCopyOptionThrowawayObjects = "ZQThrowawayObjects";

// Under "ZQCuePresetNodesMap": each node of a preset tree with its copy, for
// the cues copied along with it to take their contents from.
inline constexpr std::string_view kCopyOptionCuePresetNodesMap = "ZQCuePresetNodesMap";
using CuePresetNodesMap = std::map<const ZQTreeNode*, std::shared_ptr<ZQPresetListNode>>;

inline bool copyOptionIsTrue(const CopyOptions& options, std::string_view key) {
  return platform::userInfoValue<bool>(options, key).value_or(false);
}
inline bool copyOptionIsPresent(const CopyOptions& options, std::string_view key) {
  return options.find(key) != options.end();
}

}  // namespace tarnovel
