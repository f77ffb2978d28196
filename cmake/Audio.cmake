# Sounds, particle descriptions and fonts of the resource directory (build/res):
#   res/audio/*            rendered by tools/sfx from assets/audio/recipes.json, res/audio.index.json
#   res/particles/*.json   copied from assets/particles after a parse check, res/particles.index.json
#   res/fonts.index.json   the game's three font families mapped to installed Debian fonts
#
# This file also runs as a script (cmake -P) for the particle and font steps; HARVORA_STEP picks one.

if(CMAKE_SCRIPT_MODE_FILE)
  if(HARVORA_STEP STREQUAL "particles")
    # Every description must be JSON with a texture and an emitter type, or the build stops naming it.
    file(GLOB descriptions ${SOURCE_DIR}/*.json)
    file(MAKE_DIRECTORY ${RES_DIR}/particles)
    set(index "{\n  \"files\": {")
    set(separator "")
    list(SORT descriptions)
    foreach(path ${descriptions})
      get_filename_component(name ${path} NAME)
      file(READ ${path} text)
      string(JSON texture ERROR_VARIABLE error GET "${text}" textureFileName)
      if(error)
        message(FATAL_ERROR "particles: ${path}: ${error}")
      endif()
      string(JSON emitter ERROR_VARIABLE error GET "${text}" emitterType)
      if(error)
        message(FATAL_ERROR "particles: ${path}: ${error}")
      endif()
      file(COPY_FILE ${path} ${RES_DIR}/particles/${name} ONLY_IF_DIFFERENT)
      string(APPEND index "${separator}\n    \"${name}\": \"particles/${name}\"")
      set(separator ",")
    endforeach()
    string(APPEND index "\n  }\n}\n")
    file(WRITE ${RES_DIR}/particles.index.json "${index}")
  elseif(HARVORA_STEP STREQUAL "fonts")
    # family | font file | Debian package. Titles and buttons get Comfortaa's round geometric letters;
    # messages and counts get Quicksand Bold, the boldest and most readable of the rounded faces.
    set(fonts
        "GrilledCheeseBTNToasted|/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf|fonts-comfortaa"
        "debussy|/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf|fonts-quicksand"
        "Stanberry|/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf|fonts-quicksand")
    set(index "{\n  \"fonts\": {")
    set(separator "")
    foreach(entry ${fonts})
      string(REPLACE "|" ";" fields "${entry}")
      list(GET fields 0 family)
      list(GET fields 1 path)
      list(GET fields 2 package)
      if(NOT EXISTS ${path})
        message(FATAL_ERROR "fonts: the font for \"${family}\" is missing: ${path} "
                            "(install the Debian package ${package}: scripts/install-deps.sh)")
      endif()
      string(APPEND index "${separator}\n    \"${family}\": \"${path}\"")
      set(separator ",")
    endforeach()
    string(APPEND index "\n  }\n}\n")
    # Rewritten only when it changes, as this step runs on every build.
    file(WRITE ${RES_DIR}/fonts.index.json.tmp "${index}")
    file(COPY_FILE ${RES_DIR}/fonts.index.json.tmp ${RES_DIR}/fonts.index.json ONLY_IF_DIFFERENT)
    file(REMOVE ${RES_DIR}/fonts.index.json.tmp)
  else()
    message(FATAL_ERROR "Audio.cmake: unknown HARVORA_STEP \"${HARVORA_STEP}\"")
  endif()
  return()
endif()

set(HARVORA_RES_DIR ${CMAKE_BINARY_DIR}/res)

# Sounds: re-rendered only when the recipes or the synthesiser change.
set(HARVORA_AUDIO_RECIPES ${CMAKE_SOURCE_DIR}/assets/audio/recipes.json)
add_custom_command(
  OUTPUT ${HARVORA_RES_DIR}/audio.index.json
  COMMAND harvora_sfx --recipes ${HARVORA_AUDIO_RECIPES} --out ${HARVORA_RES_DIR} --quiet
  DEPENDS harvora_sfx ${HARVORA_AUDIO_RECIPES}
  COMMENT "Rendering sound effects and music"
  VERBATIM)

# Particle descriptions.
file(GLOB HARVORA_PARTICLE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/particles/*.json)
add_custom_command(
  OUTPUT ${HARVORA_RES_DIR}/particles.index.json
  COMMAND ${CMAKE_COMMAND} -DHARVORA_STEP=particles -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/assets/particles
          -DRES_DIR=${HARVORA_RES_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  DEPENDS ${HARVORA_PARTICLE_SOURCES} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Copying particle descriptions"
  VERBATIM)

# Fonts: checked on every build, so a font removed from the system is reported at once.
add_custom_target(
  harvora_fonts
  COMMAND ${CMAKE_COMMAND} -DHARVORA_STEP=fonts -DRES_DIR=${HARVORA_RES_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  BYPRODUCTS ${HARVORA_RES_DIR}/fonts.index.json
  COMMENT "Checking fonts"
  VERBATIM)

add_custom_target(harvora_audio DEPENDS ${HARVORA_RES_DIR}/audio.index.json ${HARVORA_RES_DIR}/particles.index.json)
add_dependencies(harvora_audio harvora_fonts)
add_dependencies(harvora_assets harvora_audio)

# The asset tests read sound files with libsndfile; their target is made later, in tests/.
pkg_check_modules(HARVORA_SNDFILE REQUIRED IMPORTED_TARGET GLOBAL sndfile)
function(harvora_link_audio_asset_tests)
  if(TARGET harvora_audio_assets_tests)
    target_link_libraries(harvora_audio_assets_tests PRIVATE PkgConfig::HARVORA_SNDFILE)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL harvora_link_audio_asset_tests)
