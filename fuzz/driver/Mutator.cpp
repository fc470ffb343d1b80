#include "fuzz/driver/Mutator.h"

#include "fuzz/driver/Coverage.h"
#include "platform/core/Base64.h"
#include "platform/plist/PropertyList.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

namespace tarnovel::fuzz {

namespace plist = platform::plist;

namespace {

constexpr std::int64_t kInterestingIntegers[] = {
    0,
    1,
    -1,
    2,
    7,
    8,
    15,
    16,
    31,
    32,
    63,
    64,
    100,
    127,
    128,
    255,
    256,
    511,
    512,
    1000,
    1023,
    1024,
    4095,
    4096,
    32767,
    32768,
    65535,
    65536,
    -128,
    -129,
    -32768,
    -32769,
    100000,
    1 << 20,
    INT32_MAX,
    INT32_MIN,
    UINT32_MAX,
    INT64_MAX,
    INT64_MIN,
    100000000000,
    -100000000000,
    0x7FFFFFFFFFFFFFF,
    1LL << 32,
    1LL << 40,
};

const double kInterestingReals[] = {0.0,
                                    -0.0,
                                    1.0,
                                    -1.0,
                                    0.5,
                                    255.0,
                                    1e308,
                                    -1e308,
                                    1e-308,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::denorm_min(),
                                    9.2233720368547758e18};

void putInteger(std::uint8_t* at, std::uint64_t value, unsigned width, bool bigEndian) {
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (bigEndian ? width - 1 - i : i);
    at[i] = static_cast<std::uint8_t>(value >> shift);
  }
}

std::uint64_t getInteger(const std::uint8_t* at, unsigned width, bool bigEndian) {
  std::uint64_t value = 0;
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = 8 * (bigEndian ? width - 1 - i : i);
    value |= std::uint64_t{at[i]} << shift;
  }
  return value;
}

// ---- XML property lists, written back in the form they came in.

void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      default:
        out += c;
    }
  }
}

void appendXML(std::string& out, const plist::Node& node) {
  using Kind = plist::Node::Kind;
  switch (node.kind()) {
    case Kind::null:
      out += "<string/>";
      break;
    case Kind::boolean:
      out += *node.get<bool>() ? "<true/>" : "<false/>";
      break;
    case Kind::integer:
      out += "<integer>";
      out += node.get<std::int64_t>() ? std::to_string(*node.get<std::int64_t>())
                                      : std::to_string(*node.get<std::uint64_t>());
      out += "</integer>";
      break;
    case Kind::real: {
      const double value = *node.get<double>();
      out += "<real>";
      out += std::isnan(value)   ? "nan"
             : std::isinf(value) ? (value < 0 ? "-inf" : "inf")
                                 : std::to_string(value);
      out += "</real>";
      break;
    }
    case Kind::string:
      out += "<string>";
      appendEscaped(out, *node.get<std::string>());
      out += "</string>";
      break;
    case Kind::data:
      out += "<data>";
      out += platform::base64Encode(*node.get<platform::Data>());
      out += "</data>";
      break;
    case Kind::date:
      out += "<date>2001-01-01T00:00:00Z</date>";
      break;
    case Kind::uid:
      out += "<dict><key>CF$UID</key><integer>" + std::to_string(node.get<plist::Uid>()->value) +
             "</integer></dict>";
      break;
    case Kind::array:
      out += "<array>";
      for (const auto& element : *node.get<plist::Array>()) appendXML(out, element);
      out += "</array>";
      break;
    case Kind::dictionary:
      out += "<dict>";
      for (const auto& [key, element] : *node.get<plist::Dict>()) {
        out += "<key>";
        appendEscaped(out, key);
        out += "</key>";
        appendXML(out, element);
      }
      out += "</dict>";
      break;
  }
}

void collectNodes(plist::Node& node, std::vector<plist::Node*>& nodes, std::uint64_t& largestUid,
                  std::vector<std::string>& texts, std::size_t depth) {
  nodes.push_back(&node);
  if (depth > 64) return;
  if (auto* uid = node.get<plist::Uid>()) largestUid = std::max(largestUid, uid->value);
  if (auto* text = node.get<std::string>(); text && text->size() <= 64) texts.push_back(*text);
  if (auto* array = node.get<plist::Array>()) {
    for (auto& element : *array) collectNodes(element, nodes, largestUid, texts, depth + 1);
  } else if (auto* dict = node.get<plist::Dict>()) {
    for (auto& [key, element] : *dict) {
      if (key.size() <= 64) texts.push_back(key);
      collectNodes(element, nodes, largestUid, texts, depth + 1);
    }
  }
}

}  // namespace

Mutator::Mutator(std::uint64_t seed) : random_(seed) {}

