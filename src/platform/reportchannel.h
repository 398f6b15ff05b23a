#pragma once

#include <QByteArray>

// What a command reports of itself to the program, apart from its output.
namespace platform {

// A file in memory, without a name in any folder, that a command writes to
// through the descriptor handed to it (RunOptions::reportFd) and the program
// reads back once the command has ended. It goes with the object.
class ReportChannel
{
public:
    // Throws Error when the file cannot be made.
    ReportChannel();
    ~ReportChannel();
    ReportChannel(const ReportChannel &) = delete;
    ReportChannel &operator=(const ReportChannel &) = delete;

    int descriptor() const { return m_fd; }
    // Everything written to it so far.
    QByteArray read() const;

private:
    int m_fd = -1;
};

} // namespace platform
