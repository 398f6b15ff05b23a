# quorvel_options: the warnings and definitions every target of ours builds
# with. Each library, test, benchmark and executable links it PRIVATE, so it
# holds for the project's own sources alone. QUORVEL_WERROR is the one switch
# that makes the warnings errors; its default comes from the environment
# variable of the same name, so a plain "cmake -S . -B build" can be run with
# it (CI does).
if(DEFINED ENV{QUORVEL_WERROR})
    set(quorvel_werror_default $ENV{QUORVEL_WERROR})
else()
    set(quorvel_werror_default OFF)
endif()
option(QUORVEL_WERROR "Treat compiler warnings as errors" ${quorvel_werror_default})

add_library(quorvel_options INTERFACE)
target_compile_options(quorvel_options INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${QUORVEL_WERROR}>:-Werror>)
target_compile_definitions(quorvel_options INTERFACE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING)
