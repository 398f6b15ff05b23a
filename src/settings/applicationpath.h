#pragma once

#include <QString>

// Where the program's executable lives, as the settings file and the held
// folder path need it.
namespace settings {

// The folder that holds the executable, without a trailing "/" except at the
// root.
QString ApplicationFolder();

// The executable's file name without its last extension.
QString ExecutableBaseName();

// Makes the two functions above report executablePath instead of the running
// executable, so tests can put the program into a folder of their own. An
// empty path reports the running executable again.
void SetApplicationFilePathForTesting(const QString &executablePath);

} // namespace settings
