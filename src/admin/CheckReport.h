// The lines of kvusers --check.
#pragma once
#include <string>
#include <vector>

// The problems reported so far.
extern int CheckProblems;

// "name: value".
void Fact(const std::string& name, const std::string& value);
// "problem: name: value", then "  fix: ..." for each fix; counted.
void Problem(const std::string& name, const std::string& value, const std::vector<std::string>& fixes);
// "  fix: ..." lines for the problems just reported.
void Fixes(const std::vector<std::string>& fixes);
