#include "platform/archive/PlistTree.h"

#include "platform/archive/ArchiveError.h"

#include <plist/plist.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace tarnovel::platform::plist {

const Node* Node::find(std::string_view key) const {
  const Dict* dict = get<Dict>();
  if (!dict) return nullptr;
  auto it = std::lower_bound(dict->begin(), dict->end(), key,
                             [](const auto& entry, std::string_view k) { return entry.first < k; });
  return it != dict->end() && it->first == key ? &it->second : nullptr;
}

bool isValidUTF8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    unsigned char c = bytes[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint32_t codePoint;
    if ((c & 0xE0) == 0xC0) {
      length = 2;
      codePoint = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3;
      codePoint = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4;
      codePoint = c & 0x07;
    } else {
      return false;
    }
    if (size - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

namespace {

Error corrupt(std::string description) {
  return makeArchiveError(KeyedArchiveError::corruptArchive, std::move(description));
}

std::uint64_t readBigEndian(const std::uint8_t* bytes, unsigned count) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < count; ++i) value = (value << 8) | bytes[i];
  return value;
}

// --- Binary property lists: checked before libplist reads them.
//
// libplist follows references recursively and makes a separate copy of a
// container for every reference to it. So before it runs, the object table
// is walked once: every object must lie inside the file, references must be
// in range and free of cycles, containers must nest at most kMaxPlistDepth
// deep, dictionary keys must be texts, and the tree that libplist will make
// (shared containers counted once per reference) must not be larger than a
// file of this size can hold without sharing containers.

class BinaryCheck {
 public:
  explicit BinaryCheck(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::string> run() {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (bytes_.size() < kHeader + kTrailer + 1) return "truncated binary property list";
    if (std::memcmp(bytes_.data(), "bplist00", kHeader) != 0) return "unsupported binary property list version";
    const std::uint8_t* trailer = bytes_.data() + bytes_.size() - kTrailer;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objectCount_ = readBigEndian(trailer + 8, 8);
    std::uint64_t root = readBigEndian(trailer + 16, 8);
    tableOffset_ = readBigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = bytes_.size() - kTrailer;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8) return "damaged trailer";
    if (tableOffset_ < kHeader || tableOffset_ > tableEnd) return "offset table out of range";
    if (objectCount_ == 0 || objectCount_ > (tableEnd - tableOffset_) / offsetSize_) return "object count out of range";
    if (root >= objectCount_) return "root object out of range";
    return walk(root);
  }

 private:
  struct Object {
    std::uint8_t type = 0;       // high nibble of the marker
    std::uint64_t refsStart = 0;  // containers: where the references start
    std::uint64_t refCount = 0;   // dictionaries: keys and values
    std::uint64_t textStart = 0;  // texts: where the characters start
    std::uint64_t textCount = 0;  // texts: number of characters
  };

  // libplist stops the program on a key with a NUL character in it.
  bool keyHoldsNul(const Object& key) const {
    const std::uint8_t* text = bytes_.data() + key.textStart;
    if (key.type == 0x5) return std::memchr(text, 0, key.textCount) != nullptr;
    for (std::uint64_t i = 0; i < key.textCount; ++i)
      if (text[2 * i] == 0 && text[2 * i + 1] == 0) return true;
    return false;
  }

  static bool isContainer(const Object& object) {
    return object.type == 0xA || object.type == 0xC || object.type == 0xD;
  }

  std::optional<std::string> inspect(std::uint64_t index, Object& out) const {
    const std::uint64_t offset = readBigEndian(bytes_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < 8 || offset >= tableOffset_) return "object offset out of range";
    const std::uint8_t marker = bytes_[offset];
    const std::uint8_t low = marker & 0x0F;
    std::uint64_t position = offset + 1;
    auto fits = [&](std::uint64_t count) { return count <= tableOffset_ - position; };
    auto readCount = [&](std::uint64_t& count) -> bool {
      if (low != 0x0F) {
        count = low;
        return true;
      }
      if (!fits(1)) return false;
      const std::uint8_t sizeMarker = bytes_[position++];
      if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0x0F) > 3) return false;
      const unsigned width = 1u << (sizeMarker & 0x0F);
      if (!fits(width)) return false;
      count = readBigEndian(bytes_.data() + position, width);
      position += width;
      return true;
    };
    out = Object{static_cast<std::uint8_t>(marker >> 4), 0, 0};
    std::uint64_t count = 0;
    switch (out.type) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) return std::nullopt;
        return "unsupported object type";
      case 0x1:
        if (low > 4 || !fits(std::uint64_t{1} << low)) return "damaged integer";
        return std::nullopt;
      case 0x2:
        if ((low != 2 && low != 3) || !fits(std::uint64_t{1} << low)) return "damaged real";
        return std::nullopt;
      case 0x3:
        if (marker != 0x33 || !fits(8)) return "damaged date";
        return std::nullopt;
      case 0x4:
      case 0x5:
        if (!readCount(count) || !fits(count)) return "damaged data or text";
        out.textStart = position;
        out.textCount = count;
        return std::nullopt;
      case 0x6:
        if (!readCount(count) || count > (tableOffset_ - position) / 2) return "damaged text";
        out.textStart = position;
        out.textCount = count;
        return std::nullopt;
      case 0x8:
        if (!fits(low + 1u)) return "damaged reference";
        return std::nullopt;
      case 0xA:
      case 0xC:
        if (!readCount(count) || count > (tableOffset_ - position) / refSize_) return "damaged array";
        out.refsStart = position;
        out.refCount = count;
        return std::nullopt;
      case 0xD:
        if (!readCount(count) || count > (tableOffset_ - position) / refSize_ / 2) return "damaged dictionary";
        out.refsStart = position;
        out.refCount = count * 2;
        return std::nullopt;
      default:
        return "unsupported object type";
    }
  }

  std::optional<std::string> walk(std::uint64_t root) {
    // Expanded size limit: without shared containers every node but the
    // root is reached through one reference of at least one byte.
    const std::uint64_t sizeLimit = bytes_.size() + 1024;
    enum : std::uint8_t { unseen, open, done };
    std::vector<std::uint8_t> state(objectCount_, unseen);
    std::vector<std::uint8_t> height(objectCount_, 0);
    std::vector<std::uint64_t> size(objectCount_, 0);
    std::vector<std::uint8_t> keyChecked(objectCount_, 0);
    struct Frame {
      std::uint64_t index;
      Object object;
      std::uint64_t next = 0;
      std::uint8_t childHeight = 0;
      std::uint64_t size = 1;
    };
    std::vector<Frame> stack;

    Object rootObject;
    if (auto error = inspect(root, rootObject)) return error;
    if (!isContainer(rootObject)) return std::nullopt;
    state[root] = open;
    stack.push_back({root, rootObject});

    auto addSize = [&](Frame& frame, std::uint64_t childSize) -> bool {
      frame.size += childSize;
      return frame.size <= sizeLimit;
    };

    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next < frame.object.refCount) {
        const bool isKey = frame.object.type == 0xD && frame.next < frame.object.refCount / 2;
        const std::uint64_t ref =
            readBigEndian(bytes_.data() + frame.object.refsStart + frame.next * refSize_, refSize_);
        ++frame.next;
        if (ref >= objectCount_) return "reference out of range";
        if (isKey && !keyChecked[ref]) {
          Object key;
          if (auto error = inspect(ref, key)) return error;
          if ((key.type != 0x5 && key.type != 0x6) || keyHoldsNul(key))
            return "dictionary key is not a text without NUL characters";
          keyChecked[ref] = 1;
        }
        if (state[ref] == open) return "reference cycle";
        if (state[ref] == done) {
          frame.childHeight = std::max(frame.childHeight, height[ref]);
          if (!addSize(frame, size[ref])) return "too many values";
          continue;
        }
        Object child;
        if (auto error = inspect(ref, child)) return error;
        if (!isContainer(child)) {
          state[ref] = done;
          size[ref] = 1;
          if (!addSize(frame, 1)) return "too many values";
          continue;
        }
        if (stack.size() >= static_cast<std::size_t>(kMaxPlistDepth)) return "nested too deeply";
        state[ref] = open;
        stack.push_back({ref, child});
        continue;
      }
      const std::uint8_t ownHeight = static_cast<std::uint8_t>(frame.childHeight + 1);
      if (ownHeight > kMaxPlistDepth) return "nested too deeply";
      state[frame.index] = done;
      height[frame.index] = ownHeight;
      size[frame.index] = frame.size;
      const std::uint64_t finishedSize = frame.size;
      stack.pop_back();
      if (!stack.empty()) {
        Frame& parent = stack.back();
        parent.childHeight = std::max(parent.childHeight, ownHeight);
        if (!addSize(parent, finishedSize)) return "too many values";
      }
    }
    return std::nullopt;
  }

  std::span<const std::uint8_t> bytes_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t tableOffset_ = 0;
};

