#pragma once

#include <QString>

namespace screen {

// How the handling of a line or of a chosen folder ends on the main window:
// a one-line message in the output pane, the command box's text.
class Prompt
{
public:
    virtual ~Prompt() = default;
    virtual void setOutputText(const QString &text) = 0;
    virtual void setCommandText(const QString &text) = 0;
};

} // namespace screen
