#pragma once

// The runtime gobo: an identifier (see Gobo.h for the grammar), a wheel index,
// and the gobo's picture as stored and as a mask from which views paint the
// pattern in any colour.
//
// Runtime gobos are unique per (identifier, wheel index) while they are
// alive: asking for the same pair again gives the same object, so identity is
// equality. The instance map holds them weakly; the eight shared gobos and
// those of the gobo database live for the whole run.
//
// Any thread may make gobos and ask for their images. Locks: the instance map
// ("ZQGobo _instancesMap"); per gobo the mask lock, then (inside it) the image
// lock, never the other way round. Masks requested with requestMaskImage are
// made one at a time on the serial background queue
// "org.tarnovel.Tarnovel.ZQGoboImageLoading".
//
// The picture functions (image, masks, lookups, the archive and its queue)
// are built into TarnovelBaseGui, which links QtGui: code that asks a gobo
// for a picture links that target and includes GoboImage.h.

#include "TarnovelBase/ZQGoboFwd.h"
#include "platform/archive/Archivable.h"
#include "platform/dispatch/Locks.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnovel::platform {
class Queue;
}

namespace tarnovel {

class ZQGoboArchive;

// Where a gobo's image comes from, by the identifier's prefix.
enum class ZQGoboCategory : std::int64_t {
  unrecognised = 0,
  builtIn = 1,   // "builtin."
  user = 2,      // "user."
  embedded = 3,  // "embedded."
  numeric = 4,   // "numeric."
  special = 5,   // "special."
};

class ZQGobo final : public platform::Archivable, public std::enable_shared_from_this<ZQGobo> {
 public:
  // The live gobo of (identifier, wheel index) when there is one (the image
  // given here is then ignored); otherwise a new gobo with that image (or
  // none, to be looked up on first use).
  static ZQGoboPtr initWithIdentifier(std::string_view identifier, std::int64_t wheelIndex,
                                      GoboImagePtr image);
  static ZQGoboPtr initWithIdentifier(std::string_view identifier, GoboImagePtr image) {
    return initWithIdentifier(identifier, 0, std::move(image));
  }

  ~ZQGobo() override;
  ZQGobo(const ZQGobo&) = delete;
  ZQGobo& operator=(const ZQGobo&) = delete;

  const std::string& identifier() const { return identifier_; }
  std::int64_t wheelIndex() const { return wheelIndex_; }

  // Gobos are immutable: a copy is the gobo itself.
  ZQGoboPtr copy() const { return std::const_pointer_cast<ZQGobo>(shared_from_this()); }
  // The same identifier on another wheel (this gobo for its own wheel),
  // carrying over the image if this gobo has one already.
  ZQGoboPtr goboWithWheelIndex(std::int64_t wheelIndex) const;

  // The picture: the one given at creation, or looked up once on first use
  // (findImageForIdentifier); a failed lookup is not retried.
  GoboImagePtr image() const;
  // The mask, made on first use and kept: the image itself for special
  // gobos, maskImageFromImage of it otherwise. None while there is no image,
  // or when no mask can be made (logged); the next call tries again.
  GoboImagePtr maskImage() const;
  // The mask if it is made already; never makes it.
  GoboImagePtr maskImageIfLoaded() const;
  // Calls the handler with the mask: at once on this thread when it is made
  // already, otherwise later on the image-loading queue once it is made
  // (with none when it cannot be).
  void requestMaskImage(std::function<void(GoboImagePtr)> handler) const;

  ZQGoboCategory category() const { return goboCategoryForIdentifier(identifier_); }
  bool isOpen() const { return identifier_ == "builtin.open"; }
  bool isGoboCycle() const;
  // The dynamic special gobos, whose meaning depends on the wheel.
  bool shouldDistinguishByWheel() const;

  // The name shown to the user: built-in gobos from the strings table "Gobos"
  // under their legacy identifier (the empty text when it has no entry and
  // no legacy identifier; "GoboName-open" for the open gobo); special gobos
  // "GoboName-<name>"; numeric gobos "NumericGoboDisplayNameFormat" with the
  // number. None for user, embedded and unrecognised gobos.
  std::optional<std::string> displayName() const;

  // The identifier.
  std::string description() const { return identifier_; }

  // Archived form: "identifier" (the legacy identifier) and "wheelIndex".
  // Reading gives the live gobo when there is one.
  void encodeWithCoder(platform::KeyedArchiver& coder) const override;
  bool initWithCoder(platform::KeyedUnarchiver& coder) override;
  std::shared_ptr<platform::Archivable> awakeAfterDecoding(std::shared_ptr<platform::Archivable> self,
                                                           platform::KeyedUnarchiver& coder) override;

