#pragma once

// The icons of the capability kinds, found from the kinds' class names
// (their archived names): "ZQIntensityFineCapability" and
// "ZQIntensityCapability" show "Capabilities/Intensity", the gobo kinds the
// gobo wheel, the prism's rotation and angle kinds the prism's icon, the
// shutter the strobe. The fixture editor shows them beside capabilities and
// in its menu for adding one.
//
//   QIcon icon = CapabilityImages::shared().image(ZQZoomCapability::staticCapabilityClass());
//
// Main thread: found icons are kept (the cache has no lock); a name without
// an icon is looked up again at every call.

#include <QtGui/QIcon>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel {

class ZQCapabilityClass;

// The kind's key in its class name: the letters between "ZQ" and
// "FineCapability", else between "ZQ" and "Capability"; none when neither
// has at least one letter there ("ZQCapability").
std::optional<std::string> capabilityKeyFromClassName(std::string_view className);

// The catalogue name of a class's icon by the rules above, whether or not
// the catalogue has it; none when the name gives no key.
std::optional<std::string> capabilityImageNameForClassName(std::string_view className);

class CapabilityImages {
 public:
  static CapabilityImages& shared();

  // The icon of a class name, null when the catalogue has none.
  QIcon imageForClassName(std::string_view className);
  QIcon image(const ZQCapabilityClass& kind);

  bool isCached(std::string_view className) const { return cache_.contains(className); }

 private:
  std::map<std::string, QIcon, std::less<>> cache_;
};

}  // namespace tarnovel
