#include "app/playback/FadeConfiguration.h"

#include "app/document/Document.h"
#include "app/document/Fixture.h"
#include "app/document/FixturesStore.h"
#include "app/playback/FeatureDisplayOrder.h"
#include "platform/archive/CodableValues.h"
#include "platform/coding/Coding.h"
#include "platform/log/Assert.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/strings/StringCompare.h"
#include "platform/undo/UndoManager.h"

#include <algorithm>

namespace tarnovel {

namespace {

Curve straightLine(double fromY, double toY) {
  return *Curve::initValidating({{0, fromY}, {1, toY}}, {Curve::SegmentType::straight});
}

// The names of the criteria: features in display order, then the project's
// fixtures of the criteria sorted by short name.
std::pair<std::vector<std::string>, std::vector<std::string>> criteriaNames(const FadeItemCriteria& criteria,
                                                                            const Document& document) {
  std::vector<std::string> featureNames;
  for (const auto& feature : orderFeatureSetForDisplay(document, criteria.features))
    featureNames.push_back(sessionDisplayName(feature, false));
  std::vector<std::string> fixtureNames;
  if (const auto& store = document.fixtures())
    for (const auto& fixture : fixturesWithIDs(*store, criteria.fixtureIDs))
      fixtureNames.push_back(fixture->shortName());
  std::sort(fixtureNames.begin(), fixtureNames.end(), [](const std::string& a, const std::string& b) {
    return platform::localizedStandardCompare(a, b) < 0;
  });
  return {std::move(featureNames), std::move(fixtureNames)};
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string result;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) result += separator;
    result += texts[i];
  }
  return result;
}

}  // namespace

// ---- Criteria

const FadeItemCriteria& FadeItemCriteria::empty() {
  static const FadeItemCriteria criteria;
  return criteria;
}

bool FadeItemCriteria::matches(const platform::UUID& fixtureID, const Feature& feature) const {
  return (features.empty() || features.contains(feature)) &&
         (fixtureIDs.empty() || fixtureIDs.contains(fixtureID));
}

std::string FadeItemCriteria::displayTitle(const Document& document) const {
  if (isEmpty()) return platform::localizedString("FadeCurves-DefaultCurveName");
  auto [featureNames, fixtureNames] = criteriaNames(*this, document);
  std::vector<std::string> names = std::move(featureNames);
  names.insert(names.end(), fixtureNames.begin(), fixtureNames.end());
  if (names.size() <= 2) return joined(names, ", ");
  return names[0] + ", " + names[1] + platform::localizedString("EllipsisSuffix");
}

std::string FadeItemCriteria::displayToolTip(const Document& document) const {
  if (isEmpty()) return {};
  auto [featureNames, fixtureNames] = criteriaNames(*this, document);
  std::string tip = platform::localizedString("FadeCurves-ItemToolTipPrefix");
  if (!featureNames.empty()) tip += "\n" + joined(featureNames, ", ");
  if (!fixtureNames.empty()) tip += "\n" + joined(fixtureNames, ", ");
  return tip;
}

void FadeItemCriteria::encode(platform::Encoder& encoder) const {
  auto container = encoder.container();
  // Sets have no order of their own; a sorted list keeps the stored bytes
  // the same for the same criteria.
  std::vector<Feature> sortedFeatures(features.begin(), features.end());
  std::sort(sortedFeatures.begin(), sortedFeatures.end());
  std::vector<platform::UUID> sortedFixtures(fixtureIDs.begin(), fixtureIDs.end());
  std::sort(sortedFixtures.begin(), sortedFixtures.end());
  container.encode("features", sortedFeatures);
  container.encode("fixtureIDs", sortedFixtures);
}

FadeItemCriteria FadeItemCriteria::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  auto features = container.decode<std::vector<Feature>>("features");
  auto fixtures = container.decode<std::vector<platform::UUID>>("fixtureIDs");
  return {{features.begin(), features.end()}, {fixtures.begin(), fixtures.end()}};
}

// ---- Items

FadeConfiguration::Item FadeConfiguration::Item::make(Curve curve, FadeItemCriteria criteria) {
  return {platform::UUID::random(), std::move(criteria), std::move(curve)};
}

void FadeConfiguration::Item::encode(platform::Encoder& encoder) const {
  auto container = encoder.container();
  container.encode("id", id);
  container.encode("criteria", criteria);
  container.encode("curve", curve);
}

FadeConfiguration::Item FadeConfiguration::Item::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  Item item;
  item.id = container.decode<platform::UUID>("id");
  item.criteria = container.decode<FadeItemCriteria>("criteria");
  item.curve = container.decode<Curve>("curve");
  return item;
}

// ---- Configuration

const Curve& FadeConfiguration::risingLine() {
  static const Curve curve = straightLine(0, 1);
  return curve;
}

const Curve& FadeConfiguration::fallingLine() {
  static const Curve curve = straightLine(1, 0);
  return curve;
}

