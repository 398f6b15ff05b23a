#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace runner {

// The lines the runner adds after a command's output when something of it
// is missing or may be, in Japanese like every other message.
QString OverBudgetNotice(qint64 leftOutBytes);   // past the budget
QString EndedEarlyNotice(qint64 leftOutBytes);   // Esc left output unread
QString FolderFullNotice();                      // the temporary folder filled up
QString ReadFailureNotice();                     // the file could not be read to its end

// How a captured command's output ended.
struct CaptureEnd
{
    qint64 leftOutBytes = 0; // of the file, not in the output
    bool overBudget = false;
    bool readFailed = false;
    bool folderFull = false;
};

// The notice lines for end, each ending in a line break; empty when nothing
// is missing. Whoever shows them starts them on a line of their own.
QByteArray NoticeLines(const CaptureEnd &end);

// Appends notices to text that holds the output, on a line of their own.
void AppendNotices(QByteArray &text, QByteArrayView notices);

} // namespace runner
