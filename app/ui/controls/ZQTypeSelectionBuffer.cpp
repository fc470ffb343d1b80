#include "app/ui/controls/ZQTypeSelectionBuffer.h"

#include "platform/dispatch/Scheduler.h"
#include "platform/ui/UiServices.h"

#include <QtCore/QString>

namespace tarnovel {

namespace {

// The number a text starts with (after white space, with a sign), 0 when it
// starts with something else.
std::int64_t typeSelectionLeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

double typeSelectionNow() {
  return static_cast<double>(platform::ui::uiServices().mainScheduler().now()) / 1e9;
}

}  // namespace

bool ZQTypeSelectionBuffer::wantsString(std::string_view text) const {
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (QChar c : string)
    if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')) return true;
  return false;
}

void ZQTypeSelectionBuffer::appendString(std::string_view text) {
  const double now = typeSelectionNow();
  if (fullString_ && now - lastAppend_ < maxDelay_)
    *fullString_ += text;
  else
    fullString_ = std::string(text);
  lastAppend_ = now;
  if (delegate_ != nullptr) delegate_->typeSelectWithBuffer(*this);
}

std::int64_t ZQTypeSelectionBuffer::percentValue() const {
  if (!fullString_) return 0;
  const QString string = QString::fromStdString(*fullString_);
  if (string.size() == 1) return typeSelectionLeadingInteger(*fullString_) * 10;
  if (string.endsWith(QStringLiteral("100"))) return 100;
  if (string.size() >= 2) return typeSelectionLeadingInteger(string.right(2).toStdString());
  return 0;
}

}  // namespace tarnovel
