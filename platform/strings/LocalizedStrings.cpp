#include "platform/strings/LocalizedStrings.h"

#include "platform/files/Files.h"
#include "platform/log/Log.h"
#include "platform/strings/Unicode.h"

#include <memory>
#include <mutex>

namespace tarnovel::platform {

namespace {

// Strings tables are small; anything this big is not one.
constexpr std::uintmax_t kMaxTableBytes = 16u << 20;

bool isUnquotedCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == ':' || c == '/' || c == '$' || c == '+' || c == '-';
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class StringsParser {
 public:
  explicit StringsParser(std::string_view text) : text_(text) {
    if (text_.starts_with("\xEF\xBB\xBF")) position_ = 3;
  }

  StringsFile parse() {
    StringsFile file;
    try {
      while (skipSpaceAndComments()) {
        std::string key = readString("a key");
        std::string value;
        if (!skipSpaceAndComments()) throw Damage("the entry of \"" + key + "\" is unfinished");
        if (text_[position_] == '=') {
          ++position_;
          if (!skipSpaceAndComments()) throw Damage("the entry of \"" + key + "\" has no text");
          value = readString("a text");
          if (!skipSpaceAndComments()) throw Damage("a \";\" is missing after the entry of \"" + key + "\"");
        } else {
          value = key;
        }
        if (text_[position_] != ';') throw Damage("a \";\" is missing after the entry of \"" + key + "\"");
        ++position_;
        file.entries.insert_or_assign(std::move(key), std::move(value));
      }
    } catch (const Damage& damage) {
      file.damage = StringsFile::Damage{line_, damage.reason};
    }
    return file;
  }

 private:
  struct Damage {
    explicit Damage(std::string why) : reason(std::move(why)) {}
    std::string reason;
  };

  char at(std::size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  void advance() {
    if (text_[position_] == '\n') ++line_;
    ++position_;
  }

  // Moves past white space and comments; false at the end of the text.
  bool skipSpaceAndComments() {
    while (position_ < text_.size()) {
      char c = text_[position_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
        advance();
      } else if (c == '/' && at(position_ + 1) == '*') {
        std::size_t startLine = line_;
        position_ += 2;
        while (position_ < text_.size() && !(text_[position_] == '*' && at(position_ + 1) == '/')) advance();
        if (position_ >= text_.size()) {
          line_ = startLine;
          throw Damage("a comment is not closed");
        }
        position_ += 2;
      } else if (c == '/' && at(position_ + 1) == '/') {
        while (position_ < text_.size() && text_[position_] != '\n') ++position_;
      } else {
        return true;
      }
    }
    return false;
  }

  std::string readString(const char* what) {
    char c = text_[position_];
    if (c == '"') return readQuoted();
    std::size_t start = position_;
    while (position_ < text_.size() && isUnquotedCharacter(text_[position_])) ++position_;
    if (position_ == start)
      throw Damage(std::string("expected ") + what + ", found \"" + std::string(1, c) + "\"");
    return std::string(text_.substr(start, position_ - start));
  }

  std::string readQuoted() {
    std::size_t startLine = line_;
    ++position_;
    std::string out;
    char32_t pendingHighSurrogate = 0;
    auto flushSurrogate = [&] {
      if (pendingHighSurrogate) appendUTF8(out, kReplacementCharacter);
      pendingHighSurrogate = 0;
    };
    while (true) {
      if (position_ >= text_.size()) {
        line_ = startLine;
        throw Damage("a quoted string is not closed");
      }
      char c = text_[position_];
      if (c == '"') {
        ++position_;
        flushSurrogate();
        return out;
      }
      if (c != '\\') {
        flushSurrogate();
        out += c;
        advance();
        continue;
      }
      ++position_;
      if (position_ >= text_.size()) continue;  // reported as unclosed above
      char e = text_[position_];
      if (e == 'U' || e == 'u') {
        char32_t code = 0;
        for (int k = 1; k <= 4; ++k) {
          int digit = hexValue(at(position_ + k));
          if (digit < 0) throw Damage("\\U needs four hexadecimal digits");
          code = code * 16 + static_cast<char32_t>(digit);
        }
        position_ += 5;
        if (code >= 0xDC00 && code <= 0xDFFF && pendingHighSurrogate) {
          appendUTF8(out, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (code - 0xDC00));
          pendingHighSurrogate = 0;
        } else {
          flushSurrogate();
          if (code >= 0xD800 && code <= 0xDBFF)
            pendingHighSurrogate = code;
          else
            appendUTF8(out, code);  // a lone low surrogate becomes U+FFFD there
        }
        continue;
      }
      flushSurrogate();
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'a':
          out += '\a';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'v':
          out += '\v';
          break;
        default:
          out += e;
          break;  // \" \\ \' and anything else: the character itself
      }
      advance();
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t line_ = 1;
};

using Entries = std::map<std::string, std::string, std::less<>>;

std::shared_ptr<const Entries> loadTable(const std::filesystem::path& path, std::string_view table) {
  auto data = readFile(path, kMaxTableBytes);
  if (!data) {
    Logger::main().error("*** ERROR: Cannot read the strings table \"{}\": {}", table,
                         data.error().localizedDescription);
    return std::make_shared<const Entries>();
  }
  StringsFile file =
      parseStringsFile(std::string_view(reinterpret_cast<const char*>(data->data()), data->size()));
  if (file.damage)
    Logger::main().error(
        "*** ERROR: The strings table \"{}\" ({}) is damaged at line {}: {}; the {} entries before it are "
        "used.",
        table, path.string(), file.damage->line, file.damage->reason, file.entries.size());
  return std::make_shared<const Entries>(std::move(file.entries));
}

// The tables read so far, by file path, so that a test pointing
// TARNOVEL_RESOURCES at a folder of its own gets that folder's tables.
std::shared_ptr<const Entries> tableNamed(std::string_view table) {
  static std::mutex mutex;
  static auto* tables = new std::map<std::string, std::shared_ptr<const Entries>, std::less<>>;
  std::filesystem::path path = resourcesDirectory() / "en.lproj" / (std::string(table) + ".strings");
  std::lock_guard lock(mutex);
  auto it = tables->find(path.native());
  if (it == tables->end()) it = tables->emplace(path.native(), loadTable(path, table)).first;
  return it->second;
}

}  // namespace

StringsFile parseStringsFile(std::string_view text) {
  return StringsParser(text).parse();
}

std::optional<std::string> localizedStringIfPresent(std::string_view key, std::string_view table) {
  auto entries = tableNamed(table);
  auto it = entries->find(key);
  if (it == entries->end()) return std::nullopt;
  return it->second;
}

std::string localizedString(std::string_view key, std::string_view table) {
  auto text = localizedStringIfPresent(key, table);
  return text ? std::move(*text) : std::string(key);
}

bool hasLocalizedString(std::string_view key, std::string_view table) {
  return tableNamed(table)->contains(key);
}

}  // namespace tarnovel::platform
