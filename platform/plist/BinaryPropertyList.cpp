// The binary property-list format ("bplist00"): a header, the objects, a
// table of object offsets and a 32-byte trailer (offset size, reference size,
// object count, top object, offset-table position; big-endian throughout).

#include "platform/core/UTF8.h"
#include "platform/plist/PropertyListFormats.h"

#include <bit>
#include <cstring>
#include <optional>
#include <unordered_map>

namespace tarnovel::platform::plist::detail {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;
// The text and data bytes a read may copy out of a file: this many for each
// of its bytes, and a little more for files too small to share much.
constexpr std::uint64_t kBytesPerFileByte = 32;
constexpr std::uint64_t kBytesForAnyFile = 64 * 1024;

[[noreturn]] void failWriting(std::string description) {
  throw Failure{PropertyListError::invalidValue, std::move(description)};
}

[[noreturn]] void failReading(std::string_view reason) {
  throw Failure{PropertyListError::corrupt,
                "The data is not a valid binary property list: " + std::string(reason) + "."};
}

// Nothing when the text is not well-formed UTF-8.
std::optional<std::u16string> utf16FromUTF8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t start = at;
    char32_t scalar = decodeUTF8(text, at);
    // U+FFFD from a single byte is a malformed byte; a real U+FFFD takes three.
    if (scalar == kReplacementCharacter && at - start == 1) return std::nullopt;
    if (scalar >= 0x10000) {
      char32_t offset = scalar - 0x10000;
      out += static_cast<char16_t>(0xD800 + (offset >> 10));
      out += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
    } else {
      out += static_cast<char16_t>(scalar);
    }
  }
  return out;
}

// From big-endian UTF-16 code units; nothing on an unpaired surrogate.
std::optional<std::string> utf8FromUTF16BE(const std::uint8_t* bytes, std::size_t units) {
  std::string out;
  out.reserve(units);
  for (std::size_t i = 0; i < units; ++i) {
    char32_t unit = (char32_t{bytes[2 * i]} << 8) | bytes[2 * i + 1];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units) return std::nullopt;
      char32_t low = (char32_t{bytes[2 * i + 2]} << 8) | bytes[2 * i + 3];
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    appendUTF8(out, unit);
  }
  return out;
}

// ---- Writing ----

class BinaryWriter {
 public:
  explicit BinaryWriter(const WriteOptions& options) : options_(options) {}

  Data write(const Node& root) {
    add(root, 1);
    std::size_t count = objects_.size();
    refSize_ = byteCountFor(count - 1);

    out_.assign(kMagic.begin(), kMagic.end());
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (const Object& object : objects_) {
      offsets.push_back(out_.size());
      writeObject(object);
    }
    std::uint64_t tableOffset = out_.size();
    std::uint8_t offsetSize = byteCountFor(tableOffset);
    for (std::uint64_t offset : offsets) appendBigEndian(offset, offsetSize);

    out_.insert(out_.end(), 6, 0);  // unused bytes and sort version
    out_.push_back(offsetSize);
    out_.push_back(refSize_);
    appendBigEndian(count, 8);
    appendBigEndian(0, 8);  // the top object is always the first
    appendBigEndian(tableOffset, 8);
    return std::move(out_);
  }

 private:
  struct Object {
    const Node* node = nullptr;  // null for a string (a dictionary key or a shared text)
    const std::string* text = nullptr;
    std::vector<std::uint64_t> refs;  // array elements; dictionary keys then values
  };

  static std::uint8_t byteCountFor(std::uint64_t value) {
    if (value <= 0xFF) return 1;
    if (value <= 0xFFFF) return 2;
    if (value <= 0xFFFFFFFF) return 4;
    return 8;
  }

