#pragma once

#include "screen/directorylabel.h"
#include "screen/historylist.h"
#include "screen/prompt.h"

#include <QString>

namespace screen { class CommandOutput; }

namespace console {

class CommandRun;

// What the command console reads and writes on the main window: the text and
// the list of the command box, the directory label, a message in the output
// pane, the pane as the place a command's output goes, and the command that
// runs.
class ConsoleScreen : public virtual screen::DirectoryLabel,
                      public virtual screen::Prompt,
                      public virtual screen::HistoryList
{
public:
    virtual QString commandText() const = 0;

    virtual void insertHistoryItem(int index, const QString &text) = 0;
    virtual void removeHistoryItem(int index) = 0;

    virtual screen::CommandOutput &commandOutput() = 0;

    // Where the command a line starts runs, until its end.
    virtual CommandRun &commandRun() = 0;
};

} // namespace console
