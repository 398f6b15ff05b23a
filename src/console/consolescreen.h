#pragma once

#include "screen/directorylabel.h"
#include "screen/historylist.h"
#include "screen/prompt.h"

#include <QString>

namespace platform {
class ProcessWait;
}
namespace screen { class CommandOutput; }

namespace console {

// What the command console reads and writes on the main window: the text and
// the list of the command box, the directory label, a message in the output
// pane, and the pane as the place a command's output goes.
class ConsoleScreen : public virtual screen::DirectoryLabel,
                      public virtual screen::Prompt,
                      public virtual screen::HistoryList
{
public:
    virtual QString commandText() const = 0;

    virtual void insertHistoryItem(int index, const QString &text) = 0;
    virtual void removeHistoryItem(int index) = 0;

    virtual screen::CommandOutput &commandOutput() = 0;

    // How a running command is waited for; nullptr blocks.
    virtual platform::ProcessWait *commandWait() { return nullptr; }
};

} // namespace console
