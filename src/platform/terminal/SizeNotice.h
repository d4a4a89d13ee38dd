// What a terminal too small for the screen shows instead: the size needed,
// the size it has and how to get there, wrapped to the width it has.
#pragma once
#include <string>
#include <vector>

// The notice's lines for a terminal of columns x rows; resizeTool: xterm's
// `resize` can be run from the shell to set the size.
std::vector<std::string> SizeNoticeLines(int columns, int rows, bool resizeTool);

// Whether a program named resize is on PATH (it is only named, never run).
bool ResizeToolOnPath();
