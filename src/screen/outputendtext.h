#pragma once

#include "screen/commandoutput.h"

#include <QCoreApplication>
#include <QString>

namespace screen {

// How a command ended, in words: "終了コード N", "シグナル N で終了" or
// "中断しました"; empty when it ended with status 0. The pane's label and
// the desktop notification say it alike.
inline QString OutputEndText(const OutputEnd &end)
{
    if (end.endedEarly)
        return QCoreApplication::translate("screen", "中断しました");
    if (end.signal != 0)
        return QCoreApplication::translate("screen", "シグナル %1 で終了").arg(end.signal);
    if (end.exitStatus != 0)
        return QCoreApplication::translate("screen", "終了コード %1").arg(end.exitStatus);
    return QString();
}

} // namespace screen
