#include "FPStorage/PconSingleLevelStorage.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnovel {
namespace pcon_single_level_storage_tests {

const Feature kCustom = Feature::custom("custom--0F8E2B7C-1D4A-4E6B-9C3D-2A1B0C9D8E7F--0--Macro");

PconNodeLayout<Feature> layoutOf(std::initializer_list<Feature> features) {
  return *PconNodeLayout<Feature>::init(features);
}

PconSingleLevelStorage<Feature> storageOf(std::initializer_list<Feature> features, bool isMutable = true,
                                          AnyPconLock lock = OSAllocatedUnfairLock()) {
  return PconSingleLevelStorage<Feature>(
      isMutable, PconSingleLevelStorageBuffer<Feature>::make(layoutOf(features), true), std::move(lock));
}

struct Recorder {
  std::vector<Feature> features;
  std::vector<AnyPconStoragePayloadPair> pairs;
  std::vector<PconSingleLevelStorageUndo<Feature>> undos;

  PconSingleLevelStorage<Feature>::ChangeHandler handler() {
    return [this](const Feature& feature, const PconSingleLevelStorageChangeDescriptor<Feature>& change) {
      features.push_back(feature);
      pairs.push_back(change.payloads);
      undos.push_back(change.undo);
    };
  }
};

TEST(PconSingleLevelStorageTests, ReadsAndWritesSlots) {
  PconSingleLevelStorage<Feature> storage = storageOf({Feature::focus, Feature::colorWheel1, kCustom});
  EXPECT_EQ(storage.payload<ColorWheelPayload>(Feature::colorWheel1).value(), ColorWheelPayload::zero);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom).value(), CustomPayload::zero);

  ColorWheelPayload wheel;
  wheel.rainbowSpeed = 0.5;
  ASSERT_TRUE(storage.setPayload(wheel, Feature::colorWheel1));
  ASSERT_TRUE(storage.setPayload(CustomPayload{CustomValue{2, 0.25}}, kCustom));
  EXPECT_EQ(storage.payload<ColorWheelPayload>(Feature::colorWheel1).value(), wheel);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom)->value, (CustomValue{2, 0.25}));
  EXPECT_EQ(storage.payload<FocusPayload>(Feature::focus).value(), FocusPayload::zero);
  EXPECT_EQ(storage.features(), (std::vector<Feature>{Feature::colorWheel1, Feature::focus, kCustom}));
}

TEST(PconSingleLevelStorageTests, ReadOnlyStorageRefusesWritesButReads) {
  PconSingleLevelStorage<Feature> source = storageOf({Feature::focus});
  ASSERT_TRUE(source.setPayload(FocusPayload{0.4}, Feature::focus));
  PconSingleLevelStorage<Feature> readOnly(false, source.buffer(), PconNoLock());
  EXPECT_EQ(readOnly.setPayload(FocusPayload{0.9}, Feature::focus).error().code(),
            PconError::Code::immutable);
  EXPECT_EQ(readOnly.payload<FocusPayload>(Feature::focus)->focus, 0.4);
  // Nothing was unshared either.
  EXPECT_TRUE(readOnly.buffer().sharesBytesWith(source.buffer()));
}

TEST(PconSingleLevelStorageTests, MissingFeaturesAndEmptyLayouts) {
  PconSingleLevelStorage<Feature> storage = storageOf({Feature::focus});
  const PconError missing = storage.setPayload(CustomPayload{}, kCustom).error();
  EXPECT_EQ(missing.code(), PconError::Code::unexpectedFeature);
  ASSERT_NE(missing.feature(), nullptr);
  EXPECT_EQ(*missing.feature(), kCustom);
  EXPECT_EQ(storage.payload<ZoomPayload>(Feature::zoom).error().code(), PconError::Code::unexpectedFeature);

  PconSingleLevelStorage<Feature> empty = storageOf({});
  EXPECT_EQ(empty.buffer().wordCount(), 0);
  EXPECT_EQ(empty.payload<FocusPayload>(Feature::focus).error().code(), PconError::Code::unexpectedFeature);
  EXPECT_EQ(empty.setPayload(FocusPayload{1}, Feature::focus).error().code(),
            PconError::Code::unexpectedFeature);
}

TEST(PconSingleLevelStorageTests, OnlyRealChangesAreReportedAndTheLockIsFreeByThen) {
  PconSingleLevelStorage<Feature> storage = storageOf({Feature::focus, Feature::iris});
  Recorder recorder;
  std::vector<double> readInHandler;
  storage.setOnChange(
      [&](const Feature& feature, const PconSingleLevelStorageChangeDescriptor<Feature>& change) {
        recorder.handler()(feature, change);
        // The unfair lock stops the program when taken twice by one thread.
        readInHandler.push_back(storage.payload<FocusPayload>(Feature::focus)->focus);
      });
  ASSERT_TRUE(storage.setPayload(FocusPayload{0.5}, Feature::focus));
  ASSERT_TRUE(storage.setPayload(FocusPayload{0.5}, Feature::focus));
  ASSERT_TRUE(storage.setPayload(IrisPayload{0}, Feature::iris));
  ASSERT_EQ(recorder.features, std::vector<Feature>{Feature::focus});
  EXPECT_EQ(readInHandler, std::vector<double>{0.5});
  const auto& pair = std::get<PconStoragePayloadPairS<FocusPayload>>(recorder.pairs[0]);
  EXPECT_EQ(pair.oldPayload().focus, 0);
  EXPECT_EQ(pair.newPayload().focus, 0.5);
}

