#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace screen {

// How a command's output came to its end, and how the command ended.
struct OutputEnd
{
    bool endedEarly = false; // Esc or the end of the session ended the command
    // Else its exit status, or the signal that ended it (0: none).
    int exitStatus = 0;
    int signal = 0;

    bool operator==(const OutputEnd &) const = default;
};

// Where a command's output goes, from the runner straight to the pane. A
// command that ends within its short first part gets its whole output at
// once; one that runs on has it shown as it comes: begin, pieces of whole
// characters of valid UTF-8, end. The notices are the program's own lines
// after the output (what is missing of it, and why), valid UTF-8, each line
// ending in a line break: they are not the command's, and are shown on a
// line of their own, plain, whatever state the output left.
class CommandOutput
{
public:
    virtual ~CommandOutput() = default;

    virtual void setOutput(QByteArray utf8, const OutputEnd &end, QByteArrayView notices) = 0;
    void setOutput(QByteArray utf8, const OutputEnd &end) { setOutput(std::move(utf8), end, {}); }

    virtual void beginOutput() = 0;
    virtual void appendOutput(QByteArrayView utf8) = 0;
    virtual void endOutput(const OutputEnd &end, QByteArrayView notices) = 0;
    void endOutput(const OutputEnd &end) { endOutput(end, {}); }
};

} // namespace screen
