#pragma once

#include <QByteArray>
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

// The notice lines for end, each a line of its own ending in a line break;
// the first starts on a new line when output does not end in one.
QByteArray NoticeLines(const CaptureEnd &end, bool outputEndsLine);

} // namespace runner
