// Paths in the commands an administrator is told to type: quoted for the
// shell where they hold anything but plain path characters.
#pragma once
#include <string>
#include <string_view>

std::string ShellWord(std::string_view word);
