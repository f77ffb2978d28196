# System libraries from Debian's packages (scripts/install-deps.sh installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_ttf)
# stb_vorbis streams the music from its files and decodes Ogg effects.
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# libpng reads the sprite sheets row by row, so that they go into their textures in strips.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# libturbojpeg reads friends' JPEG pictures and writes the error report's picture of the screen.
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 REQUIRED)
find_package(fmt REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

add_library(harvora_deps INTERFACE)
add_library(harvora::deps ALIAS harvora_deps)
# libcurl's headers only: the network opens the library itself on the first request.
target_include_directories(harvora_deps INTERFACE ${CURL_INCLUDE_DIRS})
target_link_libraries(harvora_deps INTERFACE PkgConfig::SDL2 nlohmann_json::nlohmann_json CLI11::CLI11 fmt::fmt
                                             Threads::Threads ${CMAKE_DL_LIBS})
