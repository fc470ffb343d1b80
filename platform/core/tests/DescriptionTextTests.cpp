#include "platform/core/DescriptionText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace tarnovel::platform {
namespace description_text_tests {

TEST(DescriptionText, RealsKeepTheirKindAndSpecialValuesAreWords) {
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {-0.5, "-0.5"},
      {1e300, "1e+300"},
      {NAN, "nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& [value, text] : cases) {
    std::string out;
    appendDescriptionReal(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

TEST(DescriptionText, TextIsQuotedWithItsControlCharactersEscaped) {
  std::string out;
  appendDescriptionQuoted(out, std::string("a\"b\\c\n1\t2\x01\x1f\0", 12));
  EXPECT_EQ(out, R"("a\"b\\c\n1\t2\u0001\u001f\u0000")");
  out.clear();
  appendDescriptionQuoted(out, "Gr\u00fc\u00dfe");
  EXPECT_EQ(out, "\"Gr\u00fc\u00dfe\"");
}

TEST(DescriptionText, DataAndListsHaveTheirBrackets) {
  std::string out;
  appendDescriptionData(out, std::vector<std::uint8_t>{0x00, 0xff, 0x1a});
  appendDescriptionData(out, {});
  EXPECT_EQ(out, "<00ff1a><>");

  out.clear();
  const std::map<std::string, int> entries{{"a", 1}, {"b", 2}};
  appendDescriptionList(out, '{', '}', entries, [&](const auto& entry) {
    appendDescriptionQuoted(out, entry.first);
    out += ": " + std::to_string(entry.second);
  });
  appendDescriptionList(out, '[', ']', std::vector<int>{}, [&](int) { out += "x"; });
  EXPECT_EQ(out, R"({"a": 1, "b": 2}[])");
}

}  // namespace description_text_tests
}  // namespace tarnovel::platform
