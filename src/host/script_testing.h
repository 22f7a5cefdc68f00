#pragma once
// For tests: a session script from text instead of VELCORA_SCRIPT.
#include <string>

// Loads a script from text. Returns 0, or the number of the first bad line
// with `error` describing it.
int script_load(const std::string& text, std::string* error);
