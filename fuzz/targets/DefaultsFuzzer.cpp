// User defaults files: a settings file as the program finds it at start,
// every stored key read in every typed way, then a change written back.

#include "fuzz/driver/FuzzTarget.h"
#include "platform/defaults/Defaults.h"
#include "platform/plist/PropertyList.h"

using namespace tarnovel::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto path = tarnovel::fuzz::writeScratchFile("org.tarnovel.Tarnovel.plist", {data, size});
  // The keys to ask for: what the file holds, as far as it can be read.
  std::vector<std::string> keys{"missing"};
  if (auto tree = plist::read({data, size})) {
    if (const auto* entries = tree->get<plist::Dict>())
      for (const auto& [key, value] : *entries)
        if (keys.size() < 32) keys.push_back(key);
  }
  Defaults defaults(path);
  defaults.registerDefaults({{"registered", DefaultsValue(std::int64_t{3})}});
  for (const auto& key : keys) {
    (void)defaults.objectForKey(key);
    (void)defaults.boolForKey(key);
    (void)defaults.integerForKey(key);
    (void)defaults.doubleForKey(key);
    (void)defaults.stringForKey(key);
    (void)defaults.dataForKey(key);
    (void)defaults.dateForKey(key);
    (void)defaults.arrayForKey(key);
    (void)defaults.dictionaryForKey(key);
  }
  defaults.setString("changed", "by the fuzzer");
  defaults.removeObjectForKey(keys.back());
  (void)defaults.synchronize();
  return 0;
}
