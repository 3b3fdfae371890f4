#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dorvex::cli {

// Builds one JSON document as compact text (no spaces, no line breaks), so a document is one
// line a front end can read with a line reader. Commas and nesting are kept by the writer;
// texts are escaped, and bytes that are not UTF-8 (a drive's firmware strings) become U+FFFD,
// so the output is always valid JSON. Numbers that are not finite are written as null.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the next member of the object being written.
  JsonWriter& Key(std::string_view key);

  JsonWriter& String(std::string_view text);
  JsonWriter& Int(int64_t value);
  JsonWriter& Number(double value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  // A member at once: Key(key) then the value.
  JsonWriter& Member(std::string_view key, std::string_view text) { return Key(key).String(text); }
  JsonWriter& Member(std::string_view key, const char* text) { return Key(key).String(text); }
  JsonWriter& Member(std::string_view key, const std::string& text) {
    return Key(key).String(text);
  }
  JsonWriter& Member(std::string_view key, int64_t value) { return Key(key).Int(value); }
  JsonWriter& Member(std::string_view key, int32_t value) { return Key(key).Int(value); }
  JsonWriter& Member(std::string_view key, uint32_t value) { return Key(key).Int(value); }
  JsonWriter& Member(std::string_view key, size_t value) {
    return Key(key).Int(static_cast<int64_t>(value));
  }
  JsonWriter& Member(std::string_view key, double value) { return Key(key).Number(value); }
  JsonWriter& Member(std::string_view key, bool value) { return Key(key).Bool(value); }

  // The document written so far.
  const std::string& Text() const { return out_; }

 private:
  // Before a value: the comma that separates it from the previous one.
  void Separate();

  std::string out_;
  // Per open object or array: whether it has no member yet.
  std::vector<bool> empty_;
  bool afterKey_ = false;
};

// `text` as a JSON string with its quotes.
std::string JsonString(std::string_view text);

}  // namespace dorvex::cli
