#include "platform/coding/Serialization.h"
#include "platform/core/Base64.h"
#include "platform/core/UTF8.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tarnovel::platform {

namespace {

// ---- Writing ----

template <class Json>
class JSONBuilder {
 public:
  Json build(const CodingValue& value) { return convert(value); }

 private:
  [[noreturn]] void fail(std::string description) const {
    throw CodingException(CodingError{CodingErrorKind::invalidValue, path_, std::move(description)});
  }

  Json convert(const CodingValue& value) {
    switch (value.kind()) {
      case CodingValue::Kind::null:
        return Json(nullptr);
      case CodingValue::Kind::boolean:
        return Json(*value.boolValue());
      case CodingValue::Kind::integer:
        if (value.isNegativeInteger()) return Json(*value.int64Value());
        return Json(*value.uint64Value());
      case CodingValue::Kind::real:
        return Json(finite(*value.realValue()));
      case CodingValue::Kind::date:
        return Json(finite(value.dateValue()->timeIntervalSinceReferenceDate));
      case CodingValue::Kind::string:
        return Json(text(*value.stringValue()));
      case CodingValue::Kind::data:
        return Json(base64Encode(*value.dataValue()));
      case CodingValue::Kind::array: {
        enter();
        Json array = Json::array();
        std::size_t index = 0;
        for (const CodingValue& element : *value.arrayValue()) {
          path_.push_back(CodingPathComponent::forIndex(index++));
          array.push_back(convert(element));
          path_.pop_back();
        }
        return array;
      }
      case CodingValue::Kind::dictionary: {
        enter();
        Json object = Json::object();
        for (const auto& [key, element] : *value.dictionaryValue()) {
          path_.push_back(CodingPathComponent::forKey(key));
          object[text(key)] = convert(element);
          path_.pop_back();
        }
        return object;
      }
    }
    return Json();
  }

  void enter() const {
    if (path_.size() > kCodingMaxDepth) fail("The value is nested too deeply to be written.");
  }

  double finite(double value) const {
    if (!std::isfinite(value))
      fail(std::string("Unable to encode ") + (std::isnan(value) ? "NaN" : "an infinite number") +
           " in JSON, which has no form for it.");
    return value;
  }

  const std::string& text(const std::string& value) const {
    if (!isValidUTF8(value)) fail("A string is not valid UTF-8.");
    return value;
  }

  CodingPath path_;
};

// ---- Reading ----

// Builds the tree straight from the parser's events, so that nesting is
// bounded before anything deep is built and no second tree is made.
class TreeBuilder : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return add(CodingValue()); }
  bool boolean(bool value) override { return add(CodingValue(value)); }
  bool number_integer(number_integer_t value) override { return add(CodingValue(value)); }
  bool number_unsigned(number_unsigned_t value) override { return add(CodingValue(value)); }
  bool number_float(number_float_t value, const string_t&) override { return add(CodingValue(value)); }
  bool string(string_t& value) override { return add(CodingValue(std::move(value))); }
  bool binary(binary_t&) override { return false; }

  bool start_object(std::size_t) override { return open(CodingValue(CodingDictionary())); }
  bool key(string_t& value) override {
    stack_.back().key = std::move(value);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(CodingValue(CodingValue::Array())); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& error) override {
    error_ = "The data is not valid JSON (at byte " + std::to_string(position) + "): " + error.what();
    return false;
  }

  std::expected<CodingValue, CodingError> result() {
    if (!error_.empty() || !root_)
      return std::unexpected(CodingError{
          CodingErrorKind::dataCorrupted, {}, error_.empty() ? "The data is not valid JSON." : error_});
    return std::move(*root_);
  }

 private:
  struct Frame {
    CodingValue container;
    std::string key;
  };

  bool add(CodingValue value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& top = stack_.back();
    if (CodingValue::Array* array = top.container.arrayValue())
      array->push_back(std::move(value));
    else
      top.container.dictionaryValue()->set(std::move(top.key), std::move(value));
    return true;
  }

  bool open(CodingValue container) {
    if (stack_.size() > kCodingMaxDepth) {
      error_ = "The JSON data is nested too deeply.";
      return false;
    }
    stack_.push_back(Frame{std::move(container), {}});
    return true;
  }

  bool close() {
    CodingValue done = std::move(stack_.back().container);
    stack_.pop_back();
    return add(std::move(done));
  }

  std::vector<Frame> stack_;
  std::optional<CodingValue> root_;
  std::string error_;
};

}  // namespace

std::expected<std::string, CodingError> writeJSON(const CodingValue& value, JSONWritingOptions options) {
  try {
    int indent = options.prettyPrinted ? 2 : -1;
    if (options.sortedKeys) return JSONBuilder<nlohmann::json>().build(value).dump(indent);
    return JSONBuilder<nlohmann::ordered_json>().build(value).dump(indent);
  } catch (const CodingException& exception) {
    return std::unexpected(exception.error());
  } catch (const nlohmann::json::exception& exception) {
    return std::unexpected(CodingError{CodingErrorKind::invalidValue, {}, exception.what()});
  }
}

std::expected<CodingValue, CodingError> readJSON(std::string_view text) {
  TreeBuilder builder;
  try {
    nlohmann::json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& exception) {
    return std::unexpected(CodingError{CodingErrorKind::dataCorrupted, {}, exception.what()});
  }
  return builder.result();
}

}  // namespace tarnovel::platform
