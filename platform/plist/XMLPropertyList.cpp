// Reading XML property lists: <plist> around one value of <dict>, <array>,
// <string>, <integer>, <real>, <true/>, <false/>, <date> or <data>; comments,
// processing instructions and the document type are passed over. A keyed
// archive's reference is written as a dictionary of one "CF$UID" integer.

#include "platform/core/Base64.h"
#include "platform/core/UTF8.h"
#include "platform/plist/PropertyListFormats.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tarnovel::platform::plist::detail {

namespace {

[[noreturn]] void fail(std::string_view reason) {
  throw Failure{PropertyListError::corrupt,
                "The data is not a valid XML property list: " + std::string(reason) + "."};
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

Node parseInteger(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  std::uint64_t magnitude = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || end != text.data() + text.size()) fail("an integer is malformed");
  if (error == std::errc::result_out_of_range) fail("an integer does not fit in 64 bits");
  if (!negative) return Node(magnitude);
  if (magnitude > std::uint64_t{1} << 63) fail("an integer does not fit in 64 bits");
  return Node(magnitude == 0 ? std::int64_t{0} : static_cast<std::int64_t>(0 - magnitude));
}

Node parseReal(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  std::string_view unsignedText = text;
  if (!unsignedText.empty() && (unsignedText.front() == '-' || unsignedText.front() == '+')) {
    negative = unsignedText.front() == '-';
    unsignedText.remove_prefix(1);
  }
  if (equalsIgnoringCase(unsignedText, "nan")) return Node(std::numeric_limits<double>::quiet_NaN());
  if (equalsIgnoringCase(unsignedText, "inf") || equalsIgnoringCase(unsignedText, "infinity"))
    return Node(negative ? -HUGE_VAL : HUGE_VAL);
  // from_chars takes no leading plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size() || error == std::errc::invalid_argument)
    fail("a real is malformed");
  if (error == std::errc::result_out_of_range) fail("a real is out of range");
  return Node(value);
}

// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t yearOfEra = year - era * 400;
  std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// "2001-01-01T00:00:00Z", optionally with fractional seconds.
Node parseDate(std::string_view text) {
  text = trimmed(text);
  auto number = [&](std::size_t at, std::size_t digits) -> int {
    if (at + digits > text.size()) fail("a date is malformed");
    int value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
      if (text[i] < '0' || text[i] > '9') fail("a date is malformed");
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  auto expect = [&](std::size_t at, char c) {
    if (at >= text.size() || text[at] != c) fail("a date is malformed");
  };
  int year = number(0, 4);
  expect(4, '-');
  int month = number(5, 2);
  expect(7, '-');
  int day = number(8, 2);
  expect(10, 'T');
  int hour = number(11, 2);
  expect(13, ':');
  int minute = number(14, 2);
  expect(16, ':');
  int second = number(17, 2);
  double fraction = 0;
  std::size_t at = 19;
  if (at < text.size() && text[at] == '.') {
    std::size_t start = at;
    ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at == start + 1) fail("a date is malformed");
    std::from_chars(text.data() + start, text.data() + at, fraction);
  }
  expect(at, 'Z');
  if (at + 1 != text.size()) fail("a date is malformed");
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1] + (month == 2 && leap) ||
      hour > 23 || minute > 59 || second > 60)
    fail("a date is out of range");
  double unixSeconds =
      static_cast<double>(daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second);
  return Node(Date::fromUnixTime(unixSeconds + fraction));
}

class XMLReader {
 public:
  XMLReader(std::string_view text, const ReadOptions& options) : text_(text), options_(options) {}

  Node read() {
    if (!isValidUTF8(text_)) fail("it is not UTF-8 text");
    if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
    skipMisc();
    Tag plist = readTag();
    if (plist.closing || plist.name != "plist") fail("the <plist> element is missing");
    if (plist.selfClosing) fail("the <plist> element is empty");
    skipMisc();
    Node value = parseValue(readTag(), 1);
    skipMisc();
    Tag end = readTag();
    if (!end.closing || end.name != "plist") fail("the <plist> element holds more than one value");
    skipMisc();
    if (at_ != text_.size()) fail("there is text after the property list");
    return value;
  }

 private:
  struct Tag {
    std::string_view name;
    bool closing = false;
    bool selfClosing = false;
  };

  bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

  void skipPast(std::string_view terminator) {
    auto found = text_.find(terminator, at_);
    if (found == std::string_view::npos) fail("a comment or declaration is not closed");
    at_ = found + terminator.size();
  }

  void skipSpace() {
    while (at_ < text_.size() && isSpace(text_[at_])) ++at_;
  }

