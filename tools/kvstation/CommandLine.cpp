// A command's words split into operands and options, as Unix tools take
// them: options anywhere, before or after the operands, "--" ending them.
#include <cstdio>

#include "Station.h"

namespace {

// The option of a command's option list ("--json --if-user=") that name
// is, with whether it takes a value; false when it is none of them.
bool LookUpOption(const char* options, std::string_view name, bool* takesValue) {
  std::string_view rest = options ? options : "";
  while (!rest.empty()) {
    const size_t end = rest.find(' ');
    std::string_view option = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    *takesValue = option.ends_with('=');
    if (*takesValue) option.remove_suffix(1);
    if (option == name) return true;
  }
  return false;
}

// A minus sign before a digit starts a negative serial number, not an option.
bool LooksLikeOption(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

}  // namespace

bool Arguments::Has(std::string_view option) const { return Value(option) != nullptr; }

const std::string* Arguments::Value(std::string_view option) const {
  for (const auto& [name, value] : options) {
    if (name == option) return &value;
  }
  return nullptr;
}

std::string ShownArgument(const std::string& word) {
  std::string shown = "\"";
  for (const char c : word) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + "\"";
}

std::string SplitArguments(const std::vector<std::string>& words, const char* options, Arguments* args) {
  *args = Arguments{};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      args->operands.insert(args->operands.end(), words.begin() + i + 1, words.end());
      break;
    }
    if (!LooksLikeOption(word)) {
      args->operands.push_back(word);
      continue;
    }
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    bool takesValue = false;
    if (!word.starts_with("--") || !LookUpOption(options, name, &takesValue)) {
      return "unknown option " + ShownArgument(name);
    }
    if (args->Has(name)) return "option " + name + " given twice";
    std::string value;
    if (equals != std::string::npos) {
      if (!takesValue) return "option " + name + " takes no value";
      value = word.substr(equals + 1);
    } else if (takesValue) {
      if (i + 1 == words.size()) return "option " + name + " needs a value";
      value = words[++i];
    }
    args->options.emplace_back(name, value);
  }
  return "";
}
