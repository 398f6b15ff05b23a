#pragma once

#include <QByteArray>

#include <QString>

namespace windows {

// What the save item reads on the main window: the bytes of the output pane,
// as UTF-8, and the held folder SavePath, where the dialog opens when the
// application folder cannot be written. The menu form finds it among the
// loaded forms.
class SavedOutput
{
public:
    virtual ~SavedOutput() = default;
    virtual QByteArray savedOutputBytes() const = 0;
    virtual QString heldFolder() const = 0;
};

} // namespace windows