TEST(PconSingleLevelStorageTests, CopiesAreIndependentOnceWritten) {
  PconSingleLevelStorage<Feature> original = storageOf({Feature::focus});
  ASSERT_TRUE(original.setPayload(FocusPayload{0.1}, Feature::focus));
  PconSingleLevelStorage<Feature> copy = original;
  EXPECT_TRUE(copy.bufferLock() == original.bufferLock());
  ASSERT_TRUE(copy.setPayload(FocusPayload{0.2}, Feature::focus));
  EXPECT_EQ(original.payload<FocusPayload>(Feature::focus)->focus, 0.1);
  EXPECT_EQ(copy.payload<FocusPayload>(Feature::focus)->focus, 0.2);

  // An unchanged write through a copy still unshares.
  PconSingleLevelStorage<Feature> second = original;
  ASSERT_TRUE(second.setPayload(FocusPayload{0.1}, Feature::focus));
  EXPECT_FALSE(second.buffer().sharesBytesWith(original.buffer()));
}

TEST(PconSingleLevelStorageTests, UndoRestoresOnceAndItsReportIsTheRedo) {
  PconSingleLevelStorage<Feature> storage = storageOf({kCustom});
  Recorder recorder;
  storage.setOnChange(recorder.handler());
  ASSERT_TRUE(storage.setPayload(CustomPayload{CustomValue{1, 1}}, kCustom));
  const PconSingleLevelStorageUndo<Feature> undo = recorder.undos[0];

  undo(storage);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom).value(), CustomPayload::zero);
  ASSERT_EQ(recorder.pairs.size(), 2u);
  EXPECT_EQ(std::get<PconStoragePayloadPairS<CustomPayload>>(recorder.pairs[1]).oldPayload().value,
            (CustomValue{1, 1}));
  undo(storage);
  EXPECT_EQ(recorder.pairs.size(), 2u);
  recorder.undos[1](storage);
  EXPECT_EQ(storage.payload<CustomPayload>(kCustom)->value, (CustomValue{1, 1}));
}

TEST(PconSingleLevelStorageTests, UndoIntoAReadOnlyStorageStopsTheProgram) {
  PconSingleLevelStorage<Feature> storage = storageOf({Feature::focus});
  Recorder recorder;
  storage.setOnChange(recorder.handler());
  ASSERT_TRUE(storage.setPayload(FocusPayload{0.5}, Feature::focus));
  PconSingleLevelStorage<Feature> readOnly(false, storage.buffer(), PconNoLock());
  EXPECT_DEATH(recorder.undos[0](readOnly), "Error undoing payload change for feature Focus: immutable\\.");
}

TEST(PconSingleLevelStorageTests, RelayoutCarriesCommonFeaturesIntoAMutableUnlockedStorage) {
  PconSingleLevelStorage<Feature> writable = storageOf({Feature::focus, Feature::zoom});
  ASSERT_TRUE(writable.setPayload(FocusPayload{0.3}, Feature::focus));
  ASSERT_TRUE(writable.setPayload(ZoomPayload{0.6}, Feature::zoom));
  const PconSingleLevelStorage<Feature> old(false, writable.buffer(), OSAllocatedUnfairLock());

  PconResult<PconSingleLevelStorage<Feature>> relaid =
      PconSingleLevelStorage<Feature>::relayout(old, {Feature::focus, Feature::iris});
  ASSERT_TRUE(relaid);
  EXPECT_TRUE(relaid->isMutable());
  EXPECT_FALSE(relaid->bufferLock().isMutable());  // the no-op lock
  EXPECT_EQ(relaid->payload<FocusPayload>(Feature::focus)->focus, 0.3);
  EXPECT_EQ(relaid->payload<IrisPayload>(Feature::iris).value(), IrisPayload::zero);
  EXPECT_EQ(relaid->payload<ZoomPayload>(Feature::zoom).error().code(), PconError::Code::unexpectedFeature);
  EXPECT_EQ(old.payload<ZoomPayload>(Feature::zoom)->zoomAngle, 0.6);

  EXPECT_EQ(PconSingleLevelStorage<Feature>::relayout(old, {Feature::iris, Feature::iris}).error().code(),
            PconError::Code::duplicateFeatures);
}

TEST(PconSingleLevelStorageTests, CopyPayloadsChecksMutabilityAndFeatures) {
  PconSingleLevelStorage<Feature> source = storageOf({Feature::focus, Feature::fog});
  ASSERT_TRUE(source.setPayload(FocusPayload{0.7}, Feature::focus));
  ASSERT_TRUE(source.setPayload(FogPayload{0.2}, Feature::fog));

  PconSingleLevelStorage<Feature> readOnly(false, storageOf({Feature::focus}).buffer(),
                                           OSAllocatedUnfairLock());
  EXPECT_EQ(readOnly.copyPayloads({Feature::focus}, source).error().code(), PconError::Code::immutable);

  PconSingleLevelStorage<Feature> target = storageOf({Feature::focus, Feature::iris}, true, PconNoLock());
  const PconResult<void> result = target.copyPayloads({Feature::focus, Feature::fog}, source);
  ASSERT_FALSE(result);
  EXPECT_EQ(*result.error().feature(), Feature::fog);
  EXPECT_EQ(target.payload<FocusPayload>(Feature::focus)->focus, 0.7);

  // A source that shares the target's lock (a copy of it) is locked once.
  PconSingleLevelStorage<Feature> self = storageOf({Feature::focus});
  const PconSingleLevelStorage<Feature> older = self;
  ASSERT_TRUE(self.setPayload(FocusPayload{0.9}, Feature::focus));
  ASSERT_TRUE(self.copyPayloads({Feature::focus}, older));
  EXPECT_EQ(self.payload<FocusPayload>(Feature::focus)->focus, 0.0);
}

}  // namespace pcon_single_level_storage_tests
}  // namespace tarnovel
