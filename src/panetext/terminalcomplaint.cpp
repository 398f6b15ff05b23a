#include "panetext/terminalcomplaint.h"

#include <array>

namespace panetext {

namespace {

// What programs print, in part, when they need a terminal and have none.
constexpr std::array<QByteArrayView, 13> kComplaints = {
    "Vim: Error reading input",                     // vi, vim
    "Vim: Warning: Output is not to a terminal",    // vi, vim
    "Vim: Warning: Input is not from a terminal",   // vi, vim
    "failed tty get",                               // top
    "a terminal is required",                       // sudo
    "Pseudo-terminal will not be allocated",        // ssh
    "ssh_askpass: exec(",                           // ssh asking for a password
    "Error opening terminal",                       // ncurses programs: nano, htop, tig
    "must be run from a terminal",                  // su
    "the input device is not a TTY",                // docker run -it
    "'standard input': Inappropriate ioctl for device", // stty
    "/dev/tty: No such device or address",          // anything that opens its terminal
    "cannot open '/dev/tty'",                       // gpg --pinentry-mode loopback
};

// A complaint is one of the last lines, though a line or two may follow it
// (vim's "Vim: Finished.", sudo's "a password is required").
constexpr int kLinesRead = 4;
// And it is near the end: past this many bytes the tail is not read.
constexpr qsizetype kBytesRead = 16 * 1024;

bool isBlank(QByteArrayView line)
{
    for (const char c : line) {
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    }
    return true;
}

bool holdsComplaint(QByteArrayView line)
{
    for (const QByteArrayView complaint : kComplaints) {
        if (line.contains(complaint))
            return true;
    }
    return false;
}

} // namespace

bool EndsInTerminalComplaint(QByteArrayView output)
{
    const qsizetype first = output.size() > kBytesRead ? output.size() - kBytesRead : 0;
    qsizetype end = output.size();
    int linesRead = 0;
    while (end > first && linesRead < kLinesRead) {
        qsizetype start = end;
        while (start > first && output[start - 1] != '\n')
            --start;
        const QByteArrayView line = output.sliced(start, end - start);
        if (!isBlank(line)) {
            if (holdsComplaint(line))
                return true;
            ++linesRead;
        }
        end = start > first ? start - 1 : first;
    }
    return false;
}

} // namespace panetext
