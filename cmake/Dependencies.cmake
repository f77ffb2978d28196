# System libraries from Debian's packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image SDL2_ttf)
# stb_vorbis streams the music from its files and decodes Ogg effects.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# libpng reads the sprite sheets row by row, so that they go into their textures in strips.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

add_library(harvora_deps INTERFACE)
add_library(harvora::deps ALIAS harvora_deps)
target_link_libraries(harvora_deps INTERFACE PkgConfig::SDL2 CURL::libcurl nlohmann_json::nlohmann_json
                                             CLI11::CLI11 fmt::fmt Threads::Threads)
