#pragma once

// The width of views shown inside alerts (accessory views), by language:
// German texts run longest, then Italian, then English.
//
//   accessory->setFixedWidth(defaultSystemAlertWidthForCurrentLocalization());

#include <string_view>

namespace tarnovel {

// 297 for "de", 292 for "it", 260 for any other language code.
double alertWidthForLanguage(std::string_view languageCode);
// The width for the language, among English, German and Italian, that the
// user prefers (the desktop's interface languages in order; English when
// none of the three is among them).
double defaultSystemAlertWidthForCurrentLocalization();

}  // namespace tarnovel
