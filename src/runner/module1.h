#pragma once

#include "platform/launcher.h"
#include "runner/outputbudget.h"
#include "runner/runningcommand.h"
#include "screen/commandoutput.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Module1 {

struct CaptureOptions
{
    qsizetype budget = runner::kOutputBudget;
    // The grace between SIGTERM and SIGKILL when the command is ended early.
    int killGraceMilliseconds = platform::kKillGraceMilliseconds;
    // A command that ends within this first part has its output set whole.
    int quietMilliseconds = 20;
    // A descriptor (platform::ReportChannel) to which the interpreter writes
    // the directory it ends in, when it exits; the line itself runs as ever.
    // The caller keeps it open until the command's end. -1: none.
    int directoryReport = -1;
};

// Starts commandLine through the command interpreter with standard output and
// standard error captured in a fresh temporary file, and returns at once: the
// running command, which the calling thread's event loop drives, hands what
// the command prints to target as valid UTF-8, whole when the command ends
// within its short first part, else as it is written, and emits finished()
// at the end. Output past the budget is left out; lines of the runner's own,
// the notices, say what is missing (capturenotice.h). A command ended early
// (RunningCommand::stop()) has the output captured until then. The file is
// deleted when the command is over, on every path.
// Throws platform::Error only while the command has not started: the
// temporary folder cannot be used, no temporary name is free, or the
// interpreter cannot be started. Once it has run, nothing is a failure.
std::unique_ptr<runner::RunningCommand> RunCapturedCommand(const QString &commandLine, screen::CommandOutput &target,
                                                           const CaptureOptions &options = {});

// The same, run to its end with the thread blocked, and the whole output,
// its notices after it, returned.
QByteArray RunCapturedCommand(const QString &commandLine, const CaptureOptions &options = {});

} // namespace Module1
