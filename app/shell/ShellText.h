#pragma once

// The localised text of a key as Qt's text, for the shell's windows.

#include "platform/strings/LocalizedStrings.h"

#include <QtCore/QString>

#include <string_view>

namespace tarnovel {

inline QString localizedText(std::string_view key) {
  return QString::fromStdString(platform::localizedString(key));
}

}  // namespace tarnovel
