#include "platform/document/PlatformDocument.h"

#include "platform/files/Files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>

using namespace tarnovel::platform;
namespace fs = std::filesystem;

namespace platform_document_tests {

// A document whose contents are one text. An asynchronous writer can be held
// after its unblock point, so a test can act while the file is not written yet.
class TextDocument : public PlatformDocument {
 public:
  ~TextDocument() override {
    release();
    waitForPendingSave();
  }

  std::expected<void, Error> readFromData(std::span<const std::uint8_t> data,
                                          std::string_view type) override {
    if (type != "org.example.text") return std::unexpected(Error("Test", 3, "wrong type"));
    text = std::string(data.begin(), data.end());
    return {};
  }
  std::expected<Data, Error> dataOfType(std::string_view type, SaveContext& save) override {
    if (type != "org.example.text") return std::unexpected(Error("Test", 3, "wrong type"));
    Data data(text.begin(), text.end());
    save.unblockUserInteraction();
    std::unique_lock lock(mutex);
    released.wait(lock, [this] { return !hold; });
    return data;
  }
  bool canAsynchronouslyWriteToURL(const fs::path&, std::string_view, SaveOperation) const override {
    return asynchronous;
  }
  void fileURLDidChange() override { ++urlChanges; }

  void release() {
    {
      std::lock_guard lock(mutex);
      hold = false;
    }
    released.notify_all();
  }

  std::string text;
  bool asynchronous = false;
  bool hold = false;
  int urlChanges = 0;
  std::mutex mutex;
  std::condition_variable released;
};

class PlatformDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("tarnovel-document-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    PlatformDocument::registerDocumentType({"org.example.text", "extxt"});
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string contents(const fs::path& path) {
    auto data = readFile(path);
    return data ? std::string(data->begin(), data->end()) : "<unreadable>";
  }
  fs::path folder_;
};

TEST_F(PlatformDocumentTest, TypesAreKnownByExtensionWhateverTheCase) {
  EXPECT_EQ(PlatformDocument::typeForURL("/a/Show.EXTXT"), "org.example.text");
  EXPECT_EQ(PlatformDocument::typeForURL("/a/Show.txt"), std::nullopt);
  EXPECT_EQ(PlatformDocument::typeForURL("/a/extxt"), std::nullopt);
  EXPECT_EQ(PlatformDocument::extensionForType("org.example.text"), "extxt");
}

TEST_F(PlatformDocumentTest, SavingWritesTheFileAndClearsTheChangesItSaved) {
  TextDocument document;
  document.text = "first";
  document.updateChangeCountDone();
  std::optional<Error> result = Error("none", 0);
  document.saveToURL(folder_ / "Show.extxt", "org.example.text", SaveOperation::saveAs,
                     [&](std::optional<Error> error) { result = std::move(error); });
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(contents(folder_ / "Show.extxt"), "first");
  EXPECT_EQ(document.fileURL(), folder_ / "Show.extxt");
  EXPECT_EQ(document.displayName(), "Show");
  EXPECT_FALSE(document.isDocumentEdited());
  EXPECT_EQ(document.urlChanges, 1);

  // A copy leaves the document's file and its changes alone.
  document.updateChangeCountDone();
  document.saveToURL(folder_ / "Copy.extxt", "org.example.text", SaveOperation::saveTo, nullptr);
  EXPECT_EQ(contents(folder_ / "Copy.extxt"), "first");
  EXPECT_EQ(document.fileURL(), folder_ / "Show.extxt");
  EXPECT_TRUE(document.isDocumentEdited());

  TextDocument reopened;
  ASSERT_TRUE(reopened.readFromURL(folder_ / "Show.extxt"));
  EXPECT_EQ(reopened.text, "first");
  EXPECT_EQ(reopened.fileType(), "org.example.text");
}

TEST_F(PlatformDocumentTest, AnAsynchronousSaveReturnsAtTheUnblockPointAndKeepsLaterChanges) {
  TextDocument document;
  document.asynchronous = true;
  document.hold = true;
  document.text = "saved";
  document.updateChangeCountDone();
  std::optional<Error> result = Error("none", 0);
  document.saveToURL(folder_ / "Show.extxt", "org.example.text", SaveOperation::saveAs,
                     [&](std::optional<Error> error) { result = std::move(error); });
  // Back here while the writer is held: nothing is written yet, and an edit
  // made now is not part of the save.
  EXPECT_FALSE(fs::exists(folder_ / "Show.extxt"));
  document.updateChangeCountDone();
  document.release();
  document.waitForPendingSave();
  EXPECT_EQ(result, std::nullopt);
  EXPECT_EQ(contents(folder_ / "Show.extxt"), "saved");
  EXPECT_EQ(document.changeCount(), 1);

  // Autosave in place writes the same file again.
  document.text = "autosaved";
  document.hold = false;
  document.autosaveWithCompletion(nullptr);
  document.waitForPendingSave();
  EXPECT_EQ(contents(folder_ / "Show.extxt"), "autosaved");
  EXPECT_FALSE(document.isDocumentEdited());
}

TEST_F(PlatformDocumentTest, FailuresKeepTheOldFileAndTheDocumentsState) {
  TextDocument document;
  document.text = "old";
  document.saveToURL(folder_ / "Show.extxt", "org.example.text", SaveOperation::saveAs, nullptr);
  document.text = "new";
  document.updateChangeCountDone();

  std::optional<Error> result;
  document.saveToURL(folder_ / "Show.extxt", "org.example.other", SaveOperation::save,
                     [&](std::optional<Error> error) { result = std::move(error); });
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, 3);
  document.saveToURL(folder_ / "missing" / "Show.extxt", "org.example.text", SaveOperation::saveAs,
                     [&](std::optional<Error> error) { result = std::move(error); });
  ASSERT_TRUE(result);
  EXPECT_EQ(contents(folder_ / "Show.extxt"), "old");
  EXPECT_EQ(document.fileURL(), folder_ / "Show.extxt");
  EXPECT_TRUE(document.isDocumentEdited());

  // An unknown extension is handed to the reader as plain data.
  ASSERT_TRUE(writeFileAtomically(folder_ / "Show.bin", std::string_view("x")));
  TextDocument other;
  EXPECT_FALSE(other.readFromURL(folder_ / "Show.bin"));
  EXPECT_EQ(other.fileURL(), std::nullopt);
}

TEST_F(PlatformDocumentTest, MovingTakesTheFileAlongAndRefusesToOverwrite) {
  TextDocument document;
  document.text = "show";
  document.saveToURL(folder_ / "A.extxt", "org.example.text", SaveOperation::saveAs, nullptr);
  std::optional<Error> result = Error("none", 0);
  document.moveToURL(folder_ / "B.extxt", [&](std::optional<Error> error) { result = std::move(error); });
  EXPECT_EQ(result, std::nullopt);
  EXPECT_FALSE(fs::exists(folder_ / "A.extxt"));
  EXPECT_EQ(contents(folder_ / "B.extxt"), "show");
  EXPECT_EQ(document.fileURL(), folder_ / "B.extxt");

  ASSERT_TRUE(writeFileAtomically(folder_ / "C.extxt", std::string_view("other")));
  document.moveToURL(folder_ / "C.extxt", [&](std::optional<Error> error) { result = std::move(error); });
  ASSERT_TRUE(result);
  EXPECT_EQ(contents(folder_ / "C.extxt"), "other");
  EXPECT_EQ(document.fileURL(), folder_ / "B.extxt");
}

}  // namespace platform_document_tests
