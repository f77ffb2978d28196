# Installs a build into a fresh prefix and runs the installed game headless from inside that
# prefix: it must find its resources under the prefix, never in the build tree.
#   cmake -DBUILD_DIR=<build dir> -P cmake/InstallTest.cmake
if(NOT BUILD_DIR)
  message(FATAL_ERROR "give the build with -DBUILD_DIR=<dir>")
endif()

execute_process(COMMAND mktemp -d -t harvora-install-XXXXXX OUTPUT_VARIABLE prefix
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE made)
if(NOT made EQUAL 0 OR NOT IS_DIRECTORY "${prefix}")
  message(FATAL_ERROR "cannot make a temporary install prefix")
endif()

function(fail text)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "${text}")
endfunction()

execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  fail("cmake --install failed:\n${out}")
endif()

foreach(file bin/harvora share/applications/harvora.desktop share/icons/hicolor/256x256/apps/harvora.png
             share/harvora/art.index.json share/harvora/game_sprites.png share/harvora/levels/area01.json)
  if(NOT EXISTS "${prefix}/${file}")
    fail("the install has no ${file}")
  endif()
endforeach()
file(READ "${prefix}/share/applications/harvora.desktop" entry)
foreach(line "[Desktop Entry]" "Exec=harvora" "Icon=harvora" "Type=Application")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    fail("harvora.desktop has no \"${line}\"")
  endif()
endforeach()

# Run from inside the prefix, with no resource option: only the binary's own place can lead it.
set(shot "${prefix}/shot.png")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "${prefix}/bin/harvora"
          --headless --frames 20 --screenshot "${shot}" --data-dir "${prefix}/data"
  WORKING_DIRECTORY "${prefix}" OUTPUT_VARIABLE run ERROR_VARIABLE run RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("the installed game failed (${status}):\n${run}")
endif()
foreach(expected "resources ${prefix}/share/harvora" "Scene: LevelSelectScene" "Screenshot: ${shot} (640x1136)")
  string(FIND "${run}" "${expected}" at)
  if(at LESS 0)
    fail("the installed game's output lacks \"${expected}\":\n${run}")
  endif()
endforeach()
string(FIND "${run}" "${BUILD_DIR}" at)
if(NOT at LESS 0)
  fail("the installed game reached into the build tree:\n${run}")
endif()
string(FIND "${run}" "Missing image" at)
if(NOT at LESS 0)
  fail("the installed game misses pictures:\n${run}")
endif()

file(REMOVE_RECURSE "${prefix}")
message(STATUS "installed and ran from ${prefix}")
