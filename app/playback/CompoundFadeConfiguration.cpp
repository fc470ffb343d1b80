#include "app/playback/CompoundFadeConfiguration.h"

#include "app/playback/FadeConfiguration.h"
#include "platform/log/Assert.h"

namespace tarnovel {

std::shared_ptr<CompoundFadeConfiguration> CompoundFadeConfiguration::make(
    std::vector<std::shared_ptr<FadeConfiguration>> fadeConfigurations,
    std::int64_t determinantConfigurationIndex) {
  return std::make_shared<CompoundFadeConfiguration>(std::move(fadeConfigurations),
                                                     determinantConfigurationIndex);
}

CompoundFadeConfiguration::CompoundFadeConfiguration(
    std::vector<std::shared_ptr<FadeConfiguration>> fadeConfigurations,
    std::int64_t determinantConfigurationIndex)
    : fadeConfigurations_(std::move(fadeConfigurations)),
      determinantConfigurationIndex_(determinantConfigurationIndex) {
  // Unsigned, so that a negative index fails as well.
  if (static_cast<std::uint64_t>(determinantConfigurationIndex_) >= fadeConfigurations_.size())
    platform::fatal("The determinant configuration index lies outside the fade configurations!");
  for (const auto& configuration : fadeConfigurations_) {
    if (!configuration) platform::fatal("A compound fade configuration was given no configuration!");
    pipeline_.push_back(configuration->observe("items", platform::ObservingOptions::prior,
                                               [this](const platform::KeyValueChange& change) {
                                                 if (change.isPrior) notifyObservers(Change{});
                                               }));
  }
}

const FadeConfiguration& CompoundFadeConfiguration::determinantConfiguration() const {
  return *fadeConfigurations_[static_cast<std::size_t>(determinantConfigurationIndex_)];
}

bool operator==(const CompoundFadeConfiguration& a, const CompoundFadeConfiguration& b) {
  if (a.fadeConfigurations_.size() != b.fadeConfigurations_.size()) return false;
  if (a.determinantConfigurationIndex_ != b.determinantConfigurationIndex_) return false;
  for (std::size_t i = 0; i < a.fadeConfigurations_.size(); ++i)
    if (!(*a.fadeConfigurations_[i] == *b.fadeConfigurations_[i])) return false;
  return true;
}

}  // namespace tarnovel
