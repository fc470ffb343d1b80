// The text item editor announces composed text; bookmarks find files by
// their path and refuse what is not theirs.

#include "app/ui/support/Bookmarks.h"
#include "app/ui/support/ZQTextItemEditorTextView.h"
#include "platform/notify/NotificationCenter.h"
#include "tests/ui/UiTest.h"

#include <QtGui/QInputMethodEvent>
#include <QtWidgets/QApplication>

#include <fstream>

#include <gtest/gtest.h>

namespace tarnovel {
namespace {

class TextItemEditorTests : public test::UiTest {};

TEST_F(TextItemEditorTests, ComposedTextIsAnnouncedAtEachChange) {
  ZQTextItemEditorTextView editor;
  editor.show();
  int announced = 0;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      std::string(kTextDidChangeNotification), &editor, [&](const auto&) { ++announced; });

  for (const char* composing : {"k", "ka", "\u304b"}) {
    QInputMethodEvent preedit(QString::fromUtf8(composing), {});
    QApplication::sendEvent(&editor, &preedit);
  }
  EXPECT_EQ(announced, 3);
  EXPECT_EQ(editor.toPlainText(), "");  // still only composed

  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("\u304b"));
  QApplication::sendEvent(&editor, &commit);
  EXPECT_EQ(editor.toPlainText(), QString::fromUtf8("\u304b"));
  EXPECT_EQ(announced, 4);  // the commit once, as an ordinary edit
}

TEST(BookmarkTests, AFileIsFoundByItsPathAndWhatIsNotABookmarkIsRefused) {
  const auto folder = test::makeTestFolder("bookmarks");
  const auto project = folder / "Show.tarnovel";
  std::ofstream(project) << "x";

  const auto data = zq_bookmarkDataWithFallback(project);
  ASSERT_TRUE(data.has_value());
  const auto resolved = zq_resolvingBookmarkData(*data);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->path, project);
  EXPECT_FALSE(resolved->resolvedWithSecurityScope);

  EXPECT_FALSE(zq_bookmarkDataWithFallback(folder / "missing.tarnovel").has_value());
  EXPECT_FALSE(zq_bookmarkDataWithFallback(folder).has_value());  // a folder is no document

  std::filesystem::remove(project);
  EXPECT_FALSE(zq_resolvingBookmarkData(*data).has_value());
  for (const std::string foreign : {"", "/etc/passwd", "tarnovel-bookmark:1\nrelative/path"}) {
    const platform::Data bytes(foreign.begin(), foreign.end());
    EXPECT_FALSE(zq_resolvingBookmarkData(bytes).has_value()) << foreign;
  }
}

}  // namespace
}  // namespace tarnovel
