#pragma once

// The object form of a curve ("ZQWrappedCurve" in archives): what effect
// parameter dictionaries keep in keyed archives and what is put on the
// pasteboard when a curve is copied.
//
// Archived form: the curve's keyed serialised form as a binary property list,
// stored as data under "curveData". Data written before version 5.3 (the
// reader sets "ZQDocumentCreatedBefore5_3" in the decoding context) holds a
// keyed archive of its own instead, with the curve under "curve" as plain
// archive values (platform/archive/CodableValues.h).
//
// Pasteboard data form, until the user interface brings the pasteboard:
//   auto bytes = wrapped.pasteboardPropertyListForType(WrappedCurve::pasteboardType());
//   auto back = WrappedCurve::readFromPasteboardData(*bytes, WrappedCurve::pasteboardType());

#include "TarnovelBase/Curve.h"
#include "platform/archive/Archivable.h"
#include "platform/core/Data.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// How the pasteboard reads a type: as it is, or by unarchiving a keyed
// archive of the class.
enum class PasteboardReadingOptions { none, asKeyedArchive };

class WrappedCurve : public platform::Archivable {
 public:
  static constexpr std::string_view archivedClassName = "ZQWrappedCurve";
  static constexpr bool supportsSecureCoding = true;

  // Wraps the flat curve.
  WrappedCurve() = default;
  explicit WrappedCurve(Curve curve) : curve_(std::move(curve)) {}

  const Curve& curve() const { return curve_; }

  // True only for a WrappedCurve (or a class derived from it) whose curve is
  // equal.
  bool isEqual(const platform::Archivable* other) const;

  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;

  // "org.tarnovel.tarnovel.curve".
  static const std::string& pasteboardType();

  std::vector<std::string> writableTypesForPasteboard() const { return {pasteboardType()}; }
  // For the curve type: this object archived with the keyed archiver (root
  // key "root"); nothing for other types or when archiving fails.
  std::optional<platform::Data> pasteboardPropertyListForType(std::string_view type) const;

  static std::vector<std::string> readableTypesForPasteboard() { return {pasteboardType()}; }
  static PasteboardReadingOptions readingOptionsForType(std::string_view type);
  // The pasteboard reads curves by unarchiving, never from a property list:
  // always none.
  static std::shared_ptr<WrappedCurve> initWithPasteboardPropertyList(
      std::span<const std::uint8_t> propertyList, std::string_view type);
  // What the pasteboard does with data of a type read as a keyed archive:
  // unarchives a WrappedCurve (and nothing else) from it. None for other
  // types and for data that holds no readable curve.
  static std::shared_ptr<WrappedCurve> readFromPasteboardData(std::span<const std::uint8_t> data,
                                                              std::string_view type);

 private:
  Curve curve_;
};

// Registers ZQWrappedCurve with the archive's class registry (once).
void registerCurveArchivedClasses();

}  // namespace tarnovel
