#pragma once
// The user's folders as the XDG base directories name them.
#include <filesystem>

// The program's folder under the user's folder of one kind:
// $VARIABLE/velcora when the variable holds an absolute path, else
// $HOME/home_relative/velcora (".local/share", ".cache"); "" without a home.
std::filesystem::path user_folder(const char* variable, const char* home_relative);