// --- XML property lists: only an unambiguous subset is handed to libplist.
//
// Every "<" must start a tag of a property-list element, the XML
// declaration or the DOCTYPE; comments and CDATA sections are refused, and
// tags hold no "<" and only balanced quotes. Any reader therefore sees the
// same tags as this check, which counts their nesting (libplist's parser and
// its release of the tree recurse without a limit).

bool isBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool isTagInterior(std::string_view text) {
  return text.find('<') == std::string_view::npos && std::count(text.begin(), text.end(), '"') % 2 == 0 &&
         std::count(text.begin(), text.end(), '\'') % 2 == 0;
}

std::optional<std::string> checkXML(std::string_view text) {
  static constexpr std::string_view kElements[] = {"plist", "dict", "array", "key",  "string", "integer",
                                                   "real",  "true", "false", "date", "data"};
  std::vector<std::string_view> open;
  std::size_t position = 0;
  for (;;) {
    const std::size_t lt = text.find('<', position);
    const std::string_view between = text.substr(position, lt == std::string_view::npos ? text.npos : lt - position);
    if (open.empty() && !isBlank(between)) return "text outside the property list";
    if (lt == std::string_view::npos) break;
    const std::string_view rest = text.substr(lt);
    if (rest.starts_with("<?")) {
      const std::size_t end = text.find("?>", lt + 2);
      if (end == std::string_view::npos || !isTagInterior(text.substr(lt + 2, end - lt - 2)) ||
          text.substr(lt + 2, end - lt - 2).find('>') != std::string_view::npos)
        return "damaged XML declaration";
      position = end + 2;
      continue;
    }
    if (rest.starts_with("<!DOCTYPE")) {
      const std::size_t end = text.find('>', lt);
      if (end == std::string_view::npos) return "damaged DOCTYPE";
      const std::string_view interior = text.substr(lt + 2, end - lt - 2);
      if (!isTagInterior(interior) || interior.find('[') != std::string_view::npos) return "unsupported DOCTYPE";
      position = end + 1;
      continue;
    }
    if (rest.starts_with("<!")) return "comments and CDATA sections are not supported";
    const bool closing = rest.size() > 1 && rest[1] == '/';
    const std::size_t nameStart = lt + 1 + (closing ? 1 : 0);
    std::size_t nameEnd = nameStart;
    while (nameEnd < text.size() && ((text[nameEnd] >= 'a' && text[nameEnd] <= 'z') ||
                                     (text[nameEnd] >= 'A' && text[nameEnd] <= 'Z')))
      ++nameEnd;
    const std::string_view name = text.substr(nameStart, nameEnd - nameStart);
    if (std::find(std::begin(kElements), std::end(kElements), name) == std::end(kElements))
      return "unexpected element";
    const std::size_t end = text.find('>', nameEnd);
    if (end == std::string_view::npos) return "unterminated tag";
    std::string_view interior = text.substr(nameEnd, end - nameEnd);
    if (!isTagInterior(interior)) return "damaged tag";
    if (closing) {
      if (!isBlank(interior) || open.empty() || open.back() != name) return "mismatched closing tag";
      open.pop_back();
    } else {
      const bool selfClosing = !interior.empty() && interior.back() == '/';
      if (selfClosing) interior.remove_suffix(1);
      if (!interior.empty() && !isBlank(interior.substr(0, 1))) return "damaged tag";
      if (!selfClosing) {
        if (open.size() >= static_cast<std::size_t>(kMaxPlistDepth)) return "nested too deeply";
        open.push_back(name);
      }
    }
    position = end + 1;
  }
  if (!open.empty()) return "unterminated element";
  return std::nullopt;
}

