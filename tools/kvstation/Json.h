// A JSON text written as it is built, for the machine-readable outputs.
// Members come out in the order they are added, so every output keeps its
// keys in one documented order. Strings must be UTF-8; quotes, backslashes
// and control characters are escaped, so no control byte reaches the output.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  // The name of the object member whose value comes next.
  JsonWriter& Key(std::string_view name);
  JsonWriter& String(std::string_view utf8);
  JsonWriter& Number(int64_t value);
  JsonWriter& Bool(bool value);
  // A number with the given count of decimals.
  JsonWriter& Fixed(double value, int decimals);
  JsonWriter& Null();
  const std::string& Text() const { return text; }

 private:
  void BeforeValue();
  void Quoted(std::string_view utf8);

  std::string text;
  bool afterValue = false;  // a comma goes before the next member or element
};
