#pragma once

#include <optional>

namespace app {

// The program's own command line, read before any window or display is
// needed: --help and --version print their text on standard output and give
// status 0; anything else on the line is an error, said on standard error,
// status 1. An empty line gives nothing: the window starts.
std::optional<int> AnswerCommandLine(int argc, char *argv[]);

} // namespace app
