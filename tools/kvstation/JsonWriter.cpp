// The JSON writer: one line, no blanks, members in the order given.
#include <cstdio>

#include "Json.h"

void JsonWriter::BeforeValue() {
  if (afterValue) text += ',';
}

void JsonWriter::Quoted(std::string_view utf8) {
  text += '"';
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // DEL is legal in JSON, but escaped it cannot reach a terminal that shows the output.
      char escaped[7];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  text += '"';
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  text += '{';
  afterValue = false;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  text += '}';
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  text += '[';
  afterValue = false;
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  text += ']';
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
  BeforeValue();
  Quoted(name);
  text += ':';
  afterValue = false;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view utf8) {
  BeforeValue();
  Quoted(utf8);
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::Number(int64_t value) {
  BeforeValue();
  text += std::to_string(value);
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  text += value ? "true" : "false";
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::Fixed(double value, int decimals) {
  BeforeValue();
  char number[64];
  std::snprintf(number, sizeof number, "%.*f", decimals, value);
  text += number;
  afterValue = true;
  return *this;
}

JsonWriter& JsonWriter::Null() {
  BeforeValue();
  text += "null";
  afterValue = true;
  return *this;
}
