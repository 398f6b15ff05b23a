#pragma once

#include <QString>

// The command interpreter that runs the lines typed, for Enter and for
// Ctrl+Enter alike.
namespace platform {

// $ComSpec when it is set and not empty. Otherwise the login shell $SHELL,
// when it is a shell of the POSIX family (by its base name: sh, dash, bash,
// ksh, mksh, zsh) given by an absolute path to an executable file, since a
// user types that shell's syntax. Otherwise /bin/sh.
QString CommandInterpreter();

// Sets ComSpec to CommandInterpreter() when it is not set or empty, as
// Windows always has one; the commands inherit it.
void SetComSpecWhenUnset();

} // namespace platform
