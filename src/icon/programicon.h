#pragma once

#include <QIcon>
#include <QPixmap>

namespace icon {

// The program's own 32 x 32 icon, for the windows' frames and the about box.
QPixmap ProgramIconPixmap();
QIcon ProgramIcon();

} // namespace icon
