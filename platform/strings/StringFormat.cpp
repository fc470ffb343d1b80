#include "platform/strings/StringFormat.h"

#include "platform/log/Log.h"
#include "platform/strings/Unicode.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

namespace tarnovel::platform {

namespace {

// Widths and precisions beyond this are refused: no text the program shows
// needs more, and each such conversion would turn a few bytes of a strings
// table into hundreds.
constexpr int kMaxWidth = 256;
// The result stops at this many bytes beyond four times what went in (the
// format and the texts of the arguments), so that a format that repeats an
// argument or a padded conversion cannot ask for gigabytes.
constexpr std::size_t kOutputAllowance = 64 * 1024;
constexpr std::size_t kOutputPerInputByte = 4;
constexpr std::size_t kInputBytesPerNumber = 32;

struct Directive {
  bool left = false, plus = false, space = false, alternate = false, zero = false;
  int width = 0;
  std::optional<int> precision;
  int lengthBits = 32;  // how a negative number wraps in an unsigned conversion
  char conversion = 0;
};

// Reads a decimal number; none, or one beyond the cap, gives nothing.
std::optional<int> readNumber(std::string_view text, std::size_t& i) {
  if (i >= text.size() || !isASCIIDigit(text[i])) return std::nullopt;
  long value = 0;
  while (i < text.size() && isASCIIDigit(text[i])) {
    if (value <= kMaxWidth) value = value * 10 + (text[i] - '0');
    ++i;
  }
  return static_cast<int>(std::min<long>(value, kMaxWidth + 1));
}

// Reads "n$" where it follows; leaves i unchanged otherwise.
std::optional<int> readPosition(std::string_view text, std::size_t& i) {
  std::size_t j = i;
  auto number = readNumber(text, j);
  if (!number || j >= text.size() || text[j] != '$') return std::nullopt;
  i = j + 1;
  return *number;
}

void pad(std::string& out, std::string_view body, int width, bool left, std::size_t bodyWidth) {
  std::size_t fill = width > 0 && static_cast<std::size_t>(width) > bodyWidth ? width - bodyWidth : 0;
  if (!left) out.append(fill, ' ');
  out += body;
  if (left) out.append(fill, ' ');
}

// Writes sign, prefix and digits with the width: zeros go between the
// prefix and the digits, spaces outside.
void padNumber(std::string& out, std::string_view prefix, std::string_view digits, const Directive& directive,
               bool zeroPadding) {
  std::size_t length = prefix.size() + digits.size();
  std::size_t fill = directive.width > 0 && static_cast<std::size_t>(directive.width) > length
                         ? directive.width - length
                         : 0;
  if (directive.left) {
    out += prefix;
    out += digits;
    out.append(fill, ' ');
  } else if (zeroPadding) {
    out += prefix;
    out.append(fill, '0');
    out += digits;
  } else {
    out.append(fill, ' ');
    out += prefix;
    out += digits;
  }
}

std::string toChars(std::uint64_t value, int base) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
  return std::string(buffer, result.ptr);
}

std::string shortest(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void formatInteger(std::string& out, const Directive& directive, bool negative, std::uint64_t magnitude) {
  char c = directive.conversion;
  int base = (c == 'x' || c == 'X') ? 16 : (c == 'o' || c == 'O') ? 8 : 10;
  std::string digits = toChars(magnitude, base);
  if (c == 'X')
    for (char& d : digits) d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  if (directive.precision) {
    if (*directive.precision == 0 && magnitude == 0) digits.clear();
    if (digits.size() < static_cast<std::size_t>(*directive.precision))
      digits.insert(0, *directive.precision - digits.size(), '0');
  }
  std::string prefix;
  bool isSigned = c == 'd' || c == 'i' || c == 'D';
  if (negative)
    prefix = "-";
  else if (isSigned && directive.plus)
    prefix = "+";
  else if (isSigned && directive.space)
    prefix = " ";
  if (directive.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  if (directive.alternate && base == 16 && magnitude != 0) prefix += c == 'X' ? "0X" : "0x";
  padNumber(out, prefix, digits, directive, directive.zero && !directive.left && !directive.precision);
}

void formatFloat(std::string& out, const Directive& directive, double value) {
  char c = directive.conversion;
  bool upper = c == 'F' || c == 'E' || c == 'G';
  std::string prefix = std::signbit(value) ? "-" : directive.plus ? "+" : directive.space ? " " : "";
  double magnitude = std::fabs(value);
  std::string digits;
  if (!std::isfinite(magnitude)) {
    digits = std::isnan(magnitude) ? "nan" : "inf";
  } else {
    auto format = (c == 'f' || c == 'F')   ? std::chars_format::fixed
                  : (c == 'e' || c == 'E') ? std::chars_format::scientific
                                           : std::chars_format::general;
    int precision = directive.precision.value_or(6);
    if (format == std::chars_format::general && directive.alternate) {
      // "%#g" keeps its trailing zeros, so pick the form by hand as printf
      // does: scientific when the exponent is below -4 or not below the
      // precision, with precision significant digits either way.
      precision = std::max(precision, 1);
      std::string probe(static_cast<std::size_t>(precision) + 32, '\0');
      auto end = std::to_chars(probe.data(), probe.data() + probe.size(), magnitude,
                               std::chars_format::scientific, precision - 1)
                     .ptr;
      const char* e = std::find(probe.data(), end, 'e');  // "e+05", "e-07"
      int exponent = 0;
      if (end - e >= 3) std::from_chars(e + 2, end, exponent);
      if (end - e >= 3 && e[1] == '-') exponent = -exponent;
      if (exponent < -4 || exponent >= precision) {
        format = std::chars_format::scientific;
        precision -= 1;
      } else {
        format = std::chars_format::fixed;
        precision -= 1 + exponent;
      }
    }
    // The largest finite double has 309 integer digits.
    digits.resize(static_cast<std::size_t>(precision) + 400);
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude, format, precision);
    digits.resize(static_cast<std::size_t>(result.ptr - digits.data()));
    // "#" always writes the decimal point.
    if (directive.alternate && digits.find('.') == std::string::npos) {
      std::size_t e = digits.find('e');
      digits.insert(e == std::string::npos ? digits.size() : e, ".");
    }
  }
  if (upper)
    for (char& d : digits) d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
  padNumber(out, prefix, digits, directive, directive.zero && !directive.left && std::isfinite(magnitude));
}

void formatText(std::string& out, const Directive& directive, std::string_view text) {
  std::size_t width = 0;
  std::size_t end = 0;
  while (end < text.size() &&
         !(directive.precision && width >= static_cast<std::size_t>(*directive.precision))) {
    decodeUTF8(text, end);
    ++width;
  }
  pad(out, text.substr(0, end), directive.width, directive.left, width);
}

class Formatter {
 public:
  Formatter(std::string_view format, std::span<const FormatArgument> arguments)
      : format_(format), arguments_(arguments), outputLimit_(outputLimit(format, arguments)) {}

  std::string run() {
    std::size_t i = 0;
    while (i < format_.size()) {
      std::size_t percent = format_.find('%', i);
      if (percent == std::string_view::npos) percent = format_.size();
      out_.append(format_.substr(i, percent - i));
      i = percent;
      if (i < format_.size()) i = conversion(i);
      if (out_.size() > outputLimit_) {
        cutOutput();
        break;
      }
    }
    if (!problem_.empty()) {
      // A format from a damaged table may be megabytes long; its start names it.
      constexpr std::size_t kLoggedFormatBytes = 200;
      std::string_view shown = format_.substr(0, kLoggedFormatBytes);
      while (!shown.empty() && shown.size() < format_.size() &&
             (static_cast<unsigned char>(format_[shown.size()]) & 0xC0) == 0x80)
        shown.remove_suffix(1);
      Logger::main().error("*** ERROR: Bad format \"{}{}\" with {} argument(s): {}", shown,
                           shown.size() < format_.size() ? "..." : "", arguments_.size(), problem_);
    }
    return std::move(out_);
  }

 private:
  static std::size_t outputLimit(std::string_view format, std::span<const FormatArgument> arguments) {
    std::size_t input = format.size();
    for (const auto& argument : arguments) {
      const auto* text = std::get_if<std::string>(&argument.value());
      input += text ? text->size() : kInputBytesPerNumber;
    }
    return kOutputAllowance + kOutputPerInputByte * input;
  }

  // Ends the result at the limit, on a character boundary.
  void cutOutput() {
    std::size_t end = outputLimit_;
    while (end > 0 && (static_cast<unsigned char>(out_[end]) & 0xC0) == 0x80) --end;
    out_.resize(end);
    out_.shrink_to_fit();
    problem_ = "a result longer than " + std::to_string(outputLimit_) + " bytes, cut there";
  }

  // Formats the conversion at `start` (a "%"); returns where the text goes on.
  std::size_t conversion(std::size_t start) {
    std::size_t i = start + 1;
    auto fail = [&](std::string_view why) {
      if (i > format_.size()) i = format_.size();
      std::string_view raw = format_.substr(start, i - start);
      out_ += raw;
      if (problem_.empty()) problem_ = std::string(why) + " in \"" + std::string(raw.substr(0, 64)) + "\"";
      return i;
    };
    if (i >= format_.size()) return fail("a lone percent sign at the end");
    if (format_[i] == '%') {
      out_ += '%';
      return i + 1;
    }
    Directive directive;
    std::optional<int> position = readPosition(format_, i);
    for (; i < format_.size(); ++i) {
      char c = format_[i];
      if (c == '-')
        directive.left = true;
      else if (c == '+')
        directive.plus = true;
      else if (c == ' ')
        directive.space = true;
      else if (c == '#')
        directive.alternate = true;
      else if (c == '0')
        directive.zero = true;
      else if (c != '\'')
        break;
    }
    if (i < format_.size() && format_[i] == '*') {
      ++i;
      auto value = integerArgument(readPosition(format_, i));
      if (!value) return fail(lastError_);
      if (*value < 0) directive.left = true;
      if (*value > kMaxWidth || *value < -kMaxWidth) return fail("a width above 256");
      directive.width = static_cast<int>(*value < 0 ? -*value : *value);
    } else if (auto width = readNumber(format_, i)) {
      if (*width > kMaxWidth) return fail("a width above 256");
      directive.width = *width;
    }
    if (i < format_.size() && format_[i] == '.') {
      ++i;
      if (i < format_.size() && format_[i] == '*') {
        ++i;
        auto value = integerArgument(readPosition(format_, i));
        if (!value) return fail(lastError_);
        if (*value > kMaxWidth) return fail("a precision above 256");
        if (*value >= 0) directive.precision = static_cast<int>(*value);
      } else {
        directive.precision = readNumber(format_, i).value_or(0);
        if (*directive.precision > kMaxWidth) return fail("a precision above 256");
      }
    }
    directive.lengthBits = readLength(i);
    if (i >= format_.size()) return fail("an unfinished conversion");
    directive.conversion = format_[i++];
    const FormatArgument::Value* argument = nullptr;
    switch (directive.conversion) {
      case '@':
      case 's':
      case 'S':
      case 'd':
      case 'i':
      case 'D':
      case 'u':
      case 'U':
      case 'x':
      case 'X':
      case 'o':
      case 'O':
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'c':
      case 'C':
        argument = take(position);
        if (!argument) return fail(lastError_);
        break;
      default:
        return fail("an unknown conversion");
    }
    if (!write(directive, *argument)) return fail("an argument of the wrong kind");
    return i;
  }

  int readLength(std::size_t& i) {
    auto at = [&](std::size_t k) { return k < format_.size() ? format_[k] : '\0'; };
    char c = at(i);
    if (c == 'h') {
      if (at(i + 1) == 'h') {
        i += 2;
        return 8;
      }
      ++i;
      return 16;
    }
    if (c == 'l') {
      i += at(i + 1) == 'l' ? 2 : 1;
      return 64;
    }
    if (c == 'q' || c == 'z' || c == 't' || c == 'j' || c == 'L') {
      ++i;
      return 64;
    }
    return 32;
  }

  const FormatArgument::Value* take(std::optional<int> position) {
    std::size_t index;
    if (position) {
      if (*position < 1) {
        lastError_ = "argument position 0";
        return nullptr;
      }
      index = static_cast<std::size_t>(*position - 1);
    } else {
      index = next_++;
    }
    if (index >= arguments_.size()) {
      lastError_ = "too few arguments";
      return nullptr;
    }
    return &arguments_[index].value();
  }

  std::optional<std::int64_t> integerArgument(std::optional<int> position) {
    const auto* argument = take(position);
    if (!argument) return std::nullopt;
    if (auto* s = std::get_if<std::int64_t>(argument)) return *s;
    if (auto* u = std::get_if<std::uint64_t>(argument))
      return static_cast<std::int64_t>(std::min<std::uint64_t>(*u, INT64_MAX));
    lastError_ = "a width or precision argument that is not an integer";
    return std::nullopt;
  }

  bool write(const Directive& directive, const FormatArgument::Value& argument) {
    const auto* text = std::get_if<std::string>(&argument);
    const auto* sint = std::get_if<std::int64_t>(&argument);
    const auto* uint = std::get_if<std::uint64_t>(&argument);
    const auto* real = std::get_if<double>(&argument);
    switch (directive.conversion) {
      case '@':
        formatText(out_, directive,
                   text   ? *text
                   : sint ? std::to_string(*sint)
                   : uint ? std::to_string(*uint)
                          : shortest(*real));
        return true;
      case 's':
      case 'S':
        if (!text) return false;
        formatText(out_, directive, *text);
        return true;
      case 'd':
      case 'i':
      case 'D':
        if (sint)
          formatInteger(out_, directive, *sint < 0,
                        *sint < 0 ? 0 - static_cast<std::uint64_t>(*sint) : *sint);
        else if (uint)
          formatInteger(out_, directive, false, *uint);
        else
          return false;
        return true;
      case 'u':
      case 'U':
      case 'x':
      case 'X':
      case 'o':
      case 'O':
        if (uint) {
          formatInteger(out_, directive, false, *uint);
        } else if (sint) {
          std::uint64_t bits = static_cast<std::uint64_t>(*sint);
          if (*sint < 0 && directive.lengthBits < 64) bits &= (std::uint64_t{1} << directive.lengthBits) - 1;
          formatInteger(out_, directive, false, bits);
        } else {
          return false;
        }
        return true;
      case 'c':
      case 'C': {
        if (!sint && !uint) return false;
        std::string character;
        std::uint64_t code = sint ? static_cast<std::uint64_t>(*sint) : *uint;
        if (code != 0)
          appendUTF8(character, code > 0x10FFFF ? kReplacementCharacter : static_cast<char32_t>(code));
        Directive plain = directive;
        plain.precision.reset();
        formatText(out_, plain, character);
        return true;
      }
      default:  // floating point
        if (text) return false;
        formatFloat(out_, directive,
                    real   ? *real
                    : sint ? static_cast<double>(*sint)
                           : static_cast<double>(*uint));
        return true;
    }
  }

  std::string_view format_;
  std::span<const FormatArgument> arguments_;
  std::size_t outputLimit_;
  std::string out_;
  std::size_t next_ = 0;
  std::string problem_;
  std::string lastError_;
};

}  // namespace

std::string formatString(std::string_view format, std::span<const FormatArgument> arguments) {
  return Formatter(format, arguments).run();
}

std::string formatString(std::string_view format, std::initializer_list<FormatArgument> arguments) {
  return formatString(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

}  // namespace tarnovel::platform
