#pragma once

#include "platform/core/Data.h"
#include "platform/dispatch/Locks.h"

#include <QtGui/QImage>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnovel {

// Names and image bytes inside "Gobos.data" are combined with a fixed key by
// exclusive-or: byte k of the output is byte k of the input xor byte (k mod 8)
// of the key, so the same call scrambles and unscrambles. Only the key's first
// 8 bytes take part. A key whose length is not a multiple of 8 is a
// programming error that stops the program.
inline constexpr std::size_t kGoboScrambleChunkLength = 8;
platform::Data scrambleData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key);
// With the archive's own 512-byte key.
platform::Data scrambleData(std::span<const std::uint8_t> data);
const platform::Data& goboArchiveScrambleKey();

// The 8 bytes that open every index record and every image blob.
inline constexpr std::string_view kGoboArchiveMagic = "obogOBOG";

// Where one image's blob lies in the archive (its magic included).
struct GoboArchiveRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  friend bool operator==(const GoboArchiveRange&, const GoboArchiveRange&) = default;
};

// Why an archive's index was refused. The reader itself reports nothing; this
// is for tools and tests that want to say what is wrong with a file.
enum class GoboArchiveIndexFailure {
  cannotOpen,          // no file, or not readable
  truncated,           // the file ends inside the index (fewer than 8 bytes, a record cut short)
  indexPastFileEnd,    // the index end lies beyond the end of the file
  badMagic,            // a record does not start with the magic
  recordPastIndexEnd,  // a record runs past the index end
  nameTooLong,         // a record's name length is beyond any file name's
};
std::string_view describe(GoboArchiveIndexFailure failure);

// Reader (and writer) of the built-in gobo archive "Gobos.data":
//   [index end: u64] [records ...] [blobs ...]            (all integers little-endian)
//   record: magic, name length: u64, scrambled name, blob offset: u64, blob length: u64
//   blob:   magic, scrambled bytes of the PNG or GIF file
// The index is read once, on first need; images are read, unscrambled and
// decoded on request and cached for the life of the reader. Any thread may
// ask; the image cache lock is always taken before the index lock.
class ZQGoboArchive {
 public:
  using Index = std::map<std::string, GoboArchiveRange, std::less<>>;

  // A reader of the archive at archiveURL; opens nothing yet. An empty path
  // is reported with softAssert and gives no reader.
  static std::shared_ptr<ZQGoboArchive> initWithArchiveURL(std::filesystem::path archiveURL);

  struct PrivateTag {};
  ZQGoboArchive(PrivateTag, std::filesystem::path archiveURL);
  ZQGoboArchive(const ZQGoboArchive&) = delete;
  ZQGoboArchive& operator=(const ZQGoboArchive&) = delete;

  const std::filesystem::path& archiveURL() const { return archiveURL_; }

  // The file names of the archive's images (with their extensions), in name
  // order; empty when there is no usable index.
  std::vector<std::string> imageFilenames();

  // The decoded image of that name, from the cache or read now; a null image
  // when the name is missing or its bytes are damaged. Failures are not
  // cached, so the next request reads the file again.
  QImage goboImageWithFilename(std::string_view filename);

  // Reads and decodes one image, bypassing the cache.
  QImage readImageWithFilename(std::string_view filename);

  // The unscrambled image bytes of the blob at (offset, length): nothing when
  // the file cannot be opened, the range does not lie within the file, or the
  // blob does not start with the magic. Each call opens the file anew.
  std::optional<platform::Data> extractImageDataWithOffset(std::uint64_t offset, std::uint64_t length) const;

  // Reads the index the first time it is needed, successful or not; a failed
  // index is never read again. Safe from any thread.
  void ensureArchiveIndex();

  // Reads the index from the file. Every length and offset is checked against
  // the index end and the file size before anything is allocated. A record
  // whose name is not UTF-8 is skipped; a later record with the same name
  // replaces an earlier one.
  std::expected<Index, GoboArchiveIndexFailure> readArchiveIndex() const;

  // Writing an archive (a build-time tool's job; nothing at run time writes).

  // The names of the PNG and GIF files (extension in any letter case) directly
  // in the folder, hidden ones skipped, in name order so that the same folder
  // always gives the same archive. A missing folder gives no names.
  static std::vector<std::string> findImageFilenamesInDirectory(const std::filesystem::path& directory);

  // Writes an archive of those files of the folder, in the given order, to
  // archiveURL(). The file is replaced atomically: on failure (a source that
  // cannot be read, an index of the wrong length, a write error) it gives false
  // and leaves any earlier file as it was.
  bool encodeImagesWithFilenames(const std::vector<std::string>& filenames,
                                 const std::filesystem::path& directory);

  // findImageFilenamesInDirectory, then encodeImagesWithFilenames.
  bool encodeGobosInDirectory(const std::filesystem::path& directory);

 private:
  // Field order as the locks are documented: index first, then the cache.
  platform::NamedLock archiveIndexLock_{"ZQGoboArchive archiveIndexLock"};
  std::optional<Index> archiveIndex_;
  bool didReadIndex_ = false;
  platform::NamedLock imageCacheLock_{"ZQGoboArchive imageCacheLock"};
  std::map<std::string, QImage, std::less<>> imageCache_;
  const std::filesystem::path archiveURL_;

  std::optional<GoboArchiveRange> rangeForFilename(std::string_view filename);
};

}  // namespace tarnovel
