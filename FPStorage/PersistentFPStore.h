#pragma once

// One stored look (a preset, the document's defaults and overrides): per
// fixture UUID a persistent container with the features the look defines
// and their payloads, and a list of effects, each covering some beams of
// some fixtures.
//
//   auto store = PersistentFPStore::make(/*isMutable*/ true);
//   store->setGetUndoManager([&] { return &undoManager; });
//   store->setChangeNotifier([&](const PersistentFPStore::Change& change) { ... });
//   store->setSpeculator([&](const platform::UUID& id) { return specFor(id); });
//   store->matchFixtures(documentFixtureIDs);
//   store->container(fixtureID)->node(FPCNodeSelector::fixture).setFocusPayload(...);
//   store->addEffect(effect, EffectExtent::allBeamsOfFixtures({fixtureID}));
//
// Decisions callers rely on:
// - Mutability is the lock's type, fixed for life. A mutable store owns
//   containers that report to it and register undo with its undo manager,
//   and MutableEffects whose undo goes to the same manager (none while
//   disablesUndo is set). An immutable store holds immutable containers and
//   Effects, locks nothing and may be read from any thread; changing one is
//   a programming error, except writing its effects list.
// - Change reports (the change notifier, on the thread that made the change):
//   `property` (fixture, feature) for a payload or definition change of a
//   container, or for a fixture entering or leaving an effect's extent;
//   `effects` when the effects list is replaced.
// - Effects and definitions stay in step: a fixture entering an effect's
//   extent gets the effect's feature defined; one that leaves it with all its
//   beams loses the feature unless another effect on that feature still
//   covers it. Undoing an extent change reports the fixtures again after the
//   extent is back.
// - The store's lock guards the containers, their inverse map and the
//   effects; it is never held while the store calls a container, an effect,
//   the undo manager or one of its owner's functions. A container's lock
//   comes before the store's; the store never takes a container's lock while
//   it holds its own.
// - Copies (copy) take the source's mutability or the other one; an
//   immutable copy of an immutable store is the store itself. Containers that
//   define nothing are not copied; effects keep the source's order.
// - The archived record (encode / decode) is in PersistentFPStoreArchive.cpp;
//   adoption between stores in FPAdoption.cpp.

#include "FPStorage/Effect.h"
#include "FPStorage/EffectExtent.h"
#include "FPStorage/PconLock.h"
#include "FPStorage/PersistentFPContainer.h"
#include "TarnovelBase/Feature.h"
#include "platform/core/UUID.h"
#include "platform/dispatch/Locks.h"

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarnovel::platform {
class UndoManager;
class Encoder;
class Decoder;
template <class T>
struct CodingTraits;
}  // namespace tarnovel::platform

