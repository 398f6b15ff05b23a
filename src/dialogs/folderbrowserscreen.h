#pragma once

#include "screen/directorylabel.h"
#include "screen/prompt.h"

class QWidget;

namespace dialogs {

// What the folder browser's handler reads and writes on the main window: the
// owner of the browser, the directory label, the output pane and the command
// box.
class FolderBrowserScreen : public virtual screen::DirectoryLabel, public virtual screen::Prompt
{
public:
    virtual QWidget *browserOwner() = 0;
};

} // namespace dialogs
