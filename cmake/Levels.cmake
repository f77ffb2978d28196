# The level catalogue: the area files under assets/levels are copied to res/levels, where the game
# reads them. They are checked by levelcheck, which CI runs.
file(GLOB HARVORA_LEVEL_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/levels/area*.json)
set(HARVORA_LEVEL_OUTPUTS)
foreach(file ${HARVORA_LEVEL_FILES})
  get_filename_component(name ${file} NAME)
  set(out ${CMAKE_BINARY_DIR}/res/levels/${name})
  add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
                     DEPENDS ${file} VERBATIM)
  list(APPEND HARVORA_LEVEL_OUTPUTS ${out})
endforeach()
add_custom_target(harvora_levels DEPENDS ${HARVORA_LEVEL_OUTPUTS})
add_dependencies(harvora_assets harvora_levels)
