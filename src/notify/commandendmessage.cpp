/*
 * Builds the one-line message about a finished command from its trimmed and shortened line, the
 * way it ended and the time it took.
 */
#include "notify/commandendmessage.h"

#include "screen/outputendtext.h"

#include <QCoreApplication>

#include <algorithm>

namespace notify {

namespace {

// How the command ended, as the pane's label says it, and "終了しました" for
// status 0.
QString EndText(const screen::OutputEnd &end)
{
    const QString text = screen::OutputEndText(end);
    return text.isEmpty() ? QCoreApplication::translate("notify", "終了しました") : text;
}

} // namespace

QString DurationText(qint64 milliseconds)
{
    // Fractions of a second are dropped and a negative duration counts as 0: 72,999 ms become 72
    // s.
    const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
    const qint64 hours = seconds / 3600, minutes = seconds / 60 % 60, rest = seconds % 60;
    if (hours > 0)
        return QCoreApplication::translate("notify", "%1 時間 %2 分 %3 秒").arg(hours).arg(minutes).arg(rest);
    if (minutes > 0)
        return QCoreApplication::translate("notify", "%1 分 %2 秒").arg(minutes).arg(rest);
    return QCoreApplication::translate("notify", "%1 秒").arg(rest);
}

QString CommandEndMessage(const QString &line, const screen::OutputEnd &end, qint64 milliseconds)
{
    QString shown = line.trimmed();
    if (shown.size() > kShownLineLength) {
        // Not between the two halves of a surrogate pair.
        qsizetype cut = kShownLineLength;
        // A high surrogate at index 59 has its low half at 60, so the cut moves back from 60 to
        // 59.
        if (shown.at(cut - 1).isHighSurrogate())
            --cut;
        shown = shown.left(cut) + QStringLiteral("…");
    }
    // One arg call fills all three places, so a "%2" typed in the command line stays as it is;
    // chained calls would replace it.
    return QStringLiteral("%1: %2 (%3)").arg(shown, EndText(end), DurationText(milliseconds));
}

} // namespace notify
