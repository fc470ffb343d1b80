// ".strings" tables: the parser, and every text it gives used as a format the
// way the program uses localised texts.

#include "fuzz/driver/FuzzTarget.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringFormat.h"

using namespace tarnovel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const StringsFile table = parseStringsFile({reinterpret_cast<const char*>(data), size});
  if (table.damage && table.damage->line == 0) fatal("Damage in a strings table on line 0.");
  const std::string longText(300, 'x');
  const FormatArgument arguments[] = {"Spot 1", std::int64_t{42}, std::int64_t{-7},
                                      2.5,      longText,         std::uint64_t{7}};
  std::size_t formatted = 0;
  for (const auto& [key, text] : table.entries) {
    if (++formatted > 64) break;
    const std::string result = formatString(text, arguments);
    // Within the bound formatString promises.
    if (result.size() > 64 * 1024 + 4 * (text.size() + 2 * 300 + 32 * 4))
      fatal("A formatted text outgrew its bound.");
  }
  return 0;
}