  // Equal texts are shared: keys repeat in every record of a list. A reader
  // copies a shared text once per reference and refuses a file whose copies
  // pass kBytesPerFileByte times its size, so one written copy serves at most
  // that many references and whatever is written here can be read back.
  std::uint64_t addText(const std::string& text) {
    auto [found, inserted] = texts_.try_emplace(text, SharedText{objects_.size(), 0});
    if (!inserted && found->second.references == kBytesPerFileByte)
      found->second = SharedText{objects_.size(), 0};
    if (found->second.references++ == 0) objects_.push_back(Object{nullptr, &text, {}});
    return found->second.index;
  }

  // Equal numbers, booleans, dates and references are written once too;
  // lighting data repeats 0, 1 and 0.5 endlessly. Keyed by kind and bit pattern.
  std::optional<std::uint64_t> addScalar(const Node& node) {
    std::pair<int, std::uint64_t> key;
    if (const bool* flag = node.get<bool>()) {
      key = {0, *flag};
    } else if (const std::int64_t* integer = node.get<std::int64_t>()) {
      key = {*integer < 0 ? 1 : 2, static_cast<std::uint64_t>(*integer)};
    } else if (const std::uint64_t* big = node.get<std::uint64_t>()) {
      key = {2, *big};
    } else if (const double* real = node.get<double>()) {
      key = {3, std::bit_cast<std::uint64_t>(*real)};
    } else if (const Date* date = node.get<Date>()) {
      key = {4, std::bit_cast<std::uint64_t>(date->timeIntervalSinceReferenceDate)};
    } else if (const Uid* uid = node.get<Uid>()) {
      key = {5, uid->value};
    } else {
      return std::nullopt;
    }
    auto [found, inserted] = scalars_.try_emplace(key, objects_.size());
    if (inserted) objects_.push_back(Object{&node, nullptr, {}});
    return found->second;
  }

  // `level` counts the containers down to this node, itself included.
  std::uint64_t add(const Node& node, std::size_t level) {
    if (const std::string* text = node.get<std::string>()) return addText(*text);
    if (auto scalar = addScalar(node)) return *scalar;
    std::uint64_t index = objects_.size();
    objects_.push_back(Object{&node, nullptr, {}});
    if (const Array* array = node.get<Array>()) {
      checkLevel(level);
      std::vector<std::uint64_t> refs;
      refs.reserve(array->size());
      for (const Node& element : *array) refs.push_back(add(element, level + 1));
      objects_[index].refs = std::move(refs);
    } else if (const Dict* dictionary = node.get<Dict>()) {
      checkLevel(level);
      std::vector<std::uint64_t> refs(dictionary->size() * 2);
      std::size_t position = 0;
      for (const auto& [key, element] : *dictionary) {
        refs[position] = addText(key);
        refs[dictionary->size() + position] = add(element, level + 1);
        ++position;
      }
      objects_[index].refs = std::move(refs);
    }
    return index;
  }

  void checkLevel(std::size_t level) const {
    if (level > options_.maxDepth) failWriting("The value is nested too deeply to be written.");
  }

  void appendBigEndian(std::uint64_t value, std::size_t bytes) {
    for (std::size_t i = bytes; i-- > 0;) out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }

