#include "settings/statepersistence.h"

#include "platform/drives.h"
#include "platform/error.h"
#include "settings/mod_rgn_proc.h"
#include "settings/mod_rgn_userfunction.h"
#include "settings/persistentwindow.h"
#include "settings/positiontext.h"
#include "settings/windowplacement.h"

#include <new>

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

void restoreFirstStart(PersistentWindow &window)
{
    skippingFailure([&] {
        window.setWindowLeftTwips(CentredEdge(window.screenWidthTwips(), window.windowWidthTwips()));
    });
    skippingFailure([&] {
        window.setWindowTopTwips(CentredEdge(window.screenHeightTwips(), window.windowHeightTwips()));
    });
    skippingFailure([&] { window.setSavePath(window.applicationFolder()); });
}

void restorePosition(PersistentWindow &window)
{
    float left = window.windowLeftTwips();
    float top = window.windowTopTwips();
    skippingFailure([&] { left = ReadPositionNumber(ReadSetting(kSection, QStringLiteral("XPOS"))); });
    skippingFailure([&] { top = ReadPositionNumber(ReadSetting(kSection, QStringLiteral("YPOS"))); });
    // A window whose title bar is on no screen could never be dragged back:
    // it is centred, as on a first start.
    if (!TitleBarOnAScreen(left, top, window.windowWidthTwips(), window.titleBarHeightTwips(), window.screensTwips())) {
        left = CentredEdge(window.screenWidthTwips(), window.windowWidthTwips());
        top = CentredEdge(window.screenHeightTwips(), window.windowHeightTwips());
    }
    skippingFailure([&] { window.setWindowLeftTwips(left); });
    skippingFailure([&] { window.setWindowTopTwips(top); });
}

void restoreLaterStart(PersistentWindow &window)
{
    restorePosition(window);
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
}

} // namespace

void RestoreState(PersistentWindow &window)
{
    // Every key below comes from one reading of the file.
    const mod_RGN_Proc::IniFileReading reading;
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
    if (ReadSetting(kSection, QStringLiteral("XPOS")).isEmpty())
        restoreFirstStart(window);
    else
        restoreLaterStart(window);
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
}

void SaveState(PersistentWindow &window)
{
    // Every key goes into one image of the file, put in place once.
    try {
        mod_RGN_Proc::IniEntries entries;
        entries.append({QStringLiteral("XPOS"), PositionText(window.windowLeftTwips())});
        entries.append({QStringLiteral("YPOS"), PositionText(window.windowTopTwips())});
        // A current directory removed under the program cannot be read back;
        // the old LASTCPATH then stays, and the rest is still saved.
        try {
            entries.append({QStringLiteral("LASTCPATH"), platform::CurrentDirectory()});
        } catch (const platform::Error &) {
        }
        entries.append({QStringLiteral("SAVEPATH"), window.savePath()});
        for (int i = 0; i < window.historyCount(); ++i)
            entries.append({historyKey(i), window.historyItem(i)});
        WriteSettings(kSection, entries);
    } catch (const std::bad_alloc &) {
    }
}

} // namespace settings
