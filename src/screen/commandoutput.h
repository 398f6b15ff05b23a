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
// command that ends within the wait's short first part gets its whole output
// at once; one that runs on has it shown as it comes: begin, pieces of whole
// characters of valid UTF-8, end.
class CommandOutput
{
public:
    virtual ~CommandOutput() = default;

    virtual void setOutput(QByteArray utf8, const OutputEnd &end) = 0;

    virtual void beginOutput() = 0;
    virtual void appendOutput(QByteArrayView utf8) = 0;
    virtual void endOutput(const OutputEnd &end) = 0;
};

} // namespace screen
