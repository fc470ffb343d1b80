#pragma once

// Checks of stored forms shared by the tests of the value types: keyed
// serialised forms through both back ends, and keyed archives read key by
// key or written by hand (older and damaged forms).

#include "TarnovelBase/ArchivedClasses.h"
#include "platform/archive/Archivable.h"
#include "platform/archive/ArchiveValue.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/coding/Coding.h"
#include "platform/coding/tests/support/CodingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tarnovel::test {

// The value's form is exactly `form` (a JSON literal) in the value tree, in a
// binary property list and in JSON text, and the value read back from each
// back end is `same` as the original.
template <class T, class Same = std::equal_to<T>>
void expectForm(const T& value, std::string_view form, Same same = {}) {
  const platform::CodingValue expected = json(form);
  auto tree = platform::encodeToValue(value);
  ASSERT_TRUE(tree) << tree.error().description();
  EXPECT_EQ(*tree, expected) << tree->description();

  auto plist = platform::encodeToPropertyList(value);
  ASSERT_TRUE(plist) << plist.error().description();
  auto plistTree = platform::readPropertyList(*plist);
  ASSERT_TRUE(plistTree);
  EXPECT_EQ(*plistTree, expected);
  auto fromPlist = platform::decodeFromPropertyList<T>(*plist);
  ASSERT_TRUE(fromPlist) << fromPlist.error().description();
  EXPECT_TRUE(same(*fromPlist, value)) << "property list: " << form;

  auto text = platform::encodeToJSON(value);
  ASSERT_TRUE(text) << text.error().description();
  EXPECT_EQ(json(*text), expected) << *text;
  auto fromJSON = platform::decodeFromJSON<T>(*text);
  ASSERT_TRUE(fromJSON) << fromJSON.error().description();
  EXPECT_TRUE(same(*fromJSON, value)) << "JSON: " << form;
}

// Writes the given keys and values and nothing else; archived under a model
// class's name it makes fixtures of older or damaged archives.
class ArchivedFields : public platform::Archivable {
 public:
  std::vector<std::pair<std::string, platform::ArchiveValue>> fields;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override {
    for (const auto& [key, value] : fields) coder.encodeValue(value, key);
  }
  bool initWithCoder(platform::KeyedUnarchiver&) override { return false; }
};

// Read in place of a model class: keeps every value stored under the listed
// keys, so that tests can look at the archived form key by key.
class ArchiveProbe : public platform::Archivable {
 public:
  static inline std::vector<std::string> keys;
  std::map<std::string, platform::ArchiveValue> values;

  void encodeWithCoder(platform::KeyedArchiver&) const override {}
  bool initWithCoder(platform::KeyedUnarchiver& coder) override {
    for (const auto& key : keys)
      if (coder.containsValueForKey(key))
        values[key] = coder.decodeValue(key, platform::AllowedClasses::anyClass());
    return true;
  }
};

inline void registerTestArchivedClasses() {
  registerTarnovelBaseArchivedClasses();
  static std::once_flag once;
  std::call_once(once, [] {
    platform::ClassRegistry::shared().registerClass<ArchivedFields>("TestArchivedFields");
    platform::ClassRegistry::shared().registerClass<ArchiveProbe>("TestArchiveProbe");
  });
}

// An archive holding, under "root", an object of `className` with the fields.
inline platform::Data archiveOfFields(std::string className,
                                      std::vector<std::pair<std::string, platform::ArchiveValue>> fields) {
  auto object = std::make_shared<ArchivedFields>();
  object->fields = std::move(fields);
  platform::KeyedArchiver archiver;
  archiver.setClassName<ArchivedFields>(std::move(className));
  archiver.encodeObject(object, "root");
  auto data = archiver.finishEncoding();
  EXPECT_TRUE(data) << data.error().debugDescription();
  return data ? *data : platform::Data{};
}

inline platform::Data archived(const std::shared_ptr<const platform::Archivable>& object) {
  auto data = platform::KeyedArchiver::archivedData(object);
  EXPECT_TRUE(data) << data.error().debugDescription();
  return data ? *data : platform::Data{};
}

// The object under "root" read back as T; null when it was not made or the
// read failed.
template <class T>
std::shared_ptr<T> unarchived(const platform::Data& data) {
  auto object = platform::KeyedUnarchiver::unarchivedObjectOfClass<T>(data);
  return object ? *object : nullptr;
}

// The values an archived object of `className` holds under the keys.
inline std::map<std::string, platform::ArchiveValue> archivedValues(const platform::Data& data,
                                                                    const std::string& className,
                                                                    std::vector<std::string> keys) {
  ArchiveProbe::keys = std::move(keys);
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  EXPECT_TRUE(unarchiver);
  if (!unarchiver) return {};
  unarchiver->setClass<ArchiveProbe>(className);
  auto probe = unarchiver->decodeTopLevelObjectOfClass<ArchiveProbe>("root");
  EXPECT_TRUE(probe && *probe) << (probe ? "no object" : probe.error().debugDescription());
  return probe && *probe ? (*probe)->values : std::map<std::string, platform::ArchiveValue>{};
}

}  // namespace tarnovel::test
