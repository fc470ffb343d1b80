#include "app/effects/values/MovementPath.h"

#include <fmt/core.h>
#include "TarnovelBase/ArchivedClasses.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"
#include "platform/strings/LocalizedStrings.h"

#include "platform/log/Assert.h"

#include <charconv>
#include <cmath>

namespace tarnovel {

std::optional<std::int64_t> MovementPath::Identifier::builtinNumber() const {
  if (const auto* number = std::get_if<std::int64_t>(&value_)) return *number;
  return std::nullopt;
}

std::optional<platform::UUID> MovementPath::Identifier::userUUID() const {
  if (const auto* uuid = std::get_if<platform::UUID>(&value_)) return *uuid;
  return std::nullopt;
}

std::string MovementPath::Identifier::stringValue() const {
  if (const auto* number = std::get_if<std::int64_t>(&value_)) return fmt::format("builtin.{:03}", *number);
  return "user." + std::get<platform::UUID>(value_).uuidString();
}

std::optional<MovementPath::Identifier> MovementPath::Identifier::fromString(std::string_view text) {
  constexpr std::string_view builtinPrefix = "builtin.";
  constexpr std::string_view userPrefix = "user.";
  if (text.starts_with(builtinPrefix)) {
    const std::string_view digits = text.substr(builtinPrefix.size());
    if (digits.empty()) return std::nullopt;
    for (char c : digits)
      if (c < '0' || c > '9') return std::nullopt;
    std::int64_t number = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return builtin(number);
  }
  if (text.starts_with(userPrefix) && text.size() > userPrefix.size()) {
    if (auto uuid = platform::UUID::fromString(text.substr(userPrefix.size()))) return user(*uuid);
  }
  return std::nullopt;
}

std::size_t MovementPath::Identifier::hashValue() const {
  // The case first, then its value.
  const std::size_t kind = value_.index();
  const std::size_t value =
      std::visit([](const auto& held) { return std::hash<std::decay_t<decltype(held)>>()(held); }, value_);
  return kind * 0x9e3779b97f4a7c15ULL ^ value;
}

namespace {

double tiltKeepingZeroSign(double before, double after) {
  if (std::signbit(before) && std::fabs(after) < 1e-8) return -0.0;
  return after;
}

void replaceKeyPositions(MovementPath& path, std::vector<FixturePosition> positions) {
  if (positions.size() < 2) platform::fatal("A movement path needs at least two key positions");
  path.keyPositions = std::move(positions);
}

}  // namespace

void MovementPath::translate(double panDifference, double tiltDifference) {
  if (panDifference == 0 && tiltDifference == 0) return;
  std::vector<FixturePosition> moved;
  moved.reserve(keyPositions.size());
  for (const auto& position : keyPositions)
    moved.push_back({position.panAngle + panDifference,
                     tiltKeepingZeroSign(position.tiltAngle, position.tiltAngle + tiltDifference)});
  replaceKeyPositions(*this, std::move(moved));
}

void MovementPath::scalePan(double factor, double centerPan) {
  if (factor == 1) return;
  std::vector<FixturePosition> scaled;
  scaled.reserve(keyPositions.size());
  for (const auto& position : keyPositions)
    scaled.push_back({(position.panAngle - centerPan) * factor + centerPan, position.tiltAngle});
  replaceKeyPositions(*this, std::move(scaled));
}

void MovementPath::scaleTilt(double factor, double centerTilt) {
  std::vector<FixturePosition> scaled;
  scaled.reserve(keyPositions.size());
  for (const auto& position : keyPositions)
    scaled.push_back(
        {position.panAngle,
         tiltKeepingZeroSign(position.tiltAngle, (position.tiltAngle - centerTilt) * factor + centerTilt)});
  replaceKeyPositions(*this, std::move(scaled));
}

std::shared_ptr<ZQMovementPath> ZQMovementPath::initWithMovementPath(MovementPath path) {
  auto archived = std::make_shared<ZQMovementPath>();
  archived->path_ = std::move(path);
  return archived;
}

void ZQMovementPath::encodeWithCoder(platform::KeyedArchiver& coder) const {
  coder.encodeString(path_.identifier.stringValue(), "identifier");
  coder.encodeString(path_.name, "name");
  coder.encodeInt64(static_cast<std::int64_t>(path_.interpolationMethod), "interpolationMethod");
  std::vector<std::shared_ptr<ZQFixturePosition>> positions;
  positions.reserve(path_.keyPositions.size());
  for (const auto& position : path_.keyPositions) positions.push_back(position.makeZQFixturePosition());
  coder.encodeArrayOfObjects(positions, "keyPositions");
}

bool ZQMovementPath::initWithCoder(platform::KeyedUnarchiver& coder) {
  const auto text = coder.decodeString("identifier", platform::OnRefusal::readAsMissing);
  auto identifier = text ? MovementPath::Identifier::fromString(*text) : std::nullopt;
  if (!identifier) return false;
  path_.identifier = *identifier;
  path_.name = coder.decodeString("name", platform::OnRefusal::readAsMissing)
                   .value_or(platform::localizedString("NewMovementPathName"));
  switch (coder.decodeInt64("interpolationMethod", platform::OnRefusal::readAsMissing)) {
    case 1:
      path_.interpolationMethod = MovementPath::InterpolationMethod::catmullRomSpline;
      break;
    case 2:
      path_.interpolationMethod = MovementPath::InterpolationMethod::points;
      break;
    default:
      path_.interpolationMethod = MovementPath::InterpolationMethod::linear;
  }
  auto positions = coder.decodeArrayOfObjectsOfClass<ZQFixturePosition>("keyPositions",
                                                                        platform::OnRefusal::readAsMissing);
  if (!positions || positions->size() < 2) return false;
  path_.keyPositions.clear();
  for (const auto& position : *positions) {
    if (!position) return false;
    path_.keyPositions.push_back(FixturePosition::initFromZQFixturePosition(*position));
  }
  return true;
}

void registerMovementPathArchivedClasses() {
  registerTarnovelBaseArchivedClasses();
  platform::ClassRegistry::shared().registerClass<ZQMovementPath>("ZQMovementPath");
}

}  // namespace tarnovel

std::size_t std::hash<tarnovel::MovementPath::Identifier>::operator()(
    const tarnovel::MovementPath::Identifier& identifier) const noexcept {
  return identifier.hashValue();
}