  void appendUnsigned(std::uint64_t value) {
    std::uint8_t size = byteCountFor(value);
    if (size == 8 && value > static_cast<std::uint64_t>(INT64_MAX)) {
      // Eight-byte integers are signed; larger unsigned values take the
      // sixteen-byte form with the high half zero.
      out_.push_back(0x14);
      appendBigEndian(0, 8);
      appendBigEndian(value, 8);
      return;
    }
    out_.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(size)));
    appendBigEndian(value, size);
  }

  void appendMarker(std::uint8_t type, std::uint64_t count) {
    if (count < 15) {
      out_.push_back(static_cast<std::uint8_t>(type << 4 | count));
    } else {
      out_.push_back(static_cast<std::uint8_t>(type << 4 | 0xF));
      appendUnsigned(count);
    }
  }

  void appendDouble(std::uint8_t marker, double value) {
    out_.push_back(marker);
    appendBigEndian(std::bit_cast<std::uint64_t>(value), 8);
  }

  void writeText(const std::string& text) {
    if (isASCII(text)) {
      appendMarker(0x5, text.size());
      out_.insert(out_.end(), text.begin(), text.end());
      return;
    }
    auto utf16 = utf16FromUTF8(text);
    if (!utf16) failWriting("A string is not valid UTF-8.");
    appendMarker(0x6, utf16->size());
    for (char16_t unit : *utf16) appendBigEndian(unit, 2);
  }

  void writeObject(const Object& object) {
    if (object.text) return writeText(*object.text);
    const Node& node = *object.node;
    switch (node.kind()) {
      case Node::Kind::null:
        out_.push_back(0x00);
        break;
      case Node::Kind::boolean:
        out_.push_back(*node.get<bool>() ? 0x09 : 0x08);
        break;
      case Node::Kind::integer:
        if (const std::int64_t* integer = node.get<std::int64_t>(); integer && *integer < 0) {
          out_.push_back(0x13);
          appendBigEndian(static_cast<std::uint64_t>(*integer), 8);
        } else {
          appendUnsigned(integer ? static_cast<std::uint64_t>(*integer) : *node.get<std::uint64_t>());
        }
        break;
      case Node::Kind::real:
        appendDouble(0x23, *node.get<double>());
        break;
      case Node::Kind::date:
        appendDouble(0x33, node.get<Date>()->timeIntervalSinceReferenceDate);
        break;
      case Node::Kind::uid: {
        std::uint64_t value = node.get<Uid>()->value;
        std::uint8_t size = byteCountFor(value);
        out_.push_back(static_cast<std::uint8_t>(0x80 | (size - 1)));
        appendBigEndian(value, size);
        break;
      }
      case Node::Kind::data: {
        const Data& data = *node.get<Data>();
        appendMarker(0x4, data.size());
        out_.insert(out_.end(), data.begin(), data.end());
        break;
      }
      case Node::Kind::string:
        writeText(*node.get<std::string>());
        break;
      case Node::Kind::array:
        appendMarker(0xA, object.refs.size());
        for (std::uint64_t ref : object.refs) appendBigEndian(ref, refSize_);
        break;
      case Node::Kind::dictionary:
        appendMarker(0xD, object.refs.size() / 2);
        for (std::uint64_t ref : object.refs) appendBigEndian(ref, refSize_);
        break;
    }
  }

  const WriteOptions& options_;
  std::vector<Object> objects_;
  struct SharedText {
    std::uint64_t index = 0;
    std::uint64_t references = 0;
  };
  std::unordered_map<std::string_view, SharedText> texts_;
  struct ScalarHash {
    std::size_t operator()(const std::pair<int, std::uint64_t>& key) const noexcept {
      return std::hash<std::uint64_t>{}(key.second * 0x9E3779B97F4A7C15ULL +
                                        static_cast<std::uint64_t>(key.first));
    }
  };
  std::unordered_map<std::pair<int, std::uint64_t>, std::uint64_t, ScalarHash> scalars_;
  std::uint8_t refSize_ = 1;
  Data out_;
};

// ---- Reading ----

class BinaryReader {
 public:
  BinaryReader(std::span<const std::uint8_t> data, const ReadOptions& options)
      : data_(data), options_(options) {}

