/*
 * Turns the ways a capture can fall short into Japanese notice lines and joins them to the output.
 * NoticeLines() picks the messages from a CaptureEnd and encodes them as UTF-8; AppendNotices()
 * then sets them off from the text before them.
 */
#include "runner/capturenotice.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace runner {

namespace {

// Grouped by thousands, as byte counts are shown on Japanese systems.
QString bytesText(qint64 bytes)
{
    return QLocale(QLocale::Japanese, QLocale::Japan).toString(bytes);
}

} // namespace

QString OverBudgetNotice(qint64 leftOutBytes)
{
    return QCoreApplication::translate("runner", "出力が上限を超えたため、残りの %1 バイトは表示しません").arg(bytesText(leftOutBytes));
}

QString EndedEarlyNotice(qint64 leftOutBytes)
{
    return QCoreApplication::translate("runner", "中断したため、残りの %1 バイトは表示しません").arg(bytesText(leftOutBytes));
}

QString FolderFullNotice()
{
    return QCoreApplication::translate("runner", "一時フォルダーの空き容量が足りないため、出力が途中で切れている可能性があります");
}

QString ReadFailureNotice()
{
    return QCoreApplication::translate("runner", "出力を最後まで読み取れなかったため、出力が途中で切れている可能性があります");
}

QByteArray NoticeLines(const CaptureEnd &end)
{
    QStringList lines;
    // A failed read hides the byte count, so at most one of these three notices appears. With
    // leftOutBytes 1500, overBudget and folderFull set, the result is the over-budget line showing
    // 1,500, then the folder line.
    if (end.readFailed)
        lines << ReadFailureNotice();
    else if (end.leftOutBytes > 0)
        lines << (end.overBudget ? OverBudgetNotice(end.leftOutBytes) : EndedEarlyNotice(end.leftOutBytes));
    if (end.folderFull)
        lines << FolderFullNotice();
    if (lines.isEmpty())
        return {};
    QByteArray text;
    for (const QString &line : lines)
        text += line.toUtf8() + '\n';
    return text;
}

void AppendNotices(QByteArray &text, QByteArrayView notices)
{
    if (notices.isEmpty())
        return;
    // Output "abc" gets a line feed first, while empty output gets no blank line above the
    // notices.
    if (!text.isEmpty() && !text.endsWith('\n'))
        text += '\n';
    text += notices;
}

} // namespace runner
