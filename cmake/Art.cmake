# Art: the SVG sources under assets/art (written by tools/artgen/gen.py and committed) are rasterised and
# packed by harvora_atlas into res/: game_sprites.png/.json, level_sprites.png/.json, tile_sheet.png/.json, loose pictures under
# res/graphics, launch pictures, art.index.json and contact_sheet.png. Reruns only when a source changes.
file(GLOB_RECURSE HARVORA_ART_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/svg/*.svg)
set(HARVORA_ART_STAMP ${CMAKE_BINARY_DIR}/res/art.index.json)
add_custom_command(
  OUTPUT ${HARVORA_ART_STAMP} ${CMAKE_BINARY_DIR}/res/game_sprites.png ${CMAKE_BINARY_DIR}/res/game_sprites.json
         ${CMAKE_BINARY_DIR}/res/level_sprites.png ${CMAKE_BINARY_DIR}/res/level_sprites.json
         ${CMAKE_BINARY_DIR}/res/tile_sheet.png ${CMAKE_BINARY_DIR}/res/tile_sheet.json
         ${CMAKE_BINARY_DIR}/res/contact_sheet.png
  COMMAND harvora_atlas --art ${CMAKE_SOURCE_DIR}/assets/art --out ${CMAKE_BINARY_DIR}/res
          --cache ${CMAKE_BINARY_DIR}/art_png
  DEPENDS harvora_atlas ${CMAKE_SOURCE_DIR}/assets/art/manifest.json ${HARVORA_ART_SOURCES}
  COMMENT "Rasterising and packing the art"
  VERBATIM)
add_custom_target(harvora_art DEPENDS ${HARVORA_ART_STAMP})
add_dependencies(harvora_assets harvora_art)

# The desktop icon: the game's own icon art, rasterised at a size of the hicolor icon theme.
find_program(HARVORA_RSVG_CONVERT rsvg-convert REQUIRED)
set(HARVORA_ICON_SIZE 256)
set(HARVORA_ICON ${CMAKE_BINARY_DIR}/icon/harvora.png)
add_custom_command(
  OUTPUT ${HARVORA_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icon
  COMMAND ${HARVORA_RSVG_CONVERT} -w ${HARVORA_ICON_SIZE} -h ${HARVORA_ICON_SIZE}
          ${CMAKE_SOURCE_DIR}/assets/art/svg/files/icon.svg -o ${HARVORA_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/art/svg/files/icon.svg
  COMMENT "Rasterising the desktop icon"
  VERBATIM)
add_custom_target(harvora_icon DEPENDS ${HARVORA_ICON})
add_dependencies(harvora_assets harvora_icon)
