// The scanner of the engine's small parsers: a program of scans (the input's
// first bytes, up to a NUL) over a text (the rest), checking what every scan
// promises about the scan location.

#include "fuzz/driver/FuzzTarget.h"
#include "platform/log/Assert.h"
#include "platform/strings/Scanner.h"

#include <algorithm>
#include <string>

using namespace tarnovel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), std::min<std::size_t>(size, 32));
  const std::string_view program = input.substr(0, split);
  const std::string text(input.substr(std::min(split + 1, size)));
  Scanner scanner(text);
  for (char step : program) {
    const std::size_t before = scanner.scanLocation();
    bool succeeded = true;
    const std::string literal =
        text.substr(std::min(before, text.size()), 1 + static_cast<unsigned char>(step) % 4);
    switch (static_cast<unsigned char>(step) % 16) {
      case 0:
        succeeded = scanner.scanInt().has_value();
        break;
      case 1:
        succeeded = scanner.scanInteger().has_value();
        break;
      case 2:
        succeeded = scanner.scanDouble().has_value();
        break;
      case 3:
        succeeded = scanner.scanHexInt().has_value();
        break;
      case 4:
        succeeded = scanner.scanHexLongLong().has_value();
        break;
      case 5:
        succeeded = scanner.scanString(literal);
        break;
      case 6:
        succeeded = scanner.scanUpToString(literal).has_value();
        break;
      case 7:
        succeeded = scanner.scanCharacters(CharacterSet::decimalDigits()).has_value();
        break;
      case 8:
        succeeded = scanner.scanUpToCharacters(CharacterSet::characters(literal)).has_value();
        break;
      case 9:
        scanner.setCharactersToBeSkipped(CharacterSet());
        continue;
      case 10:
        scanner.setCharactersToBeSkipped(CharacterSet::characters(literal));
        continue;
      case 11:
        scanner.setDecimalSeparator(",");
        continue;
      case 12:
        scanner.setScanLocation(std::min(before + static_cast<unsigned char>(step) / 16, text.size()));
        continue;
      case 13:
        (void)scanner.isAtEnd();
        continue;
      case 14:
        succeeded = scanner.scanCharacters(CharacterSet::whitespaceAndNewlines()).has_value();
        break;
      default:
        succeeded = scanner.scanUpToCharacters(CharacterSet::newlines()).has_value();
        break;
    }
    const std::size_t after = scanner.scanLocation();
    if (after > text.size()) fatal("The scan location went past the end of the text.");
    if (!succeeded && after != before) fatal("A scan that failed moved the scan location.");
    if (succeeded && after < before) fatal("A scan that succeeded moved the scan location back.");
  }
  return 0;
}
