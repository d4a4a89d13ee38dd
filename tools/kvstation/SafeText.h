// Text from files and databases on its way to a terminal, a shell or a
// document.
#pragma once
#include <string>
#include <string_view>

// Whole UTF-8 without a control character (C0, DEL or C1): safe to show as
// it is, in a terminal, a JSON string or an XML text.
bool PlainText(std::string_view bytes);
// The bytes as they are when PlainText, else as ShownText escapes them.
std::string ShownPlain(std::string_view bytes);
// In single quotes for a POSIX shell, each quote written as '\''.
std::string ShellQuoted(std::string_view bytes);
