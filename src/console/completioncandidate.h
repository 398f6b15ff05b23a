#pragma once

#include <QString>

namespace console {

// A name Tab can put in the line: a command, or an entry of a folder.
struct CompletionCandidate
{
    QString name;        // as the shell reads it, without quoting
    bool folder = false; // completed with "/" instead of a blank

    // The name in a list of choices: folders end in "/".
    QString displayName() const { return folder ? name + u'/' : name; }
};

} // namespace console
