# Installation for a Linux desktop: the executable, its desktop entry, icons
# under the hicolor theme and AppStream metainfo, all named by the one
# application id, and the manual page.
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

install(FILES ${QUORVEL_MANUAL_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The catalogues of the program's texts in other languages than Japanese.
install(FILES ${QUORVEL_QM_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/translations)

# The package's documents where Debian looks for them: the licence as a
# machine-readable copyright file made from LICENSE, and the changelog,
# compressed. The changelog's newest entry must name the version that
# project() sets.
set(QUORVEL_MAINTAINER "The Quorvel developers <quorvel@example.org>")
set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)
set(debian ${PROJECT_SOURCE_DIR}/data/deb)

file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE QUORVEL_COPYRIGHT REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright (\\(c\\) )?" "" QUORVEL_COPYRIGHT "${QUORVEL_COPYRIGHT}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " QUORVEL_LICENSE_TEXT " ${licence}")
configure_file(${debian}/copyright.in ${CMAKE_BINARY_DIR}/deb/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/deb/copyright DESTINATION ${doc})

file(STRINGS ${debian}/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "data/deb/changelog begins with \"${newest}\"; its newest entry must be version ${PROJECT_VERSION}")
endif()
configure_file(${debian}/changelog ${CMAKE_BINARY_DIR}/deb/changelog COPYONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/deb/changelog -c
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/deb/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${CMAKE_BINARY_DIR}/deb/changelog.gz DESTINATION ${doc})

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