void Mutator::addWord(std::string word) {
  if (word.empty() || word.size() > 256) return;
  if (std::find(words_.begin(), words_.end(), word) == words_.end()) words_.push_back(std::move(word));
}

bool Mutator::addDictionary(const std::string& path) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    const auto open = line.find('"');
    const auto close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    std::string word;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close) {
        if (line[i + 1] == 'x' && i + 3 < close) {
          word += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          word += line[++i];
        }
      } else {
        word += line[i];
      }
    }
    addWord(std::move(word));
  }
  return true;
}

std::string Mutator::someWord() {
  // Comparison operands of the last runs first: they are what the code
  // looked for just now.
  if (chance(50)) {
    auto texts = recentComparedTexts();
    if (!texts.empty()) return texts[below(texts.size())];
  }
  if (!words_.empty()) return words_[below(words_.size())];
  return "$";
}

Bytes Mutator::mutate(const Bytes& input, const Bytes& other, std::size_t maxLength) {
  Bytes data = input;
  if (platform::plist::isBinary(data) || (!data.empty() && data.front() == '<')) {
    if (chance(30) && mutatePropertyList(data, maxLength)) return data;
    if (platform::plist::isBinary(data) && chance(15) && mutateBinaryLayout(data)) return data;
  }
  // A stack of one to eight small changes.
  const std::size_t changes = std::size_t{1} << below(4);
  for (std::size_t i = 0; i < changes; ++i) mutateOnce(data, other, maxLength);
  if (data.size() > maxLength) data.resize(maxLength);
  return data;
}

void Mutator::mutateOnce(Bytes& data, const Bytes& other, std::size_t maxLength) {
  auto position = [&] { return below(data.size()); };
  switch (below(15)) {
    case 0:  // flip a bit
      if (!data.empty()) data[position()] ^= static_cast<std::uint8_t>(1u << below(8));
      break;
    case 1:  // a random byte
      if (!data.empty()) data[position()] = static_cast<std::uint8_t>(below(256));
      break;
    case 2:  // an interesting integer, either byte order
    case 3: {
      const unsigned width = 1u << below(4);
      if (data.size() < width) break;
      const std::int64_t value = kInterestingIntegers[below(std::size(kInterestingIntegers))];
      putInteger(data.data() + below(data.size() - width + 1), static_cast<std::uint64_t>(value), width,
                 chance(50));
      break;
    }
    case 4: {  // a little more or less
      const unsigned width = 1u << below(4);
      if (data.size() < width) break;
      std::uint8_t* at = data.data() + below(data.size() - width + 1);
      const bool bigEndian = chance(50);
      const std::uint64_t value = getInteger(at, width, bigEndian);
      const std::int64_t delta = static_cast<std::int64_t>(below(35)) - 17;
      putInteger(at, value + static_cast<std::uint64_t>(delta), width, bigEndian);
      break;
    }
    case 5: {  // insert random bytes or a run of one byte
      const std::size_t count = 1 + below(chance(80) ? 8 : 128);
      if (data.size() + count > maxLength) break;
      const std::size_t at = below(data.size() + 1);
      const bool run = chance(50);
      const std::uint8_t fill = static_cast<std::uint8_t>(below(256));
      Bytes inserted(count);
      for (auto& byte : inserted) byte = run ? fill : static_cast<std::uint8_t>(below(256));
      data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
      break;
    }
    case 6: {  // delete a chunk
      if (data.size() < 2) break;
      const std::size_t at = position();
      const std::size_t count = 1 + below(std::min<std::size_t>(data.size() - at, chance(80) ? 16 : 4096));
      data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + count));
      break;
    }
    case 7:  // truncate
      if (!data.empty()) data.resize(below(data.size()));
      break;
    case 8: {  // repeat a chunk many times
      if (data.empty()) break;
      const std::size_t at = position();
      const std::size_t length = 1 + below(std::min<std::size_t>(data.size() - at, 64));
      const std::size_t times = 1 + below(chance(70) ? 8 : 512);
      if (data.size() + length * times > maxLength) break;
      const Bytes chunk(data.begin() + static_cast<std::ptrdiff_t>(at),
                        data.begin() + static_cast<std::ptrdiff_t>(at + length));
      for (std::size_t i = 0; i < times; ++i)
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
      break;
    }
    case 9: {  // copy a chunk over another place
      if (data.size() < 2) break;
      const std::size_t from = position();
      const std::size_t to = position();
      const std::size_t length = 1 + below(std::min(data.size() - from, data.size() - to));
      std::memmove(data.data() + to, data.data() + from, length);
      break;
    }
    case 10: {  // splice with another input
      if (other.empty()) break;
      const std::size_t cut = below(data.size() + 1);
      const std::size_t from = below(other.size());
      Bytes spliced(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
      if (chance(50)) {
        spliced.insert(spliced.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
      } else {
        const std::size_t length = 1 + below(std::min<std::size_t>(other.size() - from, 256));
        spliced.insert(spliced.end(), other.begin() + static_cast<std::ptrdiff_t>(from),
                       other.begin() + static_cast<std::ptrdiff_t>(from + length));
        spliced.insert(spliced.end(), data.begin() + static_cast<std::ptrdiff_t>(cut), data.end());
      }
      if (spliced.size() <= maxLength) data = std::move(spliced);
      break;
    }
    case 11:  // insert a word
    case 12: {
      const std::string word = someWord();
      const std::size_t at = below(data.size() + 1);
      if (chance(50) && at + word.size() <= data.size()) {
        std::memcpy(data.data() + at, word.data(), word.size());
      } else if (data.size() + word.size() <= maxLength) {
        data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), word.begin(), word.end());
      }
      break;
    }
    default: {  // put what the code compared with in place of what it saw
      auto comparisons = recentIntegerComparisons();
      if (comparisons.empty() || data.empty()) break;
      const ComparedIntegers& c = comparisons[below(comparisons.size())];
      const bool swap = chance(50);
      const std::uint64_t seen = swap ? c.b : c.a;
      const std::uint64_t wanted = swap ? c.a : c.b;
      for (bool bigEndian : {false, true}) {
        if (data.size() < c.width) break;
        std::uint8_t pattern[8];
        putInteger(pattern, seen, c.width, bigEndian);
        const auto found = std::search(data.begin(), data.end(), pattern, pattern + c.width);
        if (found != data.end()) {
          putInteger(&*found, wanted, c.width, bigEndian);
          return;
        }
      }
      // Not found as it is: put the wanted value somewhere.
      if (data.size() >= c.width)
        putInteger(data.data() + below(data.size() - c.width + 1), wanted, c.width, chance(50));
      break;
    }
  }
}

