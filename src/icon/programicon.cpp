#include "icon/programicon.h"

#include <QString>

// A resource linked from a static library registers itself only when asked,
// and the asking must be done outside any namespace.
static void registerIconResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(quorvel_icon);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace icon {

QPixmap ProgramIconPixmap()
{
    registerIconResource();
    return QPixmap(QStringLiteral(":/quorvel/quorvel.png"));
}

QIcon ProgramIcon()
{
    return QIcon(ProgramIconPixmap());
}

} // namespace icon
