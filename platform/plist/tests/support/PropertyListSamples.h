#pragma once

// Trees and hand-made files shared by the property-list tests.

#include "platform/plist/PropertyList.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel::test {

using tarnovel::platform::Data;
using tarnovel::platform::Date;
namespace plist = tarnovel::platform::plist;

inline Data bytes(std::string_view text) {
  return Data(text.begin(), text.end());
}

inline std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Every kind of node (references only when asked for, since other tools
// have no form for them outside a keyed archive).
inline plist::Node sampleTree(bool withUids) {
  plist::Dict record{
      {"ascii", "hello"},
      {"unicode", "Grüße 🎛 \xE2\x80\x94"},
      {"empty string", ""},
      {"small", 42},
      {"negative", -7},
      {"int64 min", INT64_MIN},
      {"uint64 max", UINT64_MAX},
      {"large", std::int64_t{1} << 40},
      {"real", 0.25},
      {"infinity", -HUGE_VAL},
      {"true", true},
      {"false", false},
      {"data", Data{0, 1, 2, 0xFF}},
      {"date", Date{86400 * 365}},
      {"array", plist::Array{1, "two", plist::Array{3.5}, plist::Dict{}}},
      {"empty array", plist::Array{}},
  };
  plist::Dict many;
  for (int i = 0; i < 20; ++i) many.emplace_back("key " + std::to_string(i), plist::Array{i, "shared text"});
  record.emplace_back("many", std::move(many));
  if (withUids) {
    record.emplace_back("reference", plist::Uid{0});
    record.emplace_back("references", plist::Array{plist::Uid{1}, plist::Uid{300}, plist::Uid{70000}});
  }
  return plist::Node(std::move(record));
}

inline void appendBigEndian(Data& out, std::uint64_t value, int size) {
  for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A binary property list made from raw objects, with four-byte offsets and
// references of `refSize` bytes, for shapes no writer makes.
inline Data craftBinary(const std::vector<Data>& objects, std::uint64_t top = 0, std::uint8_t refSize = 1) {
  Data out = bytes("bplist00");
  std::vector<std::uint32_t> offsets;
  for (const Data& object : objects) {
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), object.begin(), object.end());
  }
  std::uint64_t table = out.size();
  for (std::uint32_t offset : offsets) appendBigEndian(out, offset, 4);
  out.insert(out.end(), 6, 0);
  out.push_back(4);
  out.push_back(refSize);
  appendBigEndian(out, objects.size(), 8);
  appendBigEndian(out, top, 8);
  appendBigEndian(out, table, 8);
  return out;
}

// Objects 0..n-2 are arrays holding the next one twice: 2^(n-1) leaves from n objects.
inline Data doublingBinary(int levels) {
  std::vector<Data> objects;
  for (int i = 0; i < levels - 1; ++i)
    objects.push_back({0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
  objects.push_back({0x09});
  return craftBinary(objects);
}

// Arrays nested `levels` deep, each holding the next.
inline Data deepBinary(std::size_t levels) {
  std::vector<Data> objects;
  for (std::size_t i = 0; i < levels; ++i) {
    if (i + 1 == levels) {
      objects.push_back({0xA0});
    } else {
      Data object{0xA1};
      appendBigEndian(object, i + 1, 4);
      objects.push_back(std::move(object));
    }
  }
  return craftBinary(objects, 0, 4);
}

}  // namespace tarnovel::test
