#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace screen {

// What the popup menu's save item reads of the main window: the output as
// the pane shows it, the held folder (where the save dialog opens when the
// application folder cannot be written), and the window its messages stand
// over.
class OutputSource
{
public:
    virtual ~OutputSource() = default;
    virtual QByteArray shownOutput() const = 0;
    virtual QString heldFolder() const = 0;
    virtual QWidget *messageOwner() = 0;
};

} // namespace screen
