#pragma once

// The archived payload store of projects written before 5.3: one store
// object per preset ("valuesStore"), one container object per fixture, one
// beam container object per beam segment. Each object is a thin wrapper
// around a scratch object of the payload storage (a TemporaryFPCNode for a
// container, a TemporaryFPStore for a store) that reads it from and writes it
// to a keyed archive. Nothing makes new objects of these classes: they are
// read while an old project is opened, the preset turns the scratch store
// into its persistent store, and they are gone. Encoding writes the same
// layout, so that a decoded object can be archived again.
//
//   auto store = coder.decodeObjectOfClass<ZQPersistentFPStore>("valuesStore");
//   auto converted = PersistentFPStore::make(store->underlyingFPS(), store->isMutableKind());
//
// Classes (archived under these very names):
//   ZQAbstractPersistentFPContainer       never made
//   ZQPersistentFPContainer               fixture level, beam containers ZQPersistentFPBeamContainer
//   ZQMutablePersistentFPContainer        fixture level, beam containers ZQMutablePersistentFPBeamContainer
//   ZQPersistentFPBeamContainer           segment level
//   ZQMutablePersistentFPBeamContainer    segment level
//   ZQPersistentFPStore                   containers ZQPersistentFPContainer
//   ZQMutablePersistentFPStore            containers ZQMutablePersistentFPContainer
// The mutable classes add no data; they decide which sub-object classes a
// read accepts and which class the preset finds.
//
// Store archive: "fixtureValuesDict" (fixture UUID -> container, required)
// and "effects" (ZQEffect objects; effects whose extent names no fixture are
// not written). Container archive: one key per property of each defined
// standard feature of the node's level ("panAngle", "gobo1", ...),
// "customValuesDict" (custom feature identifier -> ZQCustomValue, when there
// are custom features) and, for fixture containers only, "beamValues" (the
// beam containers in segment order, always written). A feature counts as
// defined when the key of its first property is there.
//
// Reading brings old data up to date on the way (PayloadDataMigration.h) and
// reads the creator version from the decoding context. A store named
// ZQPersistentFPStore is read as the mutable store when the context holds
// "ZQExpectsMutableFPStore" = true and the creator version is below 2.4;
// such a store takes the archived store's plain containers too.
//
// Failures: a store without a dictionary of fixture UUIDs to containers of
// the accepted class fails the whole read (the unarchiver's error); so does
// a fixture container with more beam containers than segment indexes can
// address. A feature whose properties cannot be read or written is logged
// and skipped.

#include "FPStorage/TemporaryFPStore.h"
#include "FixtureSpecs/FPLevel.h"
#include "TarnovelBase/Feature.h"
#include "platform/archive/Archivable.h"

#include <memory>
#include <span>
#include <string>

namespace tarnovel {

class ZQAbstractPersistentFPContainer : public platform::Archivable {
 protected:
  struct Token {
    explicit Token() = default;
  };

 public:
  // The designated initializer: wraps the node (owned).
  ZQAbstractPersistentFPContainer(Token, std::shared_ptr<TemporaryFPCNode> node);

  const std::shared_ptr<TemporaryFPCNode>& underlyingFPC() const { return underlyingFPC_; }

  // Beam containers (segment level) or fixture containers; the abstract class
  // stops the program ("Subclasses must override this method!").
  virtual bool isBeamContainer() const;
  // A new beam container of this class's beam container class wrapping the
  // node; null for beam containers.
  virtual std::shared_ptr<ZQAbstractPersistentFPContainer> makeBeamContainer(
      std::shared_ptr<TemporaryFPCNode> node) const;
  // The class a read accepts for "beamValues"; none for beam containers.
  virtual std::optional<platform::AllowedClass> beamContainerClass() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // The standard features a container of the level carries, in feature
  // order, and the archive key that marks each as defined.
  struct DefinitionKey {
    Feature feature;
    std::string key;
  };
  static std::span<const DefinitionKey> definitionKeys(FPLevel level);

 protected:
  template <class T>
  static std::shared_ptr<platform::Archivable> makeForDecoding(platform::KeyedUnarchiver&) {
    return std::make_shared<T>(Token{}, nullptr);
  }

 private:
  friend void registerArchivedPayloadStoreClasses();
  std::shared_ptr<TemporaryFPCNode> underlyingFPC_;
};

class ZQPersistentFPContainer : public ZQAbstractPersistentFPContainer {
 public:
  using ZQAbstractPersistentFPContainer::ZQAbstractPersistentFPContainer;
  static std::shared_ptr<ZQPersistentFPContainer> make(std::shared_ptr<TemporaryFPCNode> node) {
    return std::make_shared<ZQPersistentFPContainer>(Token{}, std::move(node));
  }
  bool isBeamContainer() const override { return false; }
  std::shared_ptr<ZQAbstractPersistentFPContainer> makeBeamContainer(
      std::shared_ptr<TemporaryFPCNode> node) const override;
  std::optional<platform::AllowedClass> beamContainerClass() const override;

