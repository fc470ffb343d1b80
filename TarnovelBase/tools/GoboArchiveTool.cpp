// Writes a gobo archive from a folder of PNG and GIF images, then reads it
// back to prove that every image comes out whole.
//
//   tarnovel-gobo-archive <archive> <image folder>

#include "TarnovelBase/ZQGoboArchive.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
  using tarnovel::ZQGoboArchive;
  if (argc != 3) {
    std::fprintf(stderr, "usage: tarnovel-gobo-archive <archive> <image folder>\n");
    return 2;
  }
  std::filesystem::path archivePath = argv[1];
  std::filesystem::path folder = argv[2];

  std::vector<std::string> names = ZQGoboArchive::findImageFilenamesInDirectory(folder);
  if (names.empty()) {
    std::fprintf(stderr, "tarnovel-gobo-archive: no PNG or GIF images in %s\n", folder.c_str());
    return 1;
  }
  auto writer = ZQGoboArchive::initWithArchiveURL(archivePath);
  if (!writer || !writer->encodeImagesWithFilenames(names, folder)) {
    std::fprintf(stderr, "tarnovel-gobo-archive: cannot write %s\n", archivePath.c_str());
    return 1;
  }

  auto reader = ZQGoboArchive::initWithArchiveURL(archivePath);
  auto index = reader->readArchiveIndex();
  if (!index) {
    std::fprintf(stderr, "tarnovel-gobo-archive: %s: %s\n", archivePath.c_str(),
                 std::string(tarnovel::describe(index.error())).c_str());
    return 1;
  }
  if (reader->imageFilenames().size() != names.size()) {
    std::fprintf(stderr, "tarnovel-gobo-archive: %s lists %zu images, not %zu\n", archivePath.c_str(),
                 reader->imageFilenames().size(), names.size());
    return 1;
  }
  for (const std::string& name : names) {
    if (reader->readImageWithFilename(name).isNull()) {
      std::fprintf(stderr, "tarnovel-gobo-archive: %s does not decode from %s\n", name.c_str(),
                   archivePath.c_str());
      return 1;
    }
  }
  std::printf("tarnovel-gobo-archive: %zu images in %s\n", names.size(), archivePath.c_str());
  return 0;
}