// --- Conversion between libplist's tree and ours

struct PlistDeleter {
  void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

std::expected<Node, Error> fromPlist(plist_t node, int depth) {
  if (depth > kMaxPlistDepth) return std::unexpected(corrupt("property list nested too deeply"));
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Node{value != 0};
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Eight-byte integers are signed in the format; the bit pattern is kept.
      return Node{static_cast<std::int64_t>(value)};
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Node{value};
    }
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      std::string value(text ? text : "", text ? length : 0);
      if (!isValidUTF8(value)) return std::unexpected(corrupt("a text is not valid UTF-8"));
      return Node{std::move(value)};
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      Data value;
      if (bytes && length) value.assign(bytes, bytes + length);
      return Node{std::move(value)};
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0, microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return Node{Date{seconds + microseconds / 1e6}};
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Node{Uid{value}};
    }
    case PLIST_ARRAY: {
      Array items;
      items.reserve(plist_array_get_size(node));
      plist_array_iter iter = nullptr;
      plist_array_new_iter(node, &iter);
      for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(node, iter, &item);
        if (!item) break;
        auto converted = fromPlist(item, depth + 1);
        if (!converted) {
          std::free(iter);
          return converted;
        }
        items.push_back(std::move(*converted));
      }
      std::free(iter);
      return Node{std::move(items)};
    }
    case PLIST_DICT: {
      Dict entries;
      entries.reserve(plist_dict_get_size(node));
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iter, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        std::string keyText(key ? key : "");
        std::free(key);
        if (!isValidUTF8(keyText)) {
          std::free(iter);
          return std::unexpected(corrupt("a key is not valid UTF-8"));
        }
        auto converted = fromPlist(item, depth + 1);
        if (!converted) {
          std::free(iter);
          return converted;
        }
        entries.emplace_back(std::move(keyText), std::move(*converted));
      }
      std::free(iter);
      // The XML form writes a reference as a dictionary of one "CF$UID" integer.
      if (entries.size() == 1 && entries[0].first == "CF$UID") {
        if (auto* uid = entries[0].second.get<std::int64_t>(); uid && *uid >= 0)
          return Node{Uid{static_cast<std::uint64_t>(*uid)}};
      }
      // Sorted for lookups; of repeated keys the last one counts.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      Dict unique;
      unique.reserve(entries.size());
      for (auto& entry : entries) {
        if (!unique.empty() && unique.back().first == entry.first)
          unique.back() = std::move(entry);
        else
          unique.push_back(std::move(entry));
      }
      return Node{std::move(unique)};
    }
    default:
      return std::unexpected(corrupt("unsupported property-list value"));
  }
}