  // Whitespace, comments, processing instructions and the document type.
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (startsWith("<!--")) {
        skipPast("-->");
      } else if (startsWith("<?")) {
        skipPast("?>");
      } else if (startsWith("<!DOCTYPE")) {
        int brackets = 0;
        for (++at_; at_ < text_.size(); ++at_) {
          char c = text_[at_];
          if (c == '[') ++brackets;
          if (c == ']') --brackets;
          if (c == '>' && brackets <= 0) break;
        }
        if (at_ >= text_.size()) fail("the document type is not closed");
        ++at_;
      } else {
        return;
      }
    }
  }

  Tag readTag() {
    if (at_ >= text_.size() || text_[at_] != '<') fail("an element was expected");
    ++at_;
    Tag tag;
    if (at_ < text_.size() && text_[at_] == '/') {
      tag.closing = true;
      ++at_;
    }
    std::size_t start = at_;
    while (at_ < text_.size() && !isSpace(text_[at_]) && text_[at_] != '>' && text_[at_] != '/') ++at_;
    tag.name = text_.substr(start, at_ - start);
    if (tag.name.empty()) fail("an element has no name");
    // Attributes are passed over; quoted values may hold '>' and '/'.
    char quote = 0;
    for (; at_ < text_.size(); ++at_) {
      char c = text_[at_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        tag.selfClosing = text_[at_ - 1] == '/' && !tag.closing;
        ++at_;
        return tag;
      }
    }
    fail("an element is not closed");
  }

  void appendEntity(std::string& out) {
    auto end = text_.find(';', at_);
    if (end == std::string_view::npos || end - at_ > 12) fail("an entity is malformed");
    std::string_view entity = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    if (entity == "lt") return out.push_back('<');
    if (entity == "gt") return out.push_back('>');
    if (entity == "amp") return out.push_back('&');
    if (entity == "quot") return out.push_back('"');
    if (entity == "apos") return out.push_back('\'');
    if (entity.size() >= 2 && entity[0] == '#') {
      int base = 10;
      entity.remove_prefix(1);
      if (entity[0] == 'x' || entity[0] == 'X') {
        base = 16;
        entity.remove_prefix(1);
      }
      std::uint32_t scalar = 0;
      auto [ptr, error] = std::from_chars(entity.data(), entity.data() + entity.size(), scalar, base);
      if (!entity.empty() && error == std::errc() && ptr == entity.data() + entity.size() && scalar != 0 &&
          appendUTF8(out, scalar))
        return;
    }
    fail("an entity is malformed");
  }

  // The text content up to the closing tag of `name`.
  std::string readText(std::string_view name) {
    std::string out;
    for (;;) {
      auto stop = text_.find_first_of("<&", at_);
      if (stop == std::string_view::npos) fail("an element is not closed");
      out.append(text_.substr(at_, stop - at_));
      at_ = stop;
      if (text_[at_] == '&') {
        appendEntity(out);
      } else if (startsWith("<![CDATA[")) {
        auto end = text_.find("]]>", at_);
        if (end == std::string_view::npos) fail("a character data section is not closed");
        out.append(text_.substr(at_ + 9, end - at_ - 9));
        at_ = end + 3;
      } else if (startsWith("<!--")) {
        skipPast("-->");
      } else {
        Tag tag = readTag();
        if (!tag.closing || tag.name != name) fail("an element holds an unexpected element");
        return out;
      }
    }
  }

  // `level` counts the containers down to this value, itself included if it is one.
  Node parseValue(const Tag& tag, std::size_t level) {
    if (tag.closing) fail("a value was expected");
    std::string_view name = tag.name;
    if (name == "dict" || name == "array") {
      if (level > options_.maxDepth) fail("it is nested too deeply");
      return name == "dict" ? parseDictionary(tag, level) : parseArray(tag, level);
    }
    std::string text = tag.selfClosing ? std::string() : readText(name);
    if (name == "string") return Node(std::move(text));
    if (name == "integer") return parseInteger(text);
    if (name == "real") return parseReal(text);
    if (name == "true" || name == "false") {
      if (!trimmed(text).empty()) fail("a boolean holds text");
      return Node(name == "true");
    }
    if (name == "date") return parseDate(text);
    if (name == "data") {
      auto data = base64Decode(text);
      if (!data) fail("data is not valid Base64");
      return Node(std::move(*data));
    }
    fail("it holds an unknown element");
  }

  Node parseDictionary(const Tag& tag, std::size_t level) {
    Dict entries;
    if (tag.selfClosing) return Node(std::move(entries));
    for (;;) {
      skipMisc();
      Tag keyTag = readTag();
      if (keyTag.closing) {
        if (keyTag.name != "dict") fail("a dictionary is not closed");
        break;
      }
      if (keyTag.name != "key") fail("a dictionary entry does not start with a key");
      std::string key = keyTag.selfClosing ? std::string() : readText("key");
      skipMisc();
      Node value = parseValue(readTag(), level + 1);
      entries.emplace_back(std::move(key), std::move(value));
    }
    finishDictionary(entries, options_.sortKeys);
    if (options_.uids && entries.size() == 1 && entries[0].first == "CF$UID") {
      const Node& number = entries[0].second;
      if (const std::int64_t* small = number.get<std::int64_t>(); small && *small >= 0)
        return Node(Uid{static_cast<std::uint64_t>(*small)});
      if (const std::uint64_t* large = number.get<std::uint64_t>()) return Node(Uid{*large});
    }
    return Node(std::move(entries));
  }

  Node parseArray(const Tag& tag, std::size_t level) {
    Array array;
    if (tag.selfClosing) return Node(std::move(array));
    for (;;) {
      skipMisc();
      Tag element = readTag();
      if (element.closing) {
        if (element.name != "array") fail("an array is not closed");
        return Node(std::move(array));
      }
      array.push_back(parseValue(element, level + 1));
    }
  }

  std::string_view text_;
  const ReadOptions& options_;
  std::size_t at_ = 0;
};

}  // namespace

Node readXMLData(std::string_view text, const ReadOptions& options) {
  return XMLReader(text, options).read();
}

}  // namespace tarnovel::platform::plist::detail