namespace tarnovel {

class FixtureSpec;
class TemporaryFPStore;
struct FPAdoptionFilter;

class PersistentFPStore final : public PersistentFPContainerOwner,
                                public std::enable_shared_from_this<PersistentFPStore> {
  struct Private {};

 public:
  struct Change {
    enum class Kind { property, effects };
    Kind kind = Kind::effects;
    platform::UUID fixtureID;  // property only
    Feature feature = Feature::onOff;

    static Change property(platform::UUID fixtureID, Feature feature) {
      return {Kind::property, fixtureID, std::move(feature)};
    }
    static Change effects() { return {}; }
    friend bool operator==(const Change&, const Change&) = default;
  };

  using GetUndoManager = std::function<platform::UndoManager*()>;
  using ChangeNotifier = std::function<void(const Change&)>;
  using Speculator = std::function<std::shared_ptr<const FixtureSpec>(const platform::UUID&)>;
  using Containers = std::unordered_map<platform::UUID, std::shared_ptr<PersistentFPContainer>>;
  using Effects = std::vector<std::shared_ptr<Effect>>;
  using EffectsMap = std::map<std::shared_ptr<Effect>, std::shared_ptr<Effect>>;
  using FixtureIDs = std::unordered_set<platform::UUID>;

  // ---- Construction

  // Empty.
  static std::shared_ptr<PersistentFPStore> make(bool isMutable);
  // The designated construction: a mutable store takes the containers as
  // their owner and gives its MutableEffects its effect undo function. One
  // container under two fixture IDs stops the program.
  static std::shared_ptr<PersistentFPStore> make(Containers containers, Effects effects, bool isMutable);
  // From the scratch store of an old archive: each node tree becomes a
  // container (the first failure is passed on), each effect a copy of the
  // store's mutability.
  static std::expected<std::shared_ptr<PersistentFPStore>, PersistentFPContainer::FillError> make(
      const TemporaryFPStore& temporary, bool isMutable);
  // Snapshots of live fixture states, keyed by their specs' fixture IDs
  // (missing or shared IDs stop the program).
  static std::shared_ptr<PersistentFPStore> makeFromFixtureStates(
      std::span<const PersistentFPSnapshotSource* const> states, bool isMutable);
  // A copy with the given mutability, unconnected to any owner; `effectsMap`
  // receives each source effect with its copy.
  static std::shared_ptr<PersistentFPStore> copy(const std::shared_ptr<PersistentFPStore>& source,
                                                 bool isMutable);
  static std::shared_ptr<PersistentFPStore> copy(const std::shared_ptr<PersistentFPStore>& source,
                                                 bool isMutable, EffectsMap& effectsMap);

  // The archived record; errors are thrown as platform coding errors.
  void encode(platform::Encoder& encoder) const;
  static std::shared_ptr<PersistentFPStore> decode(platform::Decoder& decoder);

  PersistentFPStore(Private, bool isMutable);
  PersistentFPStore(const PersistentFPStore&) = delete;
  PersistentFPStore& operator=(const PersistentFPStore&) = delete;

  // ---- The owner's connections (any thread; each held under a small lock)

  GetUndoManager getUndoManager() const;
  void setGetUndoManager(GetUndoManager getUndoManager);
  bool disablesUndo() const override;
  void setDisablesUndo(bool disablesUndo);
  ChangeNotifier changeNotifier() const;
  void setChangeNotifier(ChangeNotifier changeNotifier);
  Speculator speculator() const;
  void setSpeculator(Speculator speculator);

  // ---- Reading

  bool isMutable() const { return lock_.isMutable(); }
  Containers allContainers() const;
  std::shared_ptr<PersistentFPContainer> container(const platform::UUID& fixtureID) const;
  std::optional<platform::UUID> fixtureID(const PersistentFPContainer& container) const;
  Effects effects() const;
  Effects effects(const Feature& feature) const;
  Effects effects(const Feature& feature, const platform::UUID& fixtureID) const;
  // No container defines a feature (effects are not looked at).
  bool isEmpty() const;
  // Bytes, roughly: only logged.
  std::int64_t estimatedMemoryFootprint() const;

  // ---- Changing

  void setEffects(Effects effects);
  // The effect's class mutability must be the store's.
  void addEffect(std::shared_ptr<Effect> effect);
  void addEffect(std::shared_ptr<MutableEffect> effect, EffectExtent extent);
  void setExtent(EffectExtent extent, const std::shared_ptr<MutableEffect>& effect);
  // A container for each fixture of the set (new ones mutable, with slots
  // for every standard feature), none for the others; effects lose the
  // fixtures that are gone. An immutable store does nothing.
  void matchFixtures(const FixtureIDs& fixtureIDs);
  void clear(const platform::UUID& fixtureID);
  void clear(const Feature& feature, const platform::UUID& fixtureID);
  void clear();
  // Drops the effects that cover none of the fixtures.
  void exorcizeZombieEffects(const FixtureIDs& fixtureIDs);
  void compactStorage();
  void breakUndoCoalescing();

  // ---- Adoption (FPAdoption.cpp)

  // Takes over the source's contents as the filter says; never fails (each
  // fixture's error is logged).
  void adopt(const std::shared_ptr<PersistentFPStore>& source, const std::optional<FPAdoptionFilter>& filter,
             const Speculator& speculator);
  // Fixture `destination` takes over the data of fixture `source`.
  void adopt(const platform::UUID& destination, const platform::UUID& source, const Speculator& speculator);

  // ---- PersistentFPContainerOwner

  platform::UndoManager* undoManager() const override;
  std::shared_ptr<const FixtureSpec> fixtureSpecForContainer(
      const PersistentFPContainer& container) const override;
  void containerFeaturesDidChange(const PersistentFPContainer& container,
                                  const std::vector<Feature>& features) override;

 private:
  using InverseMap = std::unordered_map<const PersistentFPContainer*, platform::UUID>;

  static InverseMap inverse(const Containers& containers);
  void takeOwnership();
  MutableEffect::GetUndoManager effectUndoFunction();
  // The undo manager for store actions: none while disabled or absent.
  platform::UndoManager* enabledUndoManager() const;
  void requireMutable(const char* operation) const;
  void notify(const Change& change) const;
  void registerReportAction(const std::shared_ptr<MutableEffect>& effect,
                            const std::vector<platform::UUID>& fixtures);
  void reportExtentChange(const std::shared_ptr<MutableEffect>& effect,
                          const std::vector<platform::UUID>& fixtures);

  mutable AnyPconLock lock_;
  Containers containers_;
  InverseMap fixtureIDsByContainer_;
  Effects effects_;

  mutable platform::UnfairLock hooksLock_;
  GetUndoManager getUndoManager_;
  bool disablesUndo_ = false;
  ChangeNotifier changeNotifier_;
  Speculator speculator_;
};

}  // namespace tarnovel

// A store held by std::shared_ptr codes as its record.
template <>
struct tarnovel::platform::CodingTraits<std::shared_ptr<tarnovel::PersistentFPStore>> {
  static void encode(Encoder& encoder, const std::shared_ptr<tarnovel::PersistentFPStore>& store) {
    store->encode(encoder);
  }
  static std::shared_ptr<tarnovel::PersistentFPStore> decode(Decoder& decoder) {
    return tarnovel::PersistentFPStore::decode(decoder);
  }
};
