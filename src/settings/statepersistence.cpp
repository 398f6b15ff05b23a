#include "settings/statepersistence.h"

#include "platform/drives.h"
#include "platform/error.h"
#include "settings/mod_rgn_userfunction.h"
#include "settings/persistentwindow.h"
#include "settings/positiontext.h"

namespace settings {

namespace {

using mod_RGN_UserFunction::ReadSetting;
using mod_RGN_UserFunction::WriteSetting;

const QString kSection = QStringLiteral("Data");

QString historyKey(int index)
{
    return QStringLiteral("COMBO") + QString::number(index);
}

// The restore goes on after a step that fails.
template<typename Step>
void skippingFailure(Step step)
{
    try {
        step();
    } catch (const platform::Error &) {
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

void restoreLaterStart(PersistentWindow &window)
{
    skippingFailure([&] { window.setWindowLeftTwips(ReadPositionNumber(ReadSetting(kSection, QStringLiteral("XPOS")))); });
    skippingFailure([&] { window.setWindowTopTwips(ReadPositionNumber(ReadSetting(kSection, QStringLiteral("YPOS")))); });
    skippingFailure([&] { platform::ChangeDrive(ReadSetting(kSection, QStringLiteral("LASTCPATH"))); });
    skippingFailure([&] { platform::ChangeDirectory(ReadSetting(kSection, QStringLiteral("LASTCPATH"))); });
    skippingFailure([&] { window.setSavePath(ReadSetting(kSection, QStringLiteral("SAVEPATH"))); });
    for (int i = 0; i <= 9; ++i) {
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
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
    if (ReadSetting(kSection, QStringLiteral("XPOS")).isEmpty())
        restoreFirstStart(window);
    else
        restoreLaterStart(window);
    skippingFailure([&] { window.setDirectoryCaption(platform::CurrentDirectory()); });
}

void SaveState(PersistentWindow &window)
{
    WriteSetting(kSection, QStringLiteral("XPOS"), PositionText(window.windowLeftTwips()));
    WriteSetting(kSection, QStringLiteral("YPOS"), PositionText(window.windowTopTwips()));
    // A current directory removed under the program cannot be read back; the
    // old LASTCPATH then stays, and the rest is still saved.
    try {
        WriteSetting(kSection, QStringLiteral("LASTCPATH"), platform::CurrentDirectory());
    } catch (const platform::Error &) {
    }
    WriteSetting(kSection, QStringLiteral("SAVEPATH"), window.savePath());
    for (int i = 0; i < window.historyCount(); ++i)
        WriteSetting(kSection, historyKey(i), window.historyItem(i));
}

} // namespace settings
