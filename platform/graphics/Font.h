#pragma once

// A font as documents store it: a face name and a size in points. The
// user-interface layer turns a descriptor into a real font; the model only
// keeps, compares and archives it.
//
//   auto font = FontDescriptor::boldSystemFont();          // "Sans Bold", 13 pt
//   coder.encodeObject(ArchivedFont::make(font), "defaultButtonFont");
//
// Face names name a family, optionally followed by a style ("DejaVu Sans
// Bold"); the fallback fonts use the generic family "Sans", which every
// desktop maps onto its interface font.

#include "platform/archive/Archivable.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {

class KeyedArchiver;
class KeyedUnarchiver;

struct FontDescriptor {
  std::string faceName;
  double pointSize = 0;

  // The size of the interface's regular text.
  static constexpr double kSystemFontSize = 13;
  // The fallback fonts at the system font size: regular, semibold and bold.
  static FontDescriptor systemFont(double pointSize = kSystemFontSize);
  static FontDescriptor semiboldSystemFont(double pointSize = kSystemFontSize);
  static FontDescriptor boldSystemFont(double pointSize = kSystemFontSize);
  // The font of the user's own text (a document's stage text falls back to it).
  static FontDescriptor userFont(double pointSize);

  // A face name that is not empty and a finite size above 0.
  bool isValid() const;

  friend bool operator==(const FontDescriptor&, const FontDescriptor&) = default;
};

// The archived form of a font descriptor, class "TarnovelFont": "faceName"
// (string) and "pointSize" (real). An archive without a face name or with a
// size that is not a finite number above 0 reads as no font.
class ArchivedFont final : public Archivable {
 public:
  static std::shared_ptr<ArchivedFont> make(FontDescriptor font);

  const FontDescriptor& font() const { return font_; }

  void encodeWithCoder(KeyedArchiver& coder) const override;
  bool initWithCoder(KeyedUnarchiver& coder) override;

 private:
  FontDescriptor font_;
};

// Writes an optional font under a key (none writes nothing) and reads it back
// (absent, or refused as above, reads as none).
void encodeFont(KeyedArchiver& coder, const std::optional<FontDescriptor>& font, std::string_view key);
std::optional<FontDescriptor> decodeFont(KeyedUnarchiver& coder, std::string_view key);

// Registers "TarnovelFont" and "TarnovelColor"; calling it again changes nothing.
void registerGraphicsArchivedClasses();

}  // namespace tarnovel::platform
