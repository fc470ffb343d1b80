#pragma once

// Which fade curve shapes the fade of each feature of each fixture. Every cue
// owns three configurations (crossfade, fade in, fade out), every preset and
// every sequence one; runners build short-lived ones for a single fade.
//
// A configuration is an ordered list of items. Item 0, the default item,
// applies to everything; each later item pairs criteria (features and/or
// fixture UUIDs) with its own curve. For a fixture and a feature the first
// matching item among items 1 ... n wins, else item 0. The list always keeps
// three invariants: at least one item, empty criteria on item 0, non-empty
// criteria on every other item.
//
//   auto configuration = FadeConfiguration::makeDefault();     // one item, the rising line
//   configuration->setGetUndoManager([weak] { ... });           // installed by the owner
//   configuration->setChangeCallback([weak] { ... });
//   auto items = configuration->items();
//   items.push_back(FadeConfiguration::Item::make(curve, {{Feature::color}, {}}));
//   configuration->setItems(std::move(items));                  // one undo step
//   const Curve& curve = configuration->curveFor(fixtureID, Feature::color);
//
// Every change, undo and redo included, goes through setItems: observers of
// "items" are told before and after the store, an undo action restoring the
// previous list is registered unless the lists are equal, and the owner's
// change callback runs after every store (an equal list too).
//
// Owners keep a configuration as data: the binary property list of the
// encoded form ({"items": [{"id", "criteria": {"features", "fixtureIDs"},
// "curve"}]}), nothing at all for a default configuration. A stored list
// that breaks the invariants fails its own decoding (the owner keeps its
// default configuration); a list breaking them from program code is a
// programming error.
//
// Threads: the main thread, with the rest of the document model. The mixing
// engine receives the items as a copy (a value).

