#pragma once
// Where the running executable lives, so a program can find the files it ships with beside it
// rather than at a path compiled in.
#include <filesystem>

namespace hv {

// The folder of the running executable (SDL's base path); empty when SDL cannot tell.
std::filesystem::path executableDir();

}  // namespace hv
