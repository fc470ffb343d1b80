#include "platform/ui/QtPasteboard.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <cstring>

namespace tarnovel::platform::ui {

namespace {

constexpr const char* kTextMime = "text/plain;charset=utf-8";
constexpr const char* kUriListMime = "text/uri-list";
constexpr const char* kColorMime = "application/x-color";
// The items after the first, in a form of ours.
constexpr const char* kItemsMime = "application/x-org.tarnovel.pasteboard-items";
// A bound against damaged data: no honest item list comes near it.
constexpr std::size_t kMaxItems = 100'000;

void appendU32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(static_cast<char>((value >> shift) & 0xff));
}

void appendBytes(QByteArray& out, const char* bytes, std::size_t size) {
  appendU32(out, static_cast<std::uint32_t>(size));
  out.append(bytes, static_cast<qsizetype>(size));
}

struct Reader {
  const QByteArray& data;
  qsizetype at = 0;
  std::optional<std::uint32_t> u32() {
    if (data.size() - at < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + i])) << (8 * i);
    at += 4;
    return value;
  }
  std::optional<QByteArray> bytes() {
    auto size = u32();
    if (!size || data.size() - at < static_cast<qsizetype>(*size)) return std::nullopt;
    QByteArray out = data.mid(at, static_cast<qsizetype>(*size));
    at += static_cast<qsizetype>(*size);
    return out;
  }
};

QByteArray encodeItems(const std::vector<PasteboardItem>& items) {
  QByteArray out;
  appendU32(out, static_cast<std::uint32_t>(items.size()));
  for (const auto& item : items) {
    appendU32(out, static_cast<std::uint32_t>(item.types().size()));
    for (const auto& type : item.types()) {
      const Data data = *item.data(type);
      appendBytes(out, type.data(), type.size());
      appendBytes(out, reinterpret_cast<const char*>(data.data()), data.size());
    }
  }
  return out;
}

std::optional<std::vector<PasteboardItem>> decodeItems(const QByteArray& encoded) {
  Reader reader{encoded};
  auto count = reader.u32();
  if (!count || *count > kMaxItems) return std::nullopt;
  std::vector<PasteboardItem> items;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto types = reader.u32();
    if (!types) return std::nullopt;
    PasteboardItem item;
    for (std::uint32_t t = 0; t < *types; ++t) {
      auto type = reader.bytes();
      auto data = reader.bytes();
      if (!type || !data) return std::nullopt;
      item.setData(type->toStdString(), Data(data->begin(), data->end()));
    }
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace

std::string mimeTypeForPasteboardType(std::string_view type) {
  if (type == kPasteboardTypeString) return kTextMime;
  if (type == kPasteboardTypeFileURL || type == kPasteboardTypeURL) return kUriListMime;
  if (type == kPasteboardTypeColor) return kColorMime;
  return "application/x-" + std::string(type);
}

std::optional<std::string> pasteboardTypeForMimeType(std::string_view mime) {
  if (mime == kTextMime || mime == "text/plain") return std::string(kPasteboardTypeString);
  if (mime == kUriListMime) return std::string(kPasteboardTypeFileURL);
  if (mime == kColorMime) return std::string(kPasteboardTypeColor);
  if (mime == kItemsMime) return std::nullopt;
  constexpr std::string_view prefix = "application/x-";
  if (mime.substr(0, prefix.size()) == prefix && mime.size() > prefix.size())
    return std::string(mime.substr(prefix.size()));
  return std::nullopt;
}

QMimeData* mimeDataFromItems(const std::vector<PasteboardItem>& items) {
  auto* mime = new QMimeData();
  if (items.empty()) return mime;
  const PasteboardItem& first = items.front();
  QList<QUrl> urls;
  for (const auto& item : items)
    for (const char* type : {kPasteboardTypeFileURL, kPasteboardTypeURL})
      if (auto text = item.string(type)) urls << QUrl(QString::fromStdString(*text));
  for (const auto& type : first.types()) {
    const Data data = *first.data(type);
    const QByteArray bytes(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    if (type == kPasteboardTypeString) {
      mime->setText(QString::fromUtf8(bytes));
    } else if (type == kPasteboardTypeFileURL || type == kPasteboardTypeURL) {
      continue;  // every item's addresses, below
    } else {
      mime->setData(QString::fromStdString(mimeTypeForPasteboardType(type)), bytes);
    }
  }
  if (!urls.isEmpty()) mime->setUrls(urls);
  if (items.size() > 1) mime->setData(QString::fromLatin1(kItemsMime), encodeItems(items));
  return mime;
}

std::vector<PasteboardItem> itemsFromMimeData(const QMimeData& mime) {
  if (mime.hasFormat(QString::fromLatin1(kItemsMime)))
    if (auto items = decodeItems(mime.data(QString::fromLatin1(kItemsMime)))) return *items;
  PasteboardItem item;
  for (const QString& format : mime.formats()) {
    auto type = pasteboardTypeForMimeType(format.toStdString());
    if (!type || item.hasType(*type)) continue;
    if (*type == kPasteboardTypeString) {
      item.setString(*type, mime.text().toStdString());
    } else if (*type == kPasteboardTypeFileURL) {
      continue;
    } else {
      const QByteArray bytes = mime.data(format);
      item.setData(*type, Data(bytes.begin(), bytes.end()));
    }
  }
  std::vector<PasteboardItem> items;
  const QList<QUrl> urls = mime.urls();
  if (urls.isEmpty()) {
    if (!item.types().empty()) items.push_back(std::move(item));
    return items;
  }
  // One item per address; the first keeps the other forms.
  for (qsizetype i = 0; i < urls.size(); ++i) {
    PasteboardItem withUrl = i == 0 ? item : PasteboardItem();
    withUrl.setString(urls[i].isLocalFile() ? kPasteboardTypeFileURL : kPasteboardTypeURL,
                      urls[i].toString().toStdString());
    items.push_back(std::move(withUrl));
  }
  return items;
}

struct ClipboardPasteboard::State {
  std::int64_t changeCount = 0;
  QMetaObject::Connection connection;
};

ClipboardPasteboard::ClipboardPasteboard() : state_(std::make_shared<State>()) {
  std::weak_ptr<State> weak = state_;
  state_->connection = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, [weak] {
    if (auto state = weak.lock()) ++state->changeCount;
  });
}

ClipboardPasteboard::~ClipboardPasteboard() {
  QObject::disconnect(state_->connection);
}

std::int64_t ClipboardPasteboard::changeCount() const {
  return state_->changeCount;
}

std::int64_t ClipboardPasteboard::clearContents() {
  QGuiApplication::clipboard()->clear();
  return ++state_->changeCount;
}

bool ClipboardPasteboard::writeItems(const std::vector<PasteboardItem>& items) {
  std::vector<PasteboardItem> all = this->items();
  all.insert(all.end(), items.begin(), items.end());
  QGuiApplication::clipboard()->setMimeData(mimeDataFromItems(all));
  return true;
}

std::vector<PasteboardItem> ClipboardPasteboard::items() const {
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (mime == nullptr) return {};
  return itemsFromMimeData(*mime);
}

void installClipboardPasteboard() {
  Pasteboard::setGeneral(std::make_shared<ClipboardPasteboard>());
}

MimeDataPasteboard::MimeDataPasteboard(const QMimeData* data) {
  if (data != nullptr) items_ = itemsFromMimeData(*data);
}

}  // namespace tarnovel::platform::ui