#include "TarnovelBase/Curve.h"
#include "TarnovelBase/Feature.h"
#include "platform/coding/CodingError.h"
#include "platform/core/Data.h"
#include "platform/core/UUID.h"
#include "platform/notify/ObservableObject.h"

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace tarnovel::platform {
class Encoder;
class Decoder;
class UndoManager;
struct Error;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

class Document;

// What a fade item applies to: an empty set means every feature (every
// fixture). UUIDs of fixtures that no longer exist stay and never match.
struct FadeItemCriteria {
  std::unordered_set<Feature> features;
  std::unordered_set<platform::UUID> fixtureIDs;

  // Both sets empty: the criteria of the default item.
  static const FadeItemCriteria& empty();
  bool isEmpty() const { return features.empty() && fixtureIDs.empty(); }
  bool matches(const platform::UUID& fixtureID, const Feature& feature) const;

  // The label of the item in the fade curve editor: the text of
  // "FadeCurves-DefaultCurveName" for empty criteria; otherwise the feature
  // names in display order, then the project's fixtures of the criteria by
  // short name, the first two joined by ", " and followed by the text of
  // "EllipsisSuffix" when there are more.
  std::string displayTitle(const Document& document) const;
  // Empty for empty criteria; otherwise the text of
  // "FadeCurves-ItemToolTipPrefix", then a line of all feature names and a
  // line of all fixture names (each only when there are some).
  std::string displayToolTip(const Document& document) const;

  friend bool operator==(const FadeItemCriteria&, const FadeItemCriteria&) = default;
  // {"features": [text], "fixtureIDs": [UUID text]}; repeated entries collapse.
  void encode(platform::Encoder& encoder) const;
  static FadeItemCriteria decode(platform::Decoder& decoder);
};

class FadeConfiguration final : public platform::ObservableObject {
  struct Private {};

 public:
  struct Item {
    platform::UUID id;
    FadeItemCriteria criteria;
    Curve curve;

    // A new item with a fresh identifier.
    static Item make(Curve curve, FadeItemCriteria criteria = FadeItemCriteria::empty());
    friend bool operator==(const Item&, const Item&) = default;
    // {"id", "criteria", "curve"}: every key required.
    void encode(platform::Encoder& encoder) const;
    static Item decode(platform::Decoder& decoder);
  };
  using Items = std::vector<Item>;

  // How the fade curve editor shows a configuration.
  enum class FadeDirection { fadeIn, fadeOut };

  using GetUndoManager = std::function<platform::UndoManager*()>;
  using ChangeCallback = std::function<void()>;

  // Straight from (0, 0) to (1, 1), and from (0, 1) to (1, 0).
  static const Curve& risingLine();
  static const Curve& fallingLine();

  // A list that breaks the invariants is a programming error.
  static std::shared_ptr<FadeConfiguration> make(Items items);
  // One item with a fresh identifier, empty criteria and the curve.
  static std::shared_ptr<FadeConfiguration> makeDefault(const Curve& curve = risingLine());
  // The invariant the list breaks, in words; none for a sound list.
  static std::optional<std::string> invariantViolation(const Items& items);

  FadeConfiguration(Private, Items items);

  const Items& items() const { return items_; }
  // The store described at the top of this file.
  void setItems(Items items);
  // One item, empty criteria, the rising or the falling line.
  bool isDefault() const;
  // Every curve becomes its vertical mirror image (x, 1 - y), keeping ids,
  // criteria and segment types; one change (one undo step, one callback).
  void mirrorCurves();
  // The same items, each curve mirrored: the fade-out form of a list.
  static Items mirroredItems(const Items& items);

  // The curve of the first matching item among items 1 ... n, else item 0's.
  const Curve& curveFor(const platform::UUID& fixtureID, const Feature& feature) const {
    return curveFor(items_, fixtureID, feature);
  }
  static const Curve& curveFor(const Items& items, const platform::UUID& fixtureID, const Feature& feature);

  const GetUndoManager& getUndoManager() const { return getUndoManager_; }
  void setGetUndoManager(GetUndoManager getUndoManager) { getUndoManager_ = std::move(getUndoManager); }
  const ChangeCallback& changeCallback() const { return changeCallback_; }
  void setChangeCallback(ChangeCallback changeCallback) { changeCallback_ = std::move(changeCallback); }

  // Equal item lists; identity and the closures play no part.
  friend bool operator==(const FadeConfiguration& a, const FadeConfiguration& b) {
    return a.items_ == b.items_;
  }

  // ---- The encoded form

  void encode(platform::Encoder& encoder) const;
  // Fails (dataCorrupted) for a list that breaks the invariants.
  static std::shared_ptr<FadeConfiguration> decode(platform::Decoder& decoder);
  // The binary property list that owners store.
  std::expected<platform::Data, platform::CodingError> propertyListData() const;
  static std::expected<std::shared_ptr<FadeConfiguration>, platform::CodingError> fromPropertyListData(
      std::span<const std::uint8_t> data);
  // The form of files written before 5.3: a keyed archive whose
  // "fadeConfiguration" holds the encoded form. None for anything unreadable.
  static std::shared_ptr<FadeConfiguration> fromLegacyArchiveData(std::span<const std::uint8_t> data);
  // Writes that legacy form (for tests and tools that make old files).
  std::expected<platform::Data, platform::Error> legacyArchiveData() const;

  // "items" (read only; observable).
  static const platform::ObservableClass& staticClass();
  const platform::ObservableClass& observableClass() const override { return staticClass(); }

 private:
  Items items_;
  GetUndoManager getUndoManager_;
  ChangeCallback changeCallback_;
};

}  // namespace tarnovel

template <>
struct tarnovel::platform::CodingTraits<std::shared_ptr<tarnovel::FadeConfiguration>> {
  static void encode(Encoder& encoder, const std::shared_ptr<tarnovel::FadeConfiguration>& configuration) {
    configuration->encode(encoder);
  }
  static std::shared_ptr<tarnovel::FadeConfiguration> decode(Decoder& decoder) {
    return tarnovel::FadeConfiguration::decode(decoder);
  }
};
