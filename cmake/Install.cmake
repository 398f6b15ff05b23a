# Installation for a Linux desktop: the executable, its desktop entry, icons
# under the hicolor theme and AppStream metainfo, all named by the one
# application id.
include(GNUInstallDirs)

set(QUORVEL_ICON_PNG ${PROJECT_SOURCE_DIR}/src/icon/quorvel.png)

install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${QUORVEL_DESKTOP_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVEL_METAINFO_FILE}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The program's own 32 x 32 image, and the scalable drawing of the same icon.
install(FILES ${QUORVEL_ICON_PNG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${QUORVEL_APP_ID}.png)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/quorvel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${QUORVEL_APP_ID}.svg)

# Debian looks for the licence of a package in doc/<package>/copyright.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel
        RENAME copyright)

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
