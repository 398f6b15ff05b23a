#include "icon/programicon.h"

// The picture's source; quorvel.png, which the desktop installs, is made from it.
#include "quorvel.xpm"

namespace icon {

QPixmap ProgramIconPixmap()
{
    // Read from the array by Qt's own reader: a file or resource would go
    // through the image plugins, each loaded at start-up to be asked about it.
    return QPixmap(quorvel_xpm);
}

QIcon ProgramIcon()
{
    return QIcon(ProgramIconPixmap());
}

} // namespace icon
