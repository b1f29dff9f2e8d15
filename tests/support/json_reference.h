// What a text's faults as JSON are by RapidJSON's own reader, read whole as build once read every
// document: control bytes first, then in a copy whose last blank is taken by the zero byte that
// ends it, nested at most 32 deep. The streaming reader of the stage's JSON form must name the
// same fault at the same byte. Header-only, for the tests and the fuzz harness alike.
#pragma once

#include <cstdio>
#include <optional>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <string>
#include <string_view>

namespace quillmere::fixture {

// The message the stage's JSON reader gives for text's first fault as JSON (a control byte, a
// fault of its grammar, a nesting too deep), or nothing for a well-formed JSON text.
inline std::optional<std::string> ReferenceJsonFault(std::string_view text) {
  char message[200];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') continue;
    if (c == 0) {
      std::snprintf(message, sizeof message, "not a JSON document: a zero byte (at byte %zu)", i);
    } else {
      std::snprintf(message, sizeof message,
                    "not a JSON document: an unescaped control character 0x%02X (at byte %zu)", c,
                    i);
    }
    return std::string(message);
  }
  const std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  const std::string_view document = text.substr(start);
  const char last = document.empty() ? 'x' : document.back();
  const bool blank_end = last == ' ' || last == '\n' || last == '\r' || last == '\t';
  const std::size_t end = blank_end ? document.size() - 1 : document.size();
  std::string copy(document.substr(0, end));
  copy.append(16, '\0');

  struct DepthLimit : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthLimit> {
    int depth = 0;
    bool too_deep = false;
    bool StartObject() { return Enter(); }
    bool StartArray() { return Enter(); }
    bool EndObject(rapidjson::SizeType) { return --depth, true; }
    bool EndArray(rapidjson::SizeType) { return --depth, true; }
    bool Enter() {
      too_deep = ++depth > 32;
      return !too_deep;
    }
  } handler;
  rapidjson::InsituStringStream stream(copy.data());
  rapidjson::Reader reader;
  const rapidjson::ParseResult parsed = reader.Parse<rapidjson::kParseInsituFlag>(stream, handler);
  if (!parsed.IsError()) return std::nullopt;
  const std::size_t at = start + (parsed.Offset() >= end ? document.size() : parsed.Offset());
  if (handler.too_deep) {
    std::snprintf(message, sizeof message, "the document: nested more than 32 deep (at byte %zu)",
                  at - 1);
  } else {
    std::snprintf(message, sizeof message, "not a JSON document: %s (at byte %zu)",
                  rapidjson::GetParseError_En(parsed.Code()), at);
  }
  return std::string(message);
}

}  // namespace quillmere::fixture
