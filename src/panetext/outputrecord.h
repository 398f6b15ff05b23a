#pragma once

#include "screen/commandoutput.h"

#include <QDateTime>
#include <QString>

namespace panetext {

// What is kept of how a command's output came about: the line, the folder it
// ran in, when it started, how long it ran and how it ended.
struct OutputRecord
{
    QString line;
    QString directory;
    QDateTime started;
    qint64 milliseconds = 0;
    screen::OutputEnd end;
};

// The parts of the bar over a kept output, as it shows them.
// "3/12": the third of twelve kept outputs, oldest first.
QString PositionText(int index, int count);
// The folder with the home folder as "~": "~/src/quorvel".
QString DirectoryText(const QString &directory, const QString &home);
// "14:02" on the day of now, else "1/2 14:02".
QString StartText(const QDateTime &started, const QDateTime &now);

} // namespace panetext
