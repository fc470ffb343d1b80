#include "app/dmx/WKDMXBuffer.h"

#include "platform/log/Assert.h"

#include <ola/DmxBuffer.h>

namespace tarnovel {

WKDMXBuffer::WKDMXBuffer() : ownsBuffer_(true), buffer_(new ola::DmxBuffer()) {}

WKDMXBuffer::WKDMXBuffer(const std::uint8_t* data, std::uint32_t length) : WKDMXBuffer() {
  if (!platform::softAssert(data != nullptr, "No DMX data was given")) return;
  buffer_->Set(data, length);
}

WKDMXBuffer::WKDMXBuffer(ola::DmxBuffer* borrowed) : ownsBuffer_(false), buffer_(borrowed) {}

WKDMXBuffer::~WKDMXBuffer() {
  if (ownsBuffer_) delete buffer_;
}

bool WKDMXBuffer::setRawData(const std::uint8_t* data, std::uint32_t length) {
  return buffer_ != nullptr && buffer_->Set(data, length);
}

const std::uint8_t* WKDMXBuffer::rawData() const {
  return buffer_ == nullptr || buffer_->Size() == 0 ? nullptr : buffer_->GetRaw();
}

std::uint32_t WKDMXBuffer::length() const {
  return buffer_ == nullptr ? 0 : buffer_->Size();
}

}  // namespace tarnovel
