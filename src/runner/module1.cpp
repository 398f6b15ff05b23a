/*
 * Starts a captured command for the caller's event loop to drive, or runs one to its end on the
 * calling thread, gathering its output and then its notices in one byte array.
 */
#include "runner/module1.h"

#include "runner/capturenotice.h"

namespace Module1 {

namespace {

class Collected final : public screen::CommandOutput
{
public:
    QByteArray text;

    void setOutput(QByteArray utf8, const screen::OutputEnd &, QByteArrayView notices) override
    {
        text = std::move(utf8);
        // Must follow the assignment, which replaces all that text held.
        runner::AppendNotices(text, notices);
    }
    void beginOutput() override { text.clear(); }
    void appendOutput(QByteArrayView utf8) override { text.append(utf8); }
    void endOutput(const screen::OutputEnd &, QByteArrayView notices) override
    {
        runner::AppendNotices(text, notices);
    }
};

} // namespace

std::unique_ptr<runner::RunningCommand> RunCapturedCommand(const QString &commandLine, screen::CommandOutput &target,
                                                           const CaptureOptions &options)
{
    // The command keeps a reference to target, so target must outlive it.
    return std::make_unique<runner::RunningCommand>(commandLine, target, options);
}

QByteArray RunCapturedCommand(const QString &commandLine, const CaptureOptions &options)
{
    Collected collected;
    runner::RunningCommand command(commandLine, collected, options);
    // Without this wait the command's destructor would end its session and text would stay empty.
    // No drain has started, so the output arrives through setOutput().
    command.waitForEnd();
    return std::move(collected.text);
}

} // namespace Module1
