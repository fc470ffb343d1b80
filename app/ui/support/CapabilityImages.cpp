#include "app/ui/support/CapabilityImages.h"

#include "platform/ui/ImageCatalog.h"
#include "profiles/ZQCapability.h"

#include <regex>

namespace tarnovel {

namespace {

std::optional<std::string> firstCapture(const std::regex& pattern, std::string_view text) {
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, pattern) || match.size() < 2) return std::nullopt;
  return match[1].str();
}

}  // namespace

std::optional<std::string> capabilityKeyFromClassName(std::string_view className) {
  static const std::regex fine("ZQ([a-zA-Z]+)FineCapability");
  static const std::regex plain("ZQ([a-zA-Z]+)Capability");
  if (auto key = firstCapture(fine, className)) return key;
  return firstCapture(plain, className);
}

std::optional<std::string> capabilityImageNameForClassName(std::string_view className) {
  static constexpr std::string_view kGoboKinds[] = {
      "ZQGoboCapability",      "ZQGoboRotationCapability",  "ZQGoboRotationFineCapability",
      "ZQGoboAngleCapability", "ZQGoboAngleFineCapability", "ZQGoboShakeCapability"};
  static constexpr std::string_view kPrismKinds[] = {"ZQPrismRotationCapability", "ZQPrismAngleCapability",
                                                     "ZQPrismAngleFineCapability"};
  for (auto kind : kGoboKinds)
    if (className == kind) return "Capabilities/GoboWheel";
  if (className == "ZQPanTiltSpeedCapability") return "Capabilities/Speed";
  for (auto kind : kPrismKinds)
    if (className == kind) return capabilityImageNameForClassName("ZQPrismCapability");
  if (className == "ZQShutterStrobeCapability") return "Capabilities/Strobe";
  if (auto key = capabilityKeyFromClassName(className)) return "Capabilities/" + *key;
  return std::nullopt;
}

CapabilityImages& CapabilityImages::shared() {
  static CapabilityImages images;
  return images;
}

QIcon CapabilityImages::imageForClassName(std::string_view className) {
  if (auto cached = cache_.find(className); cached != cache_.end()) return cached->second;
  const auto name = capabilityImageNameForClassName(className);
  const auto& catalog = platform::ui::ImageCatalog::shared();
  if (!name || !catalog.contains(*name)) return {};
  QIcon icon = catalog.named(*name);
  if (!icon.isNull()) cache_.emplace(std::string(className), icon);
  return icon;
}

QIcon CapabilityImages::image(const ZQCapabilityClass& kind) {
  return imageForClassName(kind.className());
}

}  // namespace tarnovel
