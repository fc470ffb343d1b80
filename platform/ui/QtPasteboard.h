#pragma once

// The pasteboard (platform/pasteboard) on Qt: the system clipboard as the
// general pasteboard, and the translation between pasteboard items and Qt's
// MIME data that drag and drop uses too.
//
// Types and MIME types, one table:
//   public.utf8-plain-text   text/plain;charset=utf-8 (and Qt's text)
//   public.file-url          text/uri-list (file: addresses)
//   public.url               text/uri-list (other addresses)
//   org.tarnovel.color       application/x-color
//   any other identifier     application/x-<identifier>
//                            ("application/x-org.tarnovel.tarnovel.cue")
// More than one item travels as one more format of ours beside the first
// item's forms, so that other programs still see the first item.
//
// The application installs the clipboard as the general pasteboard
// (installClipboardPasteboard); tests may put a memory pasteboard back.

#include "platform/pasteboard/Pasteboard.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace tarnovel::platform::ui {

std::string mimeTypeForPasteboardType(std::string_view type);
// The pasteboard type of a MIME type (text/uri-list gives the file URL
// type; the items decide between file and other addresses).
std::optional<std::string> pasteboardTypeForMimeType(std::string_view mimeType);

// New MIME data holding the items (the caller owns it).
QMimeData* mimeDataFromItems(const std::vector<PasteboardItem>& items);
// The items of MIME data; damaged data of ours gives the first item only.
std::vector<PasteboardItem> itemsFromMimeData(const QMimeData& data);

// The system clipboard as a pasteboard.
class ClipboardPasteboard final : public Pasteboard {
 public:
  ClipboardPasteboard();
  ~ClipboardPasteboard() override;

  std::string name() const override { return kGeneralPasteboardName; }
  std::int64_t changeCount() const override;
  std::int64_t clearContents() override;
  bool writeItems(const std::vector<PasteboardItem>& items) override;
  std::vector<PasteboardItem> items() const override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Makes the clipboard the general pasteboard (main thread, with the
// application running).
void installClipboardPasteboard();

// A read-only pasteboard over MIME data (a drop's).
class MimeDataPasteboard final : public Pasteboard {
 public:
  explicit MimeDataPasteboard(const QMimeData* data);
  std::string name() const override { return kDragPasteboardName; }
  std::int64_t changeCount() const override { return 0; }
  std::int64_t clearContents() override { return 0; }
  bool writeItems(const std::vector<PasteboardItem>&) override { return false; }
  std::vector<PasteboardItem> items() const override { return items_; }

 private:
  std::vector<PasteboardItem> items_;
};

}  // namespace tarnovel::platform::ui
