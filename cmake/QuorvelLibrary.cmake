# quorvel_library(<folder> [CORE_ONLY [DBUS]] SOURCES ... LINKS ...)
#
# Makes the folder src/<folder> the static library quorvel_<folder>. Its
# headers are included as "<folder>/name.h" through an include root that holds
# nothing but a link to this one folder, so a library sees the headers of
# exactly the libraries it links: an include of a library it does not link
# (one above it, or beside it) fails to compile. CORE_ONLY libraries link no
# Qt module but Qt Core, so a widget header fails to compile there too;
# CORE_ONLY DBUS ones link Qt D-Bus beside it. A folder without SOURCES is a
# library of headers alone.
function(quorvel_library folder)
    cmake_parse_arguments(ARG "CORE_ONLY;DBUS" "" "SOURCES;LINKS" ${ARGN})
    set(target quorvel_${folder})
    if(ARG_SOURCES)
        add_library(${target} STATIC ${ARG_SOURCES})
        target_link_libraries(${target} PRIVATE quorvel_options)
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    set(root ${CMAKE_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
    target_link_libraries(${target} ${scope} ${ARG_LINKS})
    if(ARG_CORE_ONLY)
        set(allowed Qt6::Core)
        if(ARG_DBUS)
            list(APPEND allowed Qt6::DBus)
        endif()
        foreach(link IN LISTS ARG_LINKS)
            if(link MATCHES "^Qt6::" AND NOT link IN_LIST allowed)
                message(FATAL_ERROR "${target} is Qt-Core-only but links ${link}")
            endif()
        endforeach()
    endif()
    # For the layering test: each folder with the folders it links directly.
    set(below "")
    foreach(link IN LISTS ARG_LINKS)
        if(link MATCHES "^quorvel_(.+)$")
            list(APPEND below ${CMAKE_MATCH_1})
        endif()
    endforeach()
    list(JOIN below "," below)
    set(kind widgets)
    if(ARG_CORE_ONLY AND ARG_DBUS)
        set(kind dbus)
    elseif(ARG_CORE_ONLY)
        set(kind core)
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEL_LAYERS "${folder}:${kind}:${below}")
endfunction()