std::optional<std::string> FadeConfiguration::invariantViolation(const Items& items) {
  if (items.empty()) return "A fade configuration has no items.";
  if (!items.front().criteria.isEmpty()) return "The default item of a fade configuration has criteria.";
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].criteria.isEmpty()) return "A fade item other than the default one has empty criteria.";
  return std::nullopt;
}

std::shared_ptr<FadeConfiguration> FadeConfiguration::make(Items items) {
  if (auto violation = invariantViolation(items)) platform::fatal(*violation);
  return std::make_shared<FadeConfiguration>(Private{}, std::move(items));
}

std::shared_ptr<FadeConfiguration> FadeConfiguration::makeDefault(const Curve& curve) {
  return make({Item::make(curve)});
}

FadeConfiguration::FadeConfiguration(Private, Items items) : items_(std::move(items)) {}

void FadeConfiguration::setItems(Items items) {
  if (auto violation = invariantViolation(items)) platform::fatal(*violation);
  if (items != items_ && getUndoManager_) {
    if (platform::UndoManager* undo = getUndoManager_()) {
      std::weak_ptr<FadeConfiguration> weakSelf =
          std::static_pointer_cast<FadeConfiguration>(shared_from_this());
      undo->registerUndo(this, [weakSelf, previous = items_] {
        if (auto self = weakSelf.lock()) self->setItems(previous);
      });
    }
  }
  willChangeValueForKey("items");
  items_ = std::move(items);
  didChangeValueForKey("items");
  if (changeCallback_) changeCallback_();
}

bool FadeConfiguration::isDefault() const {
  return items_.size() == 1 && items_.front().criteria.isEmpty() &&
         (items_.front().curve == risingLine() || items_.front().curve == fallingLine());
}

FadeConfiguration::Items FadeConfiguration::mirroredItems(const Items& items) {
  Items mirrored = items;
  for (auto& item : mirrored) {
    std::vector<Curve::Point> points = item.curve.controlPoints();
    for (auto& point : points) point.y = 1 - point.y;
    // Mirroring keeps every x, so a sound curve stays sound; a curve read
    // broken from a file stays as it was.
    if (auto curve = Curve::initValidating(std::move(points), item.curve.segmentTypes()))
      item.curve = std::move(*curve);
  }
  return mirrored;
}

void FadeConfiguration::mirrorCurves() {
  setItems(mirroredItems(items_));
}

const Curve& FadeConfiguration::curveFor(const Items& items, const platform::UUID& fixtureID,
                                         const Feature& feature) {
  for (std::size_t i = 1; i < items.size(); ++i)
    if (items[i].criteria.matches(fixtureID, feature)) return items[i].curve;
  if (items.empty()) platform::fatal("A fade configuration has no items.");
  return items.front().curve;
}

void FadeConfiguration::encode(platform::Encoder& encoder) const {
  auto container = encoder.container();
  container.encode("items", items_);
}

std::shared_ptr<FadeConfiguration> FadeConfiguration::decode(platform::Decoder& decoder) {
  auto container = decoder.container();
  auto items = container.decode<Items>("items");
  if (auto violation = invariantViolation(items))
    container.fail(platform::CodingErrorKind::dataCorrupted, *violation);
  return std::make_shared<FadeConfiguration>(Private{}, std::move(items));
}

std::expected<platform::Data, platform::CodingError> FadeConfiguration::propertyListData() const {
  return platform::encodeToPropertyList(*this);
}

std::expected<std::shared_ptr<FadeConfiguration>, platform::CodingError>
FadeConfiguration::fromPropertyListData(std::span<const std::uint8_t> data) {
  return platform::decodeFromPropertyList<std::shared_ptr<FadeConfiguration>>(data);
}

std::shared_ptr<FadeConfiguration> FadeConfiguration::fromLegacyArchiveData(
    std::span<const std::uint8_t> data) {
  auto unarchiver = platform::KeyedUnarchiver::forReadingFrom(data);
  if (!unarchiver) return nullptr;
  auto read = unarchiver->read([](platform::KeyedUnarchiver& coder) {
    return platform::decodeDecodable<std::shared_ptr<FadeConfiguration>>(coder, "fadeConfiguration");
  });
  unarchiver->finishDecoding();
  if (!read || !*read) return nullptr;
  return **read;
}

std::expected<platform::Data, platform::Error> FadeConfiguration::legacyArchiveData() const {
  platform::KeyedArchiver archiver;
  if (auto written = platform::encodeEncodable(archiver, *this, "fadeConfiguration"); !written)
    return std::unexpected(platform::codingErrorAsError(written.error()));
  return archiver.finishEncoding();
}

const platform::ObservableClass& FadeConfiguration::staticClass() {
  static const platform::ObservableClass description =
      platform::ObservableClass::describe<FadeConfiguration>("FadeConfiguration")
          .readOnly<Items>("items",
                           [](const FadeConfiguration& configuration) { return configuration.items(); });
  return description;
}

}  // namespace tarnovel
