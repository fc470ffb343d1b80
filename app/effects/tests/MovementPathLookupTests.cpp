#include "app/document/Document.h"
#include "app/document/UserMovementPathsStore.h"
#include "app/document/tests/support/DocumentTestSupport.h"
#include "app/effects/BuiltInMovementPathsStore.h"
#include "app/playback/PresetServices.h"
#include "platform/strings/LocalizedStrings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

using namespace tarnovel;
using Identifier = MovementPath::Identifier;

namespace {

double degrees(double radians) {
  return radians * 180.0 / std::numbers::pi;
}

MovementPath userPath(std::string name) {
  return {Identifier::user(platform::UUID::random()),
          std::move(name),
          MovementPath::InterpolationMethod::linear,
          {{0, 0.5}, {1, 0.5}}};
}

}  // namespace

TEST(BuiltInMovementPaths, TheCatalogueInItsOrderWithNamesAndRadians) {
  const auto& paths = BuiltInMovementPathsStore::shared().movementPaths();
  std::vector<std::int64_t> numbers;
  for (const auto& path : paths) {
    numbers.push_back(*path.identifier.builtinNumber());
    EXPECT_GE(path.keyPositions.size(), 2u);
    EXPECT_EQ(path.name, platform::localizedString("BuiltInMovementPathName-" +
                                                   path.identifier.stringValue().substr(8)));
    EXPECT_NE(path.name.rfind("BuiltInMovementPathName-", 0), 0u) << "no text for " << path.name;
  }
  EXPECT_EQ(numbers, (std::vector<std::int64_t>{10, 11, 20, 22, 40, 42, 44, 60, 65, 70, 80, 85, 86, 300}));

  auto triangle = pathForIdentifier(Identifier::builtin(10), nullptr);
  ASSERT_TRUE(triangle);
  EXPECT_EQ(triangle->interpolationMethod, MovementPath::InterpolationMethod::linear);
  ASSERT_EQ(triangle->keyPositions.size(), 3u);
  EXPECT_EQ(triangle->keyPositions[1],
            (FixturePosition{60 * std::numbers::pi / 180, 30 * std::numbers::pi / 180}));
  EXPECT_FALSE(std::signbit(triangle->keyPositions[0].panAngle));
  EXPECT_EQ(pathForIdentifier(Identifier::builtin(12), nullptr), std::nullopt);

  for (std::int64_t number : {40, 42, 44})
    EXPECT_EQ(pathForIdentifier(Identifier::builtin(number), nullptr)->keyPositions.size(), 2u);
  for (std::int64_t number : {40, 42, 80}) {
    bool negative = false;
    const auto path = pathForIdentifier(Identifier::builtin(number), nullptr);
    for (const auto& position : path->keyPositions) negative = negative || position.tiltAngle < 0;
    EXPECT_TRUE(negative) << number;
  }
  auto points = pathForIdentifier(Identifier::builtin(300), nullptr);
  EXPECT_EQ(points->interpolationMethod, MovementPath::InterpolationMethod::points);
  EXPECT_DOUBLE_EQ(degrees(points->keyPositions.back().panAngle), 90);
}

TEST(BuiltInMovementPaths, UserIdentifiersComeFromTheProjectOnly) {
  test::DocumentTestEnvironment environment;
  auto document = Document::makeNewProject();
  auto drawn = userPath("Drawn");
  document->movementPaths()->setMovementPath(drawn);
  EXPECT_EQ(pathForIdentifier(drawn.identifier, nullptr), std::nullopt);
  EXPECT_EQ(pathForIdentifier(drawn.identifier, document.get()), drawn);
  EXPECT_EQ(pathForIdentifier(Identifier::user(platform::UUID::random()), document.get()), std::nullopt);
  // A built-in identifier never reaches into the project.
  EXPECT_EQ(pathForIdentifier(Identifier::builtin(11), document.get())->name,
            platform::localizedString("BuiltInMovementPathName-011"));
}

TEST(BuiltInMovementPaths, InstalledServicesNameTheCatalogue) {
  ScopedService<BuiltInMovementPathNames> names(nullptr);
  ScopedService<BuiltInMovementPathCatalogue> catalogue(nullptr);
  installBuiltInMovementPathServices();
  EXPECT_EQ(firstBuiltInMovementPathIdentifier(), "builtin.010");
  auto store = std::make_shared<UserMovementPathsStore>();
  const auto taken = platform::localizedString("BuiltInMovementPathName-080");
  EXPECT_EQ(store->uniqueName(taken), taken + " 2");
}

// The movement runner looks paths up on the mixing queue while the user drags
// a key position of a user path on the main thread.
TEST(BuiltInMovementPaths, LookUpsFromTheMixingQueueWhileTheMainThreadEdits) {
  test::DocumentTestEnvironment environment;
  auto document = Document::makeNewProject();
  auto figure = userPath("Figure");
  document->movementPaths()->setMovementPath(figure);
  std::atomic<bool> done{false};
  std::atomic<int> found{0};
  auto lookUp = [&] {
    do {
      if (auto looked = pathForIdentifier(figure.identifier, document.get())) {
        EXPECT_EQ(looked->keyPositions.size(), 2u);
        ++found;
      }
      EXPECT_EQ(pathForIdentifier(Identifier::builtin(65), document.get())->keyPositions.size(), 10u);
    } while (!done.load());
  };
  std::thread mixing(lookUp);
  std::thread editor(lookUp);
  for (int step = 0; step < 300 || found.load() < 20; ++step) {
    auto dragged = figure;
    dragged.keyPositions[1].tiltAngle = step;
    document->movementPaths()->setMovementPath(dragged);
    if (step % 7 == 0) document->movementPaths()->removeMovementPath(figure.identifier);
  }
  done = true;
  mixing.join();
  editor.join();
  EXPECT_GT(found.load(), 0);
}
