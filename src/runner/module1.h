#pragma once

#include "runner/outputbudget.h"
#include "screen/commandoutput.h"

#include <QByteArray>
#include <QString>

namespace platform {
class ProcessWait;
}

namespace Module1 {

struct CaptureOptions
{
    // How to wait; nullptr blocks. A wait that keeps an event loop going
    // shows the output as it comes.
    platform::ProcessWait *wait = nullptr;
    qsizetype budget = runner::kOutputBudget;
    // A descriptor (platform::ReportChannel) to which the interpreter writes
    // the directory it ends in, when it exits; the line itself runs as ever.
    // -1: none.
    int directoryReport = -1;
};

// Runs commandLine through the command interpreter with standard output and
// standard error captured in a fresh temporary file, and hands what it prints
// to target as valid UTF-8: whole when the command ends within the wait's
// short first part, else as it is written. Output past the budget is left
// out; lines of the runner's own after the output say what is missing
// (capturenotice.h). With a wait that can end the command early, the output
// is what had been captured until then. The file is deleted before the call
// returns, on every path.
// Throws platform::Error only while the command has not started: the
// temporary folder cannot be used, no temporary name is free, or the
// interpreter cannot be started. Once it has run, nothing is a failure.
void RunCapturedCommand(const QString &commandLine, screen::CommandOutput &target, const CaptureOptions &options = {});

// The same, with the whole output returned at the end.
QByteArray RunCapturedCommand(const QString &commandLine, const CaptureOptions &options = {});

} // namespace Module1
