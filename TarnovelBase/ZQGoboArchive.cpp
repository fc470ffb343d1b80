#include "TarnovelBase/ZQGoboArchive.h"

#include "platform/core/UTF8.h"
#include "platform/files/Files.h"
#include "platform/log/Assert.h"
#include "platform/strings/Unicode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <system_error>

namespace tarnovel {

namespace fs = std::filesystem;
using platform::Data;

namespace {

// The archive's scramble key, 512 bytes as 1024 hexadecimal digits. An archive
// can only be read with the key it was written with, so this text never changes.
constexpr std::string_view kScrambleKeyHex =
    "e2bd98ceac68a14f2e94544f9a0378c6148e4ab6278cf0c291b21fdfa4a3aec7"
    "7002743a40e71d447a4d247f5bfd5cc0ee900c4619debb4575ba305145e000c5"
    "8abd27ecb64511cdaf1f6a7e89363be83f1eaaf1967a4c5513424c7ae0718d35"
    "f5731fb4abbc81e16acccf912f9946e60897a4df92a1e4d55fa1b416076f40d2"
    "10bf0ae1857bbf8390cbb4e2ebac851e2ef4d7e583fb4fb5b1ec9e0e187fa1b9"
    "a9f54d256118fa51025319b65b4b186bd0d63e96e2669a84d131ed95c60eb2ce"
    "524dd70f4d44135f55350d1e806f35506bfa03dc1bb9b62f21306b037fb448c5"
    "2eaf55ae42ee6808bc6dbf79ef0fe24d928689dea517cca15d0986a952fdbc15"
    "102f8f10bb0ae8644896cc9b11056eeff5866e6ffe8f84332656a0bb0f4b3ff6"
    "d5bb270d95db0ed0bf610c320bfdb72b6c90e58c756c8679802759128b92f1cb"
    "69ec778f3b284761d550033ceeb25f437cd41fb6963b0b5365e98a922d57efe1"
    "a697dbeefca3dd64a3729d67daa7b34342a22e122be7413a02340b4217c4cf60"
    "237be5aeb07306a6df5a993523c2b7729f38d8b36e8b187cdc77363aafe1b7dd"
    "6a90bc64a9d98c1ed836b0c990da7c09e087d71f7f4d3ebfc93d0b6c5289e5b9"
    "456450c57358dbac60ad0b39baa3c4a6e8ba048be225bec0f7d9035085e762ed"
    "1a23fd06b7aaf6e66d97af6d071ac57dc59ef3e813c58ba980372350d0bb0051";
static_assert(kScrambleKeyHex.size() == 1024);

// No file system names a file with more bytes than this; a record that claims
// a longer name is damage, and refusing it keeps allocations small.
constexpr std::uint64_t kMaxNameLength = 1024;

constexpr std::uint64_t kRecordOverhead = 32;  // magic, name length, offset, length

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A file opened for reading; reads at explicit offsets so that no two readers
// share a position.
class ReadOnlyFile {
 public:
  explicit ReadOnlyFile(const fs::path& path) {
    do {
      fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ >= 0) size_ = static_cast<std::uint64_t>(info.st_size);
  }
  ~ReadOnlyFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }

  // Reads exactly `count` bytes at `offset`; false when the file has fewer.
  bool readAt(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
    while (count > 0) {
      ssize_t got = ::pread(fd_, out, count, static_cast<off_t>(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      out += got;
      offset += static_cast<std::uint64_t>(got);
      count -= static_cast<std::size_t>(got);
    }
    return true;
  }

  std::optional<std::uint64_t> readUInt64At(std::uint64_t offset) const {
    std::uint8_t bytes[8];
    if (!readAt(offset, bytes, sizeof bytes)) return std::nullopt;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
  }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

bool isMagic(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= kGoboArchiveMagic.size() &&
         std::memcmp(bytes.data(), kGoboArchiveMagic.data(), kGoboArchiveMagic.size()) == 0;
}

void appendUInt64(Data& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void appendBytes(Data& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const std::uint8_t> magicBytes() {
  return {reinterpret_cast<const std::uint8_t*>(kGoboArchiveMagic.data()), kGoboArchiveMagic.size()};
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// Scrambling

const Data& goboArchiveScrambleKey() {
  static const Data key = [] {
    Data bytes;
    bytes.reserve(kScrambleKeyHex.size() / 2);
    for (std::size_t i = 0; i + 1 < kScrambleKeyHex.size(); i += 2)
      bytes.push_back(
          static_cast<std::uint8_t>(hexDigit(kScrambleKeyHex[i]) * 16 + hexDigit(kScrambleKeyHex[i + 1])));
    return bytes;
  }();
  return key;
}

Data scrambleData(std::span<const std::uint8_t> data, std::span<const std::uint8_t> key) {
  // An empty key has no first chunk to combine with; it is the same mistake.
  if (key.empty() || key.size() % kGoboScrambleChunkLength != 0)
    platform::fatal("Key length must be a multple of chunk length!");
  std::uint64_t keyWord = 0;
  std::memcpy(&keyWord, key.data(), sizeof keyWord);
  Data out(data.size());
  std::size_t i = 0;
  for (; i + kGoboScrambleChunkLength <= data.size(); i += kGoboScrambleChunkLength) {
    std::uint64_t word;
    std::memcpy(&word, data.data() + i, sizeof word);
    word ^= keyWord;
    std::memcpy(out.data() + i, &word, sizeof word);
  }
  if (std::size_t rest = data.size() - i; rest > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, data.data() + i, rest);
    word ^= keyWord;
    std::memcpy(out.data() + i, &word, rest);
  }
  return out;
}

Data scrambleData(std::span<const std::uint8_t> data) {
  return scrambleData(data, goboArchiveScrambleKey());
}

std::string_view describe(GoboArchiveIndexFailure failure) {
  switch (failure) {
    case GoboArchiveIndexFailure::cannotOpen:
      return "the archive cannot be opened";
    case GoboArchiveIndexFailure::truncated:
      return "the archive is shorter than its index end";
    case GoboArchiveIndexFailure::indexPastFileEnd:
      return "the index end lies beyond the end of the file";
    case GoboArchiveIndexFailure::badMagic:
      return "an index record does not start with the magic";
    case GoboArchiveIndexFailure::recordPastIndexEnd:
      return "an index record runs past the index end";
    case GoboArchiveIndexFailure::nameTooLong:
      return "an index record's name is longer than any file name";
  }
  return "unknown failure";
}

// Reading

std::shared_ptr<ZQGoboArchive> ZQGoboArchive::initWithArchiveURL(fs::path archiveURL) {
  if (!platform::softAssert(!archiveURL.empty(), "No archive location was given")) return nullptr;
  return std::make_shared<ZQGoboArchive>(PrivateTag{}, std::move(archiveURL));
}

ZQGoboArchive::ZQGoboArchive(PrivateTag, fs::path archiveURL) : archiveURL_(std::move(archiveURL)) {}

std::vector<std::string> ZQGoboArchive::imageFilenames() {
  ensureArchiveIndex();
  std::lock_guard guard(archiveIndexLock_);
  std::vector<std::string> names;
  if (archiveIndex_) {
    names.reserve(archiveIndex_->size());
    for (const auto& [name, range] : *archiveIndex_) names.push_back(name);
  }
  return names;
}

QImage ZQGoboArchive::goboImageWithFilename(std::string_view filename) {
  std::lock_guard guard(imageCacheLock_);
  if (auto cached = imageCache_.find(filename); cached != imageCache_.end()) return cached->second;
  QImage image = readImageWithFilename(filename);
  if (!image.isNull()) imageCache_.emplace(std::string(filename), image);
  return image;
}

QImage ZQGoboArchive::readImageWithFilename(std::string_view filename) {
  std::optional<GoboArchiveRange> range = rangeForFilename(filename);
  if (!range) return {};
  std::optional<Data> bytes = extractImageDataWithOffset(range->offset, range->length);
  if (!bytes || bytes->empty() || bytes->size() > static_cast<std::size_t>(INT_MAX)) return {};
  return QImage::fromData(bytes->data(), static_cast<int>(bytes->size()));
}

std::optional<GoboArchiveRange> ZQGoboArchive::rangeForFilename(std::string_view filename) {
  ensureArchiveIndex();
  std::lock_guard guard(archiveIndexLock_);
  if (!archiveIndex_) return std::nullopt;
  auto found = archiveIndex_->find(filename);
  if (found == archiveIndex_->end()) return std::nullopt;
  return found->second;
}

std::optional<Data> ZQGoboArchive::extractImageDataWithOffset(std::uint64_t offset,
                                                              std::uint64_t length) const {
  ReadOnlyFile file(archiveURL_);
  if (!file.isOpen()) return std::nullopt;
  // A blob must hold its magic, and all of it must lie within the file: a range
  // the file cannot supply is damage, and checking it first bounds the read.
  if (length < kGoboArchiveMagic.size() || offset > file.size() || length > file.size() - offset)
    return std::nullopt;
  Data blob(static_cast<std::size_t>(length));
  if (!file.readAt(offset, blob.data(), blob.size())) return std::nullopt;
  if (!isMagic(blob)) return std::nullopt;
  return scrambleData(std::span<const std::uint8_t>(blob).subspan(kGoboArchiveMagic.size()));
}

void ZQGoboArchive::ensureArchiveIndex() {
  std::lock_guard guard(archiveIndexLock_);
  if (didReadIndex_) return;
  if (auto index = readArchiveIndex()) archiveIndex_ = std::move(*index);
  didReadIndex_ = true;
}

std::expected<ZQGoboArchive::Index, GoboArchiveIndexFailure> ZQGoboArchive::readArchiveIndex() const {
  using enum GoboArchiveIndexFailure;
  ReadOnlyFile file(archiveURL_);
  if (!file.isOpen()) return std::unexpected(cannotOpen);
  std::optional<std::uint64_t> indexEnd = file.readUInt64At(0);
  if (!indexEnd) return std::unexpected(truncated);
  // Every read below stays within the index end, and so within the file.
  if (*indexEnd > file.size()) return std::unexpected(indexPastFileEnd);

  Index index;
  std::uint64_t position = 8;
  auto fits = [&](std::uint64_t count) { return count <= *indexEnd && position <= *indexEnd - count; };
  while (position < *indexEnd) {
    std::uint8_t magic[8];
    if (!fits(8)) return std::unexpected(recordPastIndexEnd);
    if (!file.readAt(position, magic, sizeof magic)) return std::unexpected(truncated);
    if (!isMagic(magic)) return std::unexpected(badMagic);
    position += 8;

    if (!fits(8)) return std::unexpected(recordPastIndexEnd);
    std::optional<std::uint64_t> nameLength = file.readUInt64At(position);
    if (!nameLength) return std::unexpected(truncated);
    position += 8;
    if (*nameLength > kMaxNameLength) return std::unexpected(nameTooLong);
    // The name is followed by the offset and length, 16 more bytes.
    if (!fits(*nameLength + 16)) return std::unexpected(recordPastIndexEnd);
    Data scrambledName(static_cast<std::size_t>(*nameLength));
    if (!file.readAt(position, scrambledName.data(), scrambledName.size())) return std::unexpected(truncated);
    position += *nameLength;

    std::optional<std::uint64_t> offset = file.readUInt64At(position);
    std::optional<std::uint64_t> length = file.readUInt64At(position + 8);
    if (!offset || !length) return std::unexpected(truncated);
    position += 16;

    Data nameBytes = scrambleData(scrambledName);
    std::string name(nameBytes.begin(), nameBytes.end());
    // A name that is not text cannot be asked for; the other records stay usable.
    if (!platform::isValidUTF8(name)) continue;
    index.insert_or_assign(std::move(name), GoboArchiveRange{*offset, *length});
  }
  return index;
}

// Writing

std::vector<std::string> ZQGoboArchive::findImageFilenamesInDirectory(const fs::path& directory) {
  std::vector<std::string> names;
  if (!platform::softAssert(!directory.empty(), "No folder was given")) return names;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name.front() == '.') continue;
    std::string extension = platform::lowercased(it->path().extension().string());
    if (extension == ".png" || extension == ".gif") names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ZQGoboArchive::encodeImagesWithFilenames(const std::vector<std::string>& filenames,
                                              const fs::path& directory) {
  std::uint64_t indexEnd = 8;
  for (const std::string& name : filenames) indexEnd += kRecordOverhead + name.size();

  Data index;
  index.reserve(static_cast<std::size_t>(indexEnd));
  appendUInt64(index, indexEnd);
  Data archive(static_cast<std::size_t>(indexEnd), 0);  // the index goes here at the end

  for (const std::string& name : filenames) {
    std::expected<Data, platform::Error> image = platform::readFile(directory / name);
    if (!image) return false;
    Data scrambledImage = scrambleData(*image);
    Data scrambledName = scrambleData(bytesOf(name));
    std::uint64_t offset = archive.size();
    std::uint64_t length = kGoboArchiveMagic.size() + scrambledImage.size();
    appendBytes(index, magicBytes());
    appendUInt64(index, scrambledName.size());
    appendBytes(index, scrambledName);
    appendUInt64(index, offset);
    appendUInt64(index, length);
    appendBytes(archive, magicBytes());
    appendBytes(archive, scrambledImage);
  }

  if (index.size() != indexEnd) return false;
  std::copy(index.begin(), index.end(), archive.begin());
  return platform::writeFileAtomically(archiveURL_, archive).has_value();
}

bool ZQGoboArchive::encodeGobosInDirectory(const fs::path& directory) {
  return encodeImagesWithFilenames(findImageFilenamesInDirectory(directory), directory);
}

}  // namespace tarnovel
