// Other implementations of the format check ours: libplist (C) and Python's
// plistlib. What they read of our output must be what we wrote, and what
// they write we must read.

#include "platform/plist/PropertyList.h"

#include "platform/plist/tests/support/PropertyListSamples.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include <unistd.h>

using namespace tarnovel::test;
using tarnovel::platform::Data;
using tarnovel::platform::Date;

namespace fs = std::filesystem;

namespace {

struct PlistFree {
  void operator()(plist_t plist) const { plist_free(plist); }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Data readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const fs::path& file, const Data& data) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A private TARNOVEL_HOME holding the files each test exchanges.
class PlistTools : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnovel-plist-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    ::setenv("TARNOVEL_HOME", folder_.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TARNOVEL_HOME");
    fs::remove_all(folder_);
  }

  fs::path folder_;
};

}  // namespace

// libplist reads our binary form and writes it back as XML (references as
// CF$UID dictionaries), which must be what we wrote.
TEST_F(PlistTools, OurBinaryFormIsReadByLibplist) {
  const plist::Node tree = sampleTree(true);
  auto data = plist::writeBinary(tree);
  ASSERT_TRUE(data);
  plist_t parsed = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(data->data()), static_cast<std::uint32_t>(data->size()),
                 &parsed);
  ASSERT_NE(parsed, nullptr);
  PlistPtr owner(parsed);
  char* xml = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(parsed, &xml, &length);
  ASSERT_NE(xml, nullptr);
  std::string xmlText(xml, length);
  std::free(xml);
  auto back = plist::read(bytes(xmlText), {.uids = true});
  ASSERT_TRUE(back) << back.error().debugDescription() << "\n" << xmlText;
  EXPECT_EQ(*back, tree);
}

// libplist wrote the keyed archives and the user defaults before they moved
// to our writer: its files must read the same.
TEST_F(PlistTools, LibplistsBinaryFormIsRead) {
  plist_t root = plist_new_dict();
  PlistPtr owner(root);
  plist_dict_set_item(root, "text", plist_new_string("Grüße"));
  plist_dict_set_item(root, "negative", plist_new_uint(static_cast<std::uint64_t>(-7)));
  plist_dict_set_item(root, "big", plist_new_uint(1ULL << 40));
  plist_dict_set_item(root, "real", plist_new_real(-0.5));
  plist_dict_set_item(root, "flag", plist_new_bool(1));
  plist_dict_set_item(root, "data", plist_new_data("\x00\x01", 2));
  plist_dict_set_item(root, "date", plist_new_date(-10, 500000));
  plist_dict_set_item(root, "reference", plist_new_uid(258));
  plist_t array = plist_new_array();
  for (int i = 0; i < 300; ++i) plist_array_append_item(array, plist_new_uint(i));  // two-byte references
  plist_dict_set_item(root, "array", array);
  char* bin = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root, &bin, &length);
  ASSERT_NE(bin, nullptr);
  Data data(bin, bin + length);
  std::free(bin);

  auto tree = plist::read(data, {.uids = true});
  ASSERT_TRUE(tree) << tree.error().debugDescription();
  EXPECT_EQ(*tree->find("text"), plist::Node("Grüße"));
  EXPECT_EQ(*tree->find("negative"), plist::Node(-7));
  EXPECT_EQ(*tree->find("big"), plist::Node(1ULL << 40));
  EXPECT_EQ(*tree->find("real"), plist::Node(-0.5));
  EXPECT_EQ(*tree->find("flag"), plist::Node(true));
  EXPECT_EQ(*tree->find("data"), plist::Node(Data{0, 1}));
  EXPECT_EQ(*tree->find("date"), plist::Node(Date{-9.5}));
  EXPECT_EQ(*tree->find("reference"), plist::Node(plist::Uid{258}));
  ASSERT_EQ(tree->find("array")->get<plist::Array>()->size(), 300u);
  EXPECT_EQ(tree->find("array")->get<plist::Array>()->back(), plist::Node(299));
}

// Python's plistlib checks a file of ours value by value, writes it back in
// both forms, and we read both.
TEST_F(PlistTools, PythonReadsOurFileAndWeReadItsForms) {
  plist::Node tree(plist::Dict{
      {"text", "Bühne – vorn 🎛"},
      {"nul", std::string("a\0b", 3)},
      {"negative", INT64_MIN},
      {"unsigned", UINT64_MAX},
      {"real", -0.1},
      {"nan", NAN},
      {"flags", plist::Array{true, false}},
      {"data", Data{0, 0xFF, 0x10}},
      {"date", Date{86400.0 * 365 * 30}},  // 2030-12-24, whole seconds: plistlib's XML dates have no fraction
      {"old date", Date{-86400.0 * 365 * 60}},
      {"uid", plist::Uid{70000}},
      {"shared", plist::Array{"same", "same", 0.5, 0.5}},
      {"nested", plist::Dict{{"empty", plist::Dict{}}, {"list", plist::Array{}}}},
  });
  auto data = plist::writeBinary(tree);
  ASSERT_TRUE(data);
  const fs::path ours = folder_ / "ours.plist";
  writeAll(ours, *data);
  std::ofstream(folder_ / "check.py") << R"(import datetime, math, plistlib, sys
d = plistlib.load(open(sys.argv[1], "rb"))
assert d["text"] == "Bühne – vorn 🎛", d["text"]
assert d["nul"] == "a\0b"
assert d["negative"] == -2**63 and d["unsigned"] == 2**64 - 1
assert d["real"] == -0.1 and math.isnan(d["nan"])
assert d["flags"] == [True, False]
assert d["data"] == b"\x00\xff\x10"
epoch = datetime.datetime(2001, 1, 1)
assert d["date"] == epoch + datetime.timedelta(seconds=86400 * 365 * 30), d["date"]
assert d["old date"] == epoch - datetime.timedelta(seconds=86400 * 365 * 60), d["old date"]
assert d["uid"] == plistlib.UID(70000)
assert d["shared"] == ["same", "same", 0.5, 0.5]
assert d["nested"] == {"empty": {}, "list": []}
plistlib.dump(d, open(sys.argv[2], "wb"), fmt=plistlib.FMT_BINARY, sort_keys=False)
def xml_form(v):
    if isinstance(v, plistlib.UID): return {"CF$UID": v.data}
    if isinstance(v, dict): return {k: xml_form(e) for k, e in v.items()}
    if isinstance(v, list): return [xml_form(e) for e in v]
    return v
x = xml_form(d)
del x["nul"]  # XML has no form for a NUL character
plistlib.dump(x, open(sys.argv[3], "wb"), fmt=plistlib.FMT_XML, sort_keys=False)
)";
  const fs::path binary = folder_ / "binary.plist";
  const fs::path xml = folder_ / "xml.plist";
  const std::string command = "python3 '" + (folder_ / "check.py").string() + "' '" + ours.string() + "' '" +
                              binary.string() + "' '" + xml.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  auto fromBinary = plist::read(readAll(binary), {.uids = true});
  ASSERT_TRUE(fromBinary) << fromBinary.error().debugDescription();
  EXPECT_EQ(*fromBinary, tree);
  auto fromXML = plist::read(readAll(xml), {.uids = true});
  ASSERT_TRUE(fromXML) << fromXML.error().debugDescription();
  plist::Dict& entries = *tree.get<plist::Dict>();
  std::erase_if(entries, [](const auto& entry) { return entry.first == "nul"; });
  EXPECT_EQ(*fromXML, tree);
}
