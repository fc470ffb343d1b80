#pragma once

// One DMX frame as an OLA DmxBuffer: owned (frames we make) or borrowed from
// OLA for the length of a callback (frames OLA delivers; detached with
// setBuffer(nullptr) when the callback returns, after which it reads empty).
// Not shared between threads while in use.

#include <cstdint>

namespace ola {
class DmxBuffer;
}

namespace tarnovel {

class WKDMXBuffer {
 public:
  // An empty buffer of our own.
  WKDMXBuffer();
  // A buffer of our own filled from the bytes. Null bytes are a programming
  // error that is logged; the buffer is then made empty.
  WKDMXBuffer(const std::uint8_t* data, std::uint32_t length);
  // Wraps OLA's buffer without owning it.
  explicit WKDMXBuffer(ola::DmxBuffer* borrowed);
  ~WKDMXBuffer();
  WKDMXBuffer(const WKDMXBuffer&) = delete;
  WKDMXBuffer& operator=(const WKDMXBuffer&) = delete;

  // Refills the buffer (OLA's Set); false without a buffer.
  bool setRawData(const std::uint8_t* data, std::uint32_t length);
  // Replaces the pointer without destroying the old buffer.
  void setBuffer(ola::DmxBuffer* buffer) { buffer_ = buffer; }
  ola::DmxBuffer* buffer() const { return buffer_; }
  bool ownsBuffer() const { return ownsBuffer_; }

  // Null and 0 without a buffer.
  const std::uint8_t* rawData() const;
  std::uint32_t length() const;

 private:
  bool ownsBuffer_ = false;
  ola::DmxBuffer* buffer_ = nullptr;
};

}  // namespace tarnovel
