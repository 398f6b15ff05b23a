#pragma once

#include <QString>

class QWidget;

namespace dialogs {

// What the folder browser's handler reads and writes on the main window: the
// owner of the browser, the directory label, the output pane and the command
// box.
class FolderBrowserScreen
{
public:
    virtual ~FolderBrowserScreen() = default;

    virtual QWidget *browserOwner() = 0;
    virtual void setDirectoryCaption(const QString &directory) = 0;
    virtual void setOutputText(const QString &text) = 0;
    virtual void setCommandText(const QString &text) = 0;
};

} // namespace dialogs
