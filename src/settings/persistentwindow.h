#pragma once

#include "screen/directorylabel.h"
#include "screen/historylist.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace settings {

// What the restore and the save of the main window read and change on it.
// Positions and sizes are in twips, as single-precision numbers; the
// directory label and the history list are shared with the console.
class PersistentWindow : public virtual screen::DirectoryLabel, public virtual screen::HistoryList
{
public:
    // False where the window system neither tells nor sets where a window
    // stands (a Wayland compositor): the save then writes back the position
    // the restore read.
    virtual bool positionKnown() const = 0;
    virtual float windowLeftTwips() const = 0;
    virtual void setWindowLeftTwips(float twips) = 0;
    virtual float windowTopTwips() const = 0;
    virtual void setWindowTopTwips(float twips) = 0;
    // The outer size, frame included.
    virtual float windowWidthTwips() const = 0;
    virtual float windowHeightTwips() const = 0;
    // The whole screen, taskbar included.
    virtual float screenWidthTwips() const = 0;
    virtual float screenHeightTwips() const = 0;
    // Every screen, in the coordinates of the window's position.
    virtual QList<QRectF> screensTwips() const = 0;
    // The height of the title bar along the window's top edge.
    virtual float titleBarHeightTwips() const = 0;
    // Where on each screen, in the order of screensTwips(), the window's
    // outer rectangle may lie: the screen less its panels, and less the
    // frame the window system is still to add.
    virtual QList<QRectF> availableAreasTwips() const = 0;
    // The smallest outer size at which the window's controls can be used.
    virtual QSizeF smallestSizeTwips() const = 0;
    // Sets the outer size.
    virtual void setWindowSizeTwips(float width, float height) = 0;

    // The step of the pane's font size, 0 as designed.
    virtual int paneZoom() const = 0;
    virtual void setPaneZoom(int step) = 0;

    // The list of Combo1, newest at index 0: the restore appends to it.
    virtual void appendHistoryItem(const QString &text) = 0;
    // How many entries the list keeps: the restore reads COMBO0 up to one
    // below it.
    virtual int historyCapacity() const = 0;

    // The held folder path SavePath.
    virtual QString savePath() const = 0;
    virtual void setSavePath(const QString &path) = 0;

    virtual QString applicationFolder() const = 0;

    // The XPOS and YPOS texts the restore read, empty when there were none.
    QString positionReadLeft;
    QString positionReadTop;
};

} // namespace settings