std::expected<PlistPtr, Error> toPlist(const Node& node, int depth) {
  if (depth > kMaxPlistDepth)
    return std::unexpected(makeArchiveError(KeyedArchiveError::invalidValue, "property list nested too deeply"));
  struct Visitor {
    int depth;
    std::expected<PlistPtr, Error> operator()(bool value) const { return PlistPtr(plist_new_bool(value ? 1 : 0)); }
    std::expected<PlistPtr, Error> operator()(std::int64_t value) const {
      return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value)));
    }
    std::expected<PlistPtr, Error> operator()(double value) const { return PlistPtr(plist_new_real(value)); }
    std::expected<PlistPtr, Error> operator()(const std::string& value) const {
      if (value.find('\0') != std::string::npos || !isValidUTF8(value))
        return std::unexpected(makeArchiveError(KeyedArchiveError::invalidValue,
                                                "a text is not valid UTF-8 or holds a NUL character"));
      return PlistPtr(plist_new_string(value.c_str()));
    }
    std::expected<PlistPtr, Error> operator()(const Data& value) const {
      return PlistPtr(plist_new_data(reinterpret_cast<const char*>(value.data()), value.size()));
    }
    std::expected<PlistPtr, Error> operator()(const Date& value) const {
      double seconds = std::floor(value.timeIntervalSinceReferenceDate);
      return PlistPtr(plist_new_date(static_cast<std::int32_t>(seconds),
                                     static_cast<std::int32_t>((value.timeIntervalSinceReferenceDate - seconds) * 1e6)));
    }
    std::expected<PlistPtr, Error> operator()(const Uid& value) const { return PlistPtr(plist_new_uid(value.value)); }
    std::expected<PlistPtr, Error> operator()(const Array& items) const {
      PlistPtr array(plist_new_array());
      for (const auto& item : items) {
        auto converted = toPlist(item, depth + 1);
        if (!converted) return converted;
        plist_array_append_item(array.get(), converted->release());
      }
      return array;
    }
    std::expected<PlistPtr, Error> operator()(const Dict& entries) const {
      PlistPtr dict(plist_new_dict());
      for (const auto& [key, item] : entries) {
        if (key.find('\0') != std::string::npos || !isValidUTF8(key))
          return std::unexpected(makeArchiveError(KeyedArchiveError::invalidValue,
                                                  "a key is not valid UTF-8 or holds a NUL character"));
        auto converted = toPlist(item, depth + 1);
        if (!converted) return converted;
        plist_dict_set_item(dict.get(), key.c_str(), converted->release());
      }
      return dict;
    }
  };
  return std::visit(Visitor{depth}, node.value);
}

}  // namespace

std::expected<Node, Error> parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(corrupt("The data is empty."));
  if (bytes.size() > kMaxPlistBytes) return std::unexpected(corrupt("The data is too large for an archive."));
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::optional<std::string> problem;
  if (text.starts_with("bplist"))
    problem = BinaryCheck(bytes).run();
  else
    problem = checkXML(text);
  if (problem) return std::unexpected(corrupt(fmt::format("The data is not a readable property list ({}).", *problem)));

  plist_t raw = nullptr;
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &raw);
  if (!raw) return std::unexpected(corrupt("The data is not a property list."));
  PlistPtr root(raw);
  return fromPlist(root.get(), 0);
}

std::expected<Data, Error> writeBinary(const Node& root) {
  auto plist = toPlist(root, 0);
  if (!plist) return std::unexpected(std::move(plist.error()));
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(plist->get(), &bytes, &length);
  if (!bytes)
    return std::unexpected(makeArchiveError(KeyedArchiveError::invalidValue, "The property list could not be written."));
  Data data(bytes, bytes + length);
  plist_to_bin_free(bytes);
  return data;
}

}  // namespace tarnovel::platform::plist