bool Mutator::mutatePropertyList(Bytes& data, std::size_t maxLength) {
  const bool binary = plist::isBinary(data);
  auto tree = plist::read(data, {.maxDepth = 64, .uids = true});
  if (!tree) return false;
  std::vector<plist::Node*> nodes;
  std::uint64_t largestUid = 0;
  std::vector<std::string> texts;
  const std::size_t changes = 1 + below(3);
  for (std::size_t change = 0; change < changes; ++change) {
    // A change may free any node below the one it changed: look again.
    nodes.clear();
    texts.clear();
    collectNodes(*tree, nodes, largestUid, texts, 0);
    if (change == 0)
      for (const auto& text : texts)
        if (words_.size() < 4096) addWord(text);
    plist::Node& node = *nodes[below(nodes.size())];
    plist::Node& donor = *nodes[below(nodes.size())];
    switch (below(10)) {
      case 0: {  // another object in its place
        plist::Node copy = donor;
        node = std::move(copy);
        break;
      }
      case 1:  // a reference bent to another object
        if (node.get<plist::Uid>() || chance(30)) node = plist::Uid{below(largestUid + 3)};
        break;
      case 2:  // an interesting number
        if (chance(70))
          node = kInterestingIntegers[below(std::size(kInterestingIntegers))];
        else
          node = kInterestingReals[below(std::size(kInterestingReals))];
        break;
      case 3:  // a word of the corpus or of the code's comparisons
        node = someWord();
        break;
      case 4:  // a text or data made long
        if (auto* text = node.get<std::string>()) {
          std::string longer;
          const std::size_t times = 2 + below(256);
          for (std::size_t i = 0; i < times && longer.size() < maxLength / 2; ++i) longer += *text + "x";
          node = std::move(longer);
        } else if (auto* bytes = node.get<platform::Data>()) {
          bytes->resize(std::min(maxLength / 2, bytes->size() * 2 + below(64)));
        }
        break;
      case 5:  // elements repeated, removed or swapped
        if (auto* array = node.get<plist::Array>(); array && !array->empty()) {
          const std::size_t at = below(array->size());
          if (chance(40)) {
            const plist::Node element = (*array)[at];
            array->insert(array->begin() + static_cast<std::ptrdiff_t>(at), 1 + below(64), element);
          } else if (chance(50)) {
            array->erase(array->begin() + static_cast<std::ptrdiff_t>(at));
          } else {
            std::swap((*array)[at], (*array)[below(array->size())]);
          }
        }
        break;
      case 6:  // entries removed, renamed or added
        if (auto* dict = node.get<plist::Dict>()) {
          if (!dict->empty() && chance(40)) {
            dict->erase(dict->begin() + static_cast<std::ptrdiff_t>(below(dict->size())));
          } else if (!dict->empty() && chance(50)) {
            (*dict)[below(dict->size())].first = someWord();
          } else {
            dict->emplace_back(someWord(), donor);
          }
        }
        break;
      case 7:  // another kind of value
        switch (below(6)) {
          case 0:
            node = plist::Node(chance(50));
            break;
          case 1:
            node = plist::Array{};
            break;
          case 2:
            node = plist::Dict{};
            break;
          case 3:
            node = platform::Data(below(32), 0x41);
            break;
          case 4:
            node = platform::Date{static_cast<double>(below(1u << 30))};
            break;
          default:
            node = plist::Node();
            break;
        }
        break;
      case 8: {  // wrapped in a collection
        plist::Node inner = std::move(node);
        if (chance(50))
          node = plist::Array{std::move(inner)};
        else
          node = plist::Dict{{someWord(), std::move(inner)}};
        break;
      }
      default:  // a number nudged
        if (auto* integer = node.get<std::int64_t>())
          *integer = static_cast<std::int64_t>(static_cast<std::uint64_t>(*integer) + below(9) - 4);
        else if (auto* real = node.get<double>())
          *real = *real * 2 + 1;
        break;
    }
  }

  Bytes out;
  if (binary) {
    auto written = plist::writeBinary(*tree);
    if (!written) return false;
    out = std::move(*written);
  } else {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    appendXML(xml, *tree);
    xml += "</plist>\n";
    out.assign(xml.begin(), xml.end());
  }
  if (out.size() > maxLength) return false;
  data = std::move(out);
  return true;
}