 private:
  friend void registerArchivedPayloadStoreClasses();
};

class ZQMutablePersistentFPContainer : public ZQPersistentFPContainer {
 public:
  using ZQPersistentFPContainer::ZQPersistentFPContainer;
  static std::shared_ptr<ZQMutablePersistentFPContainer> make(std::shared_ptr<TemporaryFPCNode> node) {
    return std::make_shared<ZQMutablePersistentFPContainer>(Token{}, std::move(node));
  }
  std::shared_ptr<ZQAbstractPersistentFPContainer> makeBeamContainer(
      std::shared_ptr<TemporaryFPCNode> node) const override;
  std::optional<platform::AllowedClass> beamContainerClass() const override;

 private:
  friend void registerArchivedPayloadStoreClasses();
};

class ZQPersistentFPBeamContainer : public ZQAbstractPersistentFPContainer {
 public:
  using ZQAbstractPersistentFPContainer::ZQAbstractPersistentFPContainer;
  static std::shared_ptr<ZQPersistentFPBeamContainer> make(std::shared_ptr<TemporaryFPCNode> node) {
    return std::make_shared<ZQPersistentFPBeamContainer>(Token{}, std::move(node));
  }
  bool isBeamContainer() const override { return true; }
  std::shared_ptr<ZQAbstractPersistentFPContainer> makeBeamContainer(
      std::shared_ptr<TemporaryFPCNode>) const override {
    return nullptr;
  }
  std::optional<platform::AllowedClass> beamContainerClass() const override { return std::nullopt; }

 private:
  friend void registerArchivedPayloadStoreClasses();
};

class ZQMutablePersistentFPBeamContainer : public ZQPersistentFPBeamContainer {
 public:
  using ZQPersistentFPBeamContainer::ZQPersistentFPBeamContainer;
  static std::shared_ptr<ZQMutablePersistentFPBeamContainer> make(std::shared_ptr<TemporaryFPCNode> node) {
    return std::make_shared<ZQMutablePersistentFPBeamContainer>(Token{}, std::move(node));
  }

 private:
  friend void registerArchivedPayloadStoreClasses();
};

class ZQPersistentFPStore : public platform::Archivable {
 protected:
  struct Token {
    explicit Token() = default;
  };

 public:
  ZQPersistentFPStore(Token, std::shared_ptr<TemporaryFPStore> store);
  static std::shared_ptr<ZQPersistentFPStore> make(std::shared_ptr<TemporaryFPStore> store) {
    return std::make_shared<ZQPersistentFPStore>(Token{}, std::move(store));
  }

  // The scratch store (never null once made or read).
  const TemporaryFPStore& underlyingFPS() const { return *underlyingFPS_; }
  const std::shared_ptr<TemporaryFPStore>& sharedUnderlyingFPS() const { return underlyingFPS_; }
  // Whether this is ZQMutablePersistentFPStore.
  virtual bool isMutableKind() const { return false; }

  // A container of this store's container class wrapping the node, and the
  // class a read accepts for the containers.
  virtual std::shared_ptr<ZQAbstractPersistentFPContainer> makeContainer(
      std::shared_ptr<TemporaryFPCNode> node) const;
  virtual platform::AllowedClass containerClass() const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // The class substitution of a read of "ZQPersistentFPStore": true when the
  // mutable store is to be made in its place.
  static bool decodesAsMutableStore();

 private:
  friend void registerArchivedPayloadStoreClasses();
  std::shared_ptr<TemporaryFPStore> underlyingFPS_;
};

class ZQMutablePersistentFPStore : public ZQPersistentFPStore {
 public:
  using ZQPersistentFPStore::ZQPersistentFPStore;
  static std::shared_ptr<ZQMutablePersistentFPStore> make(std::shared_ptr<TemporaryFPStore> store) {
    return std::make_shared<ZQMutablePersistentFPStore>(Token{}, std::move(store));
  }
  bool isMutableKind() const override { return true; }
  std::shared_ptr<ZQAbstractPersistentFPContainer> makeContainer(
      std::shared_ptr<TemporaryFPCNode> node) const override;
  // The mutable containers; a store made in place of an archived
  // ZQPersistentFPStore also takes that store's plain containers.
  platform::AllowedClass containerClass() const override;

 private:
  friend void registerArchivedPayloadStoreClasses();
  bool substitutedForPlainStore_ = false;
};

// Registers the seven classes (called by registerDocumentArchivedClasses).
void registerArchivedPayloadStoreClasses();

}  // namespace tarnovel