  Node read() {
    if (data_.size() < kMagic.size() + 1 + kTrailerSize) failReading("it is too short");
    if (std::memcmp(data_.data(), kMagic.data(), kMagic.size()) != 0) failReading("the header is wrong");
    limit_ = data_.size() - kTrailerSize;
    const std::uint8_t* trailer = data_.data() + limit_;
    offsetSize_ = trailer[6];
    refSize_ = trailer[7];
    objectCount_ = bigEndian(limit_ + 8, 8);
    std::uint64_t top = bigEndian(limit_ + 16, 8);
    tableOffset_ = bigEndian(limit_ + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
      failReading("the trailer is damaged");
    if (objectCount_ == 0 || top >= objectCount_) failReading("the trailer is damaged");
    if (tableOffset_ < kMagic.size() || tableOffset_ > limit_ ||
        objectCount_ > (limit_ - tableOffset_) / offsetSize_)
      failReading("the offset table lies outside the data");

    // Every node of the result comes from a reference in the file (or is the
    // top object), so a sound file yields at most about as many nodes as it
    // has bytes, and texts and data that references share (a dictionary key
    // in every record) at most a few times its bytes. Shared containers could
    // multiply that without end; the budgets, both in proportion to the
    // file, stop such a file long before memory runs out.
    nodeBudget_ = 4 * static_cast<std::uint64_t>(data_.size()) + 64;
    byteBudget_ = kBytesPerFileByte * static_cast<std::uint64_t>(data_.size()) + kBytesForAnyFile;
    onPath_.assign(objectCount_, false);
    return parse(top, 1);
  }

 private:
  std::uint64_t bigEndian(std::uint64_t at, std::size_t bytes) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i) value = value << 8 | data_[at + i];
    return value;
  }

  // That `length` bytes from `at` lie inside the object area.
  void need(std::uint64_t at, std::uint64_t length) const {
    if (at > limit_ || length > limit_ - at) failReading("an object extends beyond the data");
  }

  std::uint64_t objectOffset(std::uint64_t index) const {
    std::uint64_t offset = bigEndian(tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < kMagic.size() || offset >= limit_) failReading("an object offset is out of range");
    return offset;
  }

  // The element count of a data, string, array or dictionary object and where its contents start.
  std::pair<std::uint64_t, std::uint64_t> countAndStart(std::uint64_t offset, std::uint8_t info) const {
    if (info != 0xF) return {info, offset + 1};
    need(offset + 1, 1);
    std::uint8_t marker = data_[offset + 1];
    if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3) failReading("an object count is malformed");
    std::size_t size = std::size_t{1} << (marker & 0x0F);
    need(offset + 2, size);
    std::uint64_t count = bigEndian(offset + 2, size);
    if (size == 8 && count > static_cast<std::uint64_t>(INT64_MAX))
      failReading("an object count is negative");
    return {count, offset + 2 + size};
  }

  void spendBytes(std::uint64_t bytes) {
    if (bytes > byteBudget_) failReading("its references multiply its contents beyond reason");
    byteBudget_ -= bytes;
  }

  std::uint64_t readRef(std::uint64_t at) const {
    std::uint64_t ref = bigEndian(at, refSize_);
    if (ref >= objectCount_) failReading("an object reference is out of range");
    return ref;
  }

  // `level` counts the containers down to this object, itself included if it is one.
  Node parse(std::uint64_t index, std::size_t level) {
    if (nodeBudget_ == 0) failReading("its references multiply its contents beyond reason");
    --nodeBudget_;
    std::uint64_t offset = objectOffset(index);
    std::uint8_t marker = data_[offset];
    std::uint8_t info = marker & 0x0F;
    switch (marker >> 4) {
      case 0x0:
        if (info == 0x0) return Node();
        if (info == 0x8) return Node(false);
        if (info == 0x9) return Node(true);
        break;
      case 0x1:
        return parseInteger(offset, info);
      case 0x2:
        if (info == 2) {
          need(offset + 1, 4);
          return Node(static_cast<double>(
              std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(offset + 1, 4)))));
        }
        if (info == 3) {
          need(offset + 1, 8);
          return Node(std::bit_cast<double>(bigEndian(offset + 1, 8)));
        }
        break;
      case 0x3:
        if (info == 3) {
          need(offset + 1, 8);
          return Node(Date{std::bit_cast<double>(bigEndian(offset + 1, 8))});
        }
        break;
      case 0x4: {
        auto [count, start] = countAndStart(offset, info);
        need(start, count);
        spendBytes(count);
        return Node(Data(data_.begin() + start, data_.begin() + start + count));
      }
      case 0x5: {
        auto [count, start] = countAndStart(offset, info);
        need(start, count);
        spendBytes(count);
        std::string text(reinterpret_cast<const char*>(data_.data() + start), count);
        if (!isValidUTF8(text)) failReading("a string is not valid text");
        return Node(std::move(text));
      }
      case 0x6: {
        auto [count, start] = countAndStart(offset, info);
        if (count > limit_) failReading("an object extends beyond the data");
        need(start, count * 2);
        spendBytes(count * 2);
        auto text = utf8FromUTF16BE(data_.data() + start, count);
        if (!text) failReading("a string is not valid UTF-16");
        return Node(std::move(*text));
      }
      case 0x8:
        // A keyed-archive reference: one to eight bytes of object number.
        if (!options_.uids || info > 7) break;
        need(offset + 1, info + 1u);
        return Node(Uid{bigEndian(offset + 1, info + 1u)});
      case 0xA:
      case 0xC:  // a set is read as an array
        return parseArray(index, offset, info, level);
      case 0xD:
        return parseDictionary(index, offset, info, level);
      default:
        break;
    }
    failReading("it holds an object of an unsupported kind");
  }

  Node parseInteger(std::uint64_t offset, std::uint8_t info) {
    if (info > 4) failReading("an integer has an unsupported size");
    std::size_t size = std::size_t{1} << info;
    need(offset + 1, size);
    if (size < 8) return Node(bigEndian(offset + 1, size));
    if (size == 8) return Node(static_cast<std::int64_t>(bigEndian(offset + 1, 8)));
    std::uint64_t high = bigEndian(offset + 1, 8);
    std::uint64_t low = bigEndian(offset + 9, 8);
    if (high == 0) return Node(low);
    if (high == ~std::uint64_t{0} && (low >> 63) != 0) return Node(static_cast<std::int64_t>(low));
    failReading("an integer does not fit in 64 bits");
  }

  void enter(std::uint64_t index, std::size_t level) {
    if (level > options_.maxDepth) failReading("it is nested too deeply");
    if (onPath_[index]) failReading("it contains a cycle");
    onPath_[index] = true;
  }

  void checkRefs(std::uint64_t count, std::uint64_t start, std::uint64_t refsPerElement) const {
    if (count > limit_ / refSize_ / refsPerElement) failReading("an object extends beyond the data");
    need(start, count * refSize_ * refsPerElement);
  }

  Node parseArray(std::uint64_t index, std::uint64_t offset, std::uint8_t info, std::size_t level) {
    auto [count, start] = countAndStart(offset, info);
    checkRefs(count, start, 1);
    enter(index, level);
    Array array;
    array.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
      array.push_back(parse(readRef(start + i * refSize_), level + 1));
    onPath_[index] = false;
    return Node(std::move(array));
  }

  Node parseDictionary(std::uint64_t index, std::uint64_t offset, std::uint8_t info, std::size_t level) {
    auto [count, start] = countAndStart(offset, info);
    checkRefs(count, start, 2);
    enter(index, level);
    Dict entries;
    entries.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      Node key = parse(readRef(start + i * refSize_), level + 1);
      std::string* text = key.get<std::string>();
      if (!text) failReading("a dictionary key is not a string");
      Node value = parse(readRef(start + (count + i) * refSize_), level + 1);
      entries.emplace_back(std::move(*text), std::move(value));
    }
    onPath_[index] = false;
    finishDictionary(entries, options_.sortKeys);
    return Node(std::move(entries));
  }

  std::span<const std::uint8_t> data_;
  const ReadOptions& options_;
  std::uint64_t limit_ = 0;  // where the trailer starts
  std::uint8_t offsetSize_ = 0;
  std::uint8_t refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::uint64_t nodeBudget_ = 0;
  std::uint64_t byteBudget_ = 0;
  std::vector<bool> onPath_;
};

}  // namespace

Data writeBinaryData(const Node& root, const WriteOptions& options) {
  return BinaryWriter(options).write(root);
}

Node readBinaryData(std::span<const std::uint8_t> bytes, const ReadOptions& options) {
  return BinaryReader(bytes, options).read();
}

}  // namespace tarnovel::platform::plist::detail