// Changes where a binary property list says its objects are: offsets that
// point at other objects (sharing, cycles), references to other objects, the
// trailer's sizes, count and top object, an object's marker.
bool Mutator::mutateBinaryLayout(Bytes& data) {
  constexpr std::size_t kTrailer = 32;
  if (data.size() < 8 + kTrailer + 1) return false;
  std::uint8_t* trailer = data.data() + data.size() - kTrailer;
  const unsigned offsetSize = trailer[6];
  const unsigned refSize = trailer[7];
  const std::uint64_t count = getInteger(trailer + 8, 8, true);
  const std::uint64_t table = getInteger(trailer + 24, 8, true);
  const std::uint64_t limit = data.size() - kTrailer;
  if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || count == 0 || table > limit ||
      count > (limit - table) / offsetSize)
    return false;
  auto offsetAt = [&](std::uint64_t index) { return data.data() + table + index * offsetSize; };
  auto objectAt = [&](std::uint64_t index) -> std::uint64_t {
    const std::uint64_t offset = getInteger(offsetAt(index), offsetSize, true);
    return offset < limit ? offset : 0;
  };
  switch (below(6)) {
    case 0:  // an offset that points at another object
      std::memcpy(offsetAt(below(count)), offsetAt(below(count)), offsetSize);
      return true;
    case 1: {  // an offset nudged
      std::uint8_t* at = offsetAt(below(count));
      putInteger(at, getInteger(at, offsetSize, true) + below(9) - 4, offsetSize, true);
      return true;
    }
    case 2:
    case 3: {  // a reference of a container bent to another object
      for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint64_t offset = objectAt(below(count));
        if (offset == 0) continue;
        const std::uint8_t marker = data[offset];
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xC && type != 0xD) continue;
        std::uint64_t elements = marker & 0x0F;
        std::uint64_t start = offset + 1;
        if (elements == 0xF) {
          if (offset + 2 >= limit) continue;
          const unsigned width = 1u << (data[offset + 1] & 0x3);
          if (offset + 2 + width > limit) continue;
          elements = getInteger(data.data() + offset + 2, width, true);
          start = offset + 2 + width;
        }
        const std::uint64_t refs = elements * (type == 0xD ? 2 : 1);
        if (refs == 0 || refs > (limit - start) / refSize) continue;
        std::uint8_t* ref = data.data() + start + below(refs) * refSize;
        putInteger(ref, chance(80) ? below(count) : below(count + 3), refSize, true);
        return true;
      }
      return false;
    }
    case 4:  // the trailer
      switch (below(4)) {
        case 0:
          putInteger(trailer + 16, below(count + 1), 8, true);  // top object
          break;
        case 1:
          putInteger(trailer + 8, count + below(5) - 2, 8, true);  // object count
          break;
        case 2:
          trailer[6 + below(2)] = static_cast<std::uint8_t>(1u << below(4));  // a size
          break;
        default:
          putInteger(trailer + 24, table + below(9) - 4, 8, true);  // the table's place
          break;
      }
      return true;
    default: {  // an object's marker: another type or count
      const std::uint64_t offset = objectAt(below(count));
      if (offset == 0) return false;
      data[offset] = chance(50) ? static_cast<std::uint8_t>((data[offset] & 0x0F) | (below(16) << 4))
                                : static_cast<std::uint8_t>((data[offset] & 0xF0) | below(16));
      return true;
    }
  }
}

}  // namespace tarnovel::fuzz
