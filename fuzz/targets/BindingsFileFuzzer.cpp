// Bindings files (".tarnovelbindings"): read as the import of a bindings
// configuration reads them, every binding's trigger and action looked at as
// the editors do, then the configuration written again and read back.

#include "app/excon/model/Binding.h"
#include "app/excon/model/BindingsCategory.h"
#include "app/excon/model/BindingsConfiguration.h"
#include "fuzz/driver/FuzzTarget.h"

using namespace tarnovel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerExconModelArchivedClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = BindingsConfiguration::configurationWithData({data, size});
  if (!read) return 0;
  const auto& configuration = **read;
  // The category of every configuration read is one of the three.
  (void)bindingsCategoryDisplayName(configuration.categoryID());
  for (const auto& binding : configuration.allBindings()) {
    const auto& trigger = *binding->trigger();
    if (trigger.categoryID() != configuration.categoryID()) __builtin_trap();
    (void)binding->description();
    (void)triggerTypeDisplayName(trigger.type());
    const auto& action = *binding->action();
    (void)action.activationBehavior();
    (void)action.metaModifier();
    (void)action.fixtureUUID();
    if (auto type = action.actionType()) (void)displayNameForActionType(*type);
    if (auto property = action.property())
      (void)fixturePropertyIsApplicableForTriggerType(*property, trigger.type());
  }
  auto bytes = configuration.fileData();
  if (!bytes) return 0;
  auto again = BindingsConfiguration::configurationWithData(*bytes);
  if (!again || (*again)->allBindings().size() != configuration.allBindings().size()) __builtin_trap();
  return 0;
}