  // ---- Shared gobos (wheel 0, no image until asked), made once, kept for the run

  static const ZQGoboPtr& openGobo();                       // "builtin.open"
  static const ZQGoboPtr& unknownGobo();                    // "special.unknown"
  static const ZQGoboPtr& random1Gobo();                    // "special.random1"
  static const ZQGoboPtr& random2Gobo();                    // "special.random2"
  static const ZQGoboPtr& random3Gobo();                    // "special.random"
  static const ZQGoboPtr& soundControlledGobo();            // "special.soundcontrol"
  static const ZQGoboPtr& clockwiseGoboCycleGobo();         // "special.gobowheelrot"
  static const ZQGoboPtr& counterclockwiseGoboCycleGobo();  // "special.gobowheelrotccw"

  // ---- Identifiers

  // A numeric gobo on wheel 0 without an image; the identifier must begin
  // with "numeric." (a failed check is reported and makes nothing).
  static ZQGoboPtr numericGoboWithIdentifier(std::string_view identifier);
  static ZQGoboCategory goboCategoryForIdentifier(std::string_view identifier);
  // "numeric." then an integer (with an optional sign) and nothing more; 0 otherwise.
  static std::int64_t numberForNumericIdentifier(std::string_view identifier);
  // "user." and a new random UUID in upper case.
  static std::string uniqueUserGoboIdentifier();
  static std::string numericGoboIdentifierWithNumber(std::int64_t number);
  static std::string embeddedGoboIdentifierWithFilename(std::string_view filename);

  // ---- Locations

  // "Gobos.data" among the resources; worked out once.
  static const std::filesystem::path& goboArchiveURL();
  // The folder "Gobos" among the resources (the drawn built-in images).
  static std::filesystem::path builtInGoboDirectoryURL();
  // "Gobos" in the application support folder; follows TARNOVEL_HOME.
  static std::filesystem::path userGoboDirectoryURL();
  // Creates the user's gobo folder with its parents; false (logged) on failure.
  static bool ensureUserGoboDirectoryExists();
  // For "user.<UUID>": "user.<UUID>.png" in the user's gobo folder. None for
  // every other identifier, and for a "user." identifier whose rest is not
  // a UUID, so that no identifier names a file outside that folder.
  static std::optional<std::filesystem::path> goboImageURLForIdentifier(std::string_view identifier);

  // ---- Images

  // The picture of an identifier from its source: the drawn number, the
  // built-in archive, the special gobo's named image, or the user's file.
  // Embedded gobos have only the image given at creation.
  static GoboImagePtr findImageForIdentifier(std::string_view identifier);
  // "<name>.gif" for "builtin.<name>"; any other identifier stops the program.
  static std::string filenameForBuiltInGoboIdentifier(std::string_view identifier);
  // The number in bold, 100 by 100 points, drawn when first needed; a template image.
  static GoboImagePtr makeNumericGoboImage(std::int64_t number);
  // A template image of the same pixel size whose coverage is the picture's
  // brightness (over black): light parts are painted, dark parts masked
  // out. None for none or an image without a bitmap.
  static GoboImagePtr maskImageFromImage(const GoboImagePtr& image);

  // The built-in gobo archive that lookups read; one for the run.
  static ZQGoboArchive& sharedArchive();
  // The serial background queue on which requested masks are made.
  static const std::shared_ptr<platform::Queue>& imageLoadingQueue();

  // Registers ZQGobo with the keyed archiver (registerGoboArchivedClasses).
  static void registerArchivedClass();

 private:
  struct DecodingTag {};
  ZQGobo(std::string identifier, std::int64_t wheelIndex, GoboImagePtr image);
  explicit ZQGobo(DecodingTag);

  // Plain mutexes rather than unfair locks: a lookup may read and decode a
  // file while holding them.
  mutable platform::NamedLock imageLock_{"ZQGobo _imageLock"};          // image_, didLookForImage_
  mutable platform::NamedLock maskImageLock_{"ZQGobo _maskImageLock"};  // maskImage_; taken before imageLock_
  mutable GoboImagePtr image_;
  mutable GoboImagePtr maskImage_;
  mutable bool didLookForImage_ = false;
  std::string identifier_;
  std::int64_t wheelIndex_ = 0;
  bool inInstanceMap_ = false;
};

// Registers the archived gobo classes; called from registerTarnovelBaseArchivedClasses.
void registerGoboArchivedClasses();

}  // namespace tarnovel
