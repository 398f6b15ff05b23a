#pragma once

#include <QByteArray>

// What the save item writes: the bytes of the output pane, as UTF-8. The main
// window provides it; the menu form finds it among the loaded forms.
class SavedOutput
{
public:
    virtual ~SavedOutput() = default;
    virtual QByteArray savedOutputBytes() const = 0;
};
