/*
 * Only builds the path, creating nothing on disk; an unset, empty or relative variable falls
 * through to HOME, tested likewise.
 */
#include "desktop/user_folders.h"

#include <cstdlib>

std::filesystem::path user_folder(const char* variable, const char* home_relative) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return std::filesystem::path(xdg) / "velcora";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / home_relative / "velcora";
    return {};
}
