# Installing: the binary to bin/, the resources to share/harvora/, a desktop entry and the icon.
# The binary finds its resources at run time: res/ beside itself (a build tree), else the data
# folder seen from its own folder (../share/harvora), else the configured prefix's data folder.
include(GNUInstallDirs)

set(HARVORA_INSTALL_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/harvora")
file(RELATIVE_PATH HARVORA_DATA_FROM_BINARY "${CMAKE_INSTALL_FULL_BINDIR}" "${HARVORA_INSTALL_DATA_DIR}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/install_layout.h.in ${CMAKE_BINARY_DIR}/generated/install_layout.h @ONLY)
target_include_directories(harvora_platform PUBLIC ${CMAKE_BINARY_DIR}/generated)

install(TARGETS harvora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The art cache and the contact sheet are build by-products, not resources of the game.
install(DIRECTORY ${CMAKE_BINARY_DIR}/res/ DESTINATION ${CMAKE_INSTALL_DATADIR}/harvora
        PATTERN contact_sheet.png EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/assets/desktop/harvora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HARVORA_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${HARVORA_ICON_SIZE}x${HARVORA_ICON_SIZE}/apps)
