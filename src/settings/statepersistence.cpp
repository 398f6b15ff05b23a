#include "settings/statepersistence.h"

#include "platform/drives.h"
#include "platform/error.h"
#include "settings/mod_rgn_proc.h"
#include "settings/mod_rgn_userfunction.h"
#include "settings/persistentwindow.h"
#include "settings/positiontext.h"
#include "settings/windowplacement.h"

#include <new>
#include <optional>

namespace settings {

namespace {

using mod_RGN_UserFunction::ReadSetting;
using mod_RGN_UserFunction::WriteSettings;

const QString kSection = QStringLiteral("Data");

QString historyKey(int index)
{
    return QStringLiteral("COMBO") + QString::number(index);
}

// The restore goes on after a step that fails, or that finds too little
// memory for what it read.
template<typename Step>
void skippingFailure(Step step)
{
    try {
        step();
    } catch (const platform::Error &) {
    } catch (const std::bad_alloc &) {
    }
}

// A window opens where it is wanted, unless it is larger than the available
// area of its screen: then it is made no larger than that area (but never
// smaller than its controls need) and moved into it. A centred window (a
// first start, or a restored position with the title bar on no screen) is
// always moved into the available area of the first screen.
void place(PersistentWindow &window, QRectF wanted, qsizetype screen, bool centred)
{
    const QList<QRectF> areas = window.availableAreasTwips();
    if (screen >= 0 && screen < areas.size()) {
        const QRectF &area = areas[screen];
        if (centred && !FitsWithin(wanted.size(), area)) {
            wanted.setSize(FittedInto(wanted, window.smallestSizeTwips(), area).size());
            wanted.moveTopLeft(QPointF(CentredEdge(window.screenWidthTwips(), float(wanted.width())),
                                       CentredEdge(window.screenHeightTwips(), float(wanted.height()))));
        }
        if (centred || !FitsWithin(wanted.size(), area))
            wanted = FittedInto(wanted, window.smallestSizeTwips(), area);
    }
    if (float(wanted.width()) != window.windowWidthTwips() || float(wanted.height()) != window.windowHeightTwips())
        skippingFailure([&] { window.setWindowSizeTwips(float(wanted.width()), float(wanted.height())); });
    skippingFailure([&] { window.setWindowLeftTwips(float(wanted.left())); });
    skippingFailure([&] { window.setWindowTopTwips(float(wanted.top())); });
}

QRectF centredOnTheScreen(const PersistentWindow &window, QSizeF size)
{
    return QRectF(CentredEdge(window.screenWidthTwips(), float(size.width())),
                  CentredEdge(window.screenHeightTwips(), float(size.height())), size.width(), size.height());
}

QSizeF windowSize(const PersistentWindow &window)
{
    return QSizeF(window.windowWidthTwips(), window.windowHeightTwips());
}

void restoreFirstStart(PersistentWindow &window)
{
    skippingFailure([&] { place(window, centredOnTheScreen(window, windowSize(window)), 0, true); });
    skippingFailure([&] { window.setSavePath(window.applicationFolder()); });
}

// The size the window was left at, where both keys hold one its controls fit.
std::optional<QSizeF> savedSize(const PersistentWindow &window)
{
    const QString width = ReadSetting(kSection, QStringLiteral("WIDTH"));
    const QString height = ReadSetting(kSection, QStringLiteral("HEIGHT"));
    if (width.isEmpty() || height.isEmpty())
        return std::nullopt;
    const QSizeF size(ReadPositionNumber(width), ReadPositionNumber(height));
    const QSizeF smallest = window.smallestSizeTwips();
    if (!(size.width() >= smallest.width() && size.height() >= smallest.height()))
        return std::nullopt;
    return size;
}

void restoreGeometry(PersistentWindow &window)
{
    float left = window.windowLeftTwips();
    float top = window.windowTopTwips();
    skippingFailure([&] { left = ReadPositionNumber(ReadSetting(kSection, QStringLiteral("XPOS"))); });
    skippingFailure([&] { top = ReadPositionNumber(ReadSetting(kSection, QStringLiteral("YPOS"))); });
    std::optional<QSizeF> saved;
    skippingFailure([&] { saved = savedSize(window); });
    QSizeF size = saved.value_or(windowSize(window));
    const QList<QRectF> screens = window.screensTwips();
    const qsizetype screen = ScreenOfTitleBar(left, top, float(size.width()), window.titleBarHeightTwips(), screens);
    // A window whose title bar is on no screen could never be dragged back:
    // it is centred, as on a first start.
    const bool centred = !screens.isEmpty() && screen < 0;
    // The size it was left at comes back where it fits the screen.
    if (saved && !screens.isEmpty() && !FitsWithin(*saved, screens[centred ? 0 : screen]))
        size = windowSize(window);
    place(window, centred ? centredOnTheScreen(window, size) : QRectF(QPointF(left, top), size), centred ? 0 : screen, centred);
}

void restorePaneZoom(PersistentWindow &window)
{
    bool isNumber = false;
    const int step = ReadSetting(kSection, QStringLiteral("PANEZOOM")).toInt(&isNumber);
    if (isNumber)
        window.setPaneZoom(step);
}

// The position a save writes: where the window stands, unless that leaves
// its title bar on no screen; then where the next start would open it.
QPointF savedPosition(const PersistentWindow &window)
{
    const QPointF standing(window.windowLeftTwips(), window.windowTopTwips());
    const QList<QRectF> screens = window.screensTwips();
    if (TitleBarOnAScreen(float(standing.x()), float(standing.y()), window.windowWidthTwips(), window.titleBarHeightTwips(), screens))
        return standing;
    const QList<QRectF> areas = window.availableAreasTwips();
    const QRectF centred = centredOnTheScreen(window, windowSize(window));
    return areas.isEmpty() ? centred.topLeft() : FittedInto(centred, window.smallestSizeTwips(), areas.first()).topLeft();
}

void restoreLaterStart(PersistentWindow &window)
{
    restoreGeometry(window);
    skippingFailure([&] { platform::ChangeDrive(ReadSetting(kSection, QStringLiteral("LASTCPATH"))); });
    skippingFailure([&] { platform::ChangeDirectory(ReadSetting(kSection, QStringLiteral("LASTCPATH"))); });
    skippingFailure([&] { window.setSavePath(ReadSetting(kSection, QStringLiteral("SAVEPATH"))); });
    for (int i = 0; i < window.historyCapacity(); ++i) {
        skippingFailure([&] {
            const QString entry = ReadSetting(kSection, historyKey(i));
            if (!entry.isEmpty())
                window.appendHistoryItem(entry);
        });
    }
    skippingFailure([&] { restorePaneZoom(window); });
}

} // namespace

void RestoreState(PersistentWindow &window)
{
    // Every key below comes from one reading of the file.
    const mod_RGN_Proc::IniFileReading reading;
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
    window.positionReadLeft = ReadSetting(kSection, QStringLiteral("XPOS"));
    window.positionReadTop = ReadSetting(kSection, QStringLiteral("YPOS"));
    if (window.positionReadLeft.isEmpty()) {
        restoreFirstStart(window);
        // Where the window system cannot tell the position, the one opened
        // at is kept for the save, so that the next start is no first start.
        if (!window.positionKnown()) {
            window.positionReadLeft = PositionText(window.windowLeftTwips());
            window.positionReadTop = PositionText(window.windowTopTwips());
        }
    } else
        restoreLaterStart(window);
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
}

void SaveState(PersistentWindow &window)
{
    // Every key goes into one image of the file, put in place once.
    try {
        mod_RGN_Proc::IniEntries entries;
        // A position the window system cannot tell is not guessed: the one
        // read goes back as it was.
        if (!window.positionKnown() && !window.positionReadLeft.isEmpty()) {
            entries.append({QStringLiteral("XPOS"), window.positionReadLeft});
            entries.append({QStringLiteral("YPOS"), window.positionReadTop});
        } else {
            const QPointF position = savedPosition(window);
            entries.append({QStringLiteral("XPOS"), PositionText(float(position.x()))});
            entries.append({QStringLiteral("YPOS"), PositionText(float(position.y()))});
        }
        // A current directory removed under the program cannot be read back;
        // the old LASTCPATH then stays, and the rest is still saved.
        try {
            entries.append({QStringLiteral("LASTCPATH"), platform::CurrentDirectory()});
        } catch (const platform::Error &) {
        }
        entries.append({QStringLiteral("SAVEPATH"), window.savePath()});
        for (int i = 0; i < window.historyCount(); ++i)
            entries.append({historyKey(i), window.historyItem(i)});
        // Keys beyond the design come after its own, for an older reader to
        // pass over.
        entries.append({QStringLiteral("WIDTH"), PositionText(window.windowWidthTwips())});
        entries.append({QStringLiteral("HEIGHT"), PositionText(window.windowHeightTwips())});
        entries.append({QStringLiteral("PANEZOOM"), QString::number(window.paneZoom())});
        WriteSettings(kSection, entries);
    } catch (const std::bad_alloc &) {
    }
}

} // namespace settings
