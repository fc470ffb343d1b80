#pragma once

// Ready-made looks for the fixtures of a project: for at most three fixture
// types (those with the fewest fixtures first) a group of colour presets (or,
// for a type without colours, of intensity presets), a group of gobo presets
// and a group of pan/tilt presets at the top of the preset list. Each preset
// is a plain preset whose content is written through an editing copy; a group
// that ends up empty is taken out again.
//
//   SamplePresetsCreator creator(presetList, /*random=*/{});
//   if (!creator.createSamplePresets(document->fixtures()->allFixtures())) showCouldNotCreateAlert();
//
// The random draws (which named colours a colour fixture gets, whether a
// gobo rotates) come from the random source; tests give a seeded one.
//
// Threads: main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarnovel {

class Document;
class Fixture;
class FixtureSpec;
class Preset;
class ZQPresetGroup;
class ZQTreeNode;

// Told of every node put into the preset tree and of every node about to be
// taken out (the preset list updates its outline). Held weakly.
class SamplePresetsCreatorDelegate {
 public:
  virtual ~SamplePresetsCreatorDelegate() = default;
  virtual void insertNodes(const std::shared_ptr<ZQTreeNode>& node) = 0;
  virtual void removeNodes(const std::shared_ptr<ZQTreeNode>& node) = 0;
};

class SamplePresetsCreator {
 public:
  // Uniform random 64-bit values.
  using RandomSource = std::function<std::uint64_t()>;
  using Fixtures = std::vector<std::shared_ptr<Fixture>>;

  // At most this many preset names are drawn for a colour group: when the
  // named colours' texts are not all different, fewer than five presets are
  // made instead of drawing for ever.
  static constexpr int kMaximumColorDraws = 200;

  // Without a random source the system's is used.
  explicit SamplePresetsCreator(std::weak_ptr<SamplePresetsCreatorDelegate> delegate,
                                RandomSource random = {});

  // Into the current project; true when some fixture type got a group.
  bool createSamplePresets(const Fixtures& fixtures);

  // Each gets the fixtures of one type and the type's display name; true
  // when its group was kept.
  bool createColorPresets(const Fixtures& fixtures, const std::string& displayName);
  bool createIntensityPresets(const Fixtures& fixtures, const std::string& displayName);
  bool createGoboPresets(const Fixtures& fixtures, const std::string& displayName);
  bool createPanTiltPresets(const Fixtures& fixtures, const std::string& displayName);

 private:
  std::shared_ptr<ZQPresetGroup> makeGroup(const std::string& displayName, const std::string& featureName);
  bool finishGroup(const std::shared_ptr<ZQPresetGroup>& group);
  std::shared_ptr<Preset> addPreset(const std::shared_ptr<ZQPresetGroup>& group, const std::string& name);
  void tellInserted(const std::shared_ptr<ZQTreeNode>& node);

  std::weak_ptr<SamplePresetsCreatorDelegate> delegate_;
  RandomSource random_;
};

}  // namespace tarnovel
