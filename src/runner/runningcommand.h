#pragma once

#include "platform/atexit.h"
#include "platform/launcher.h"
#include "platform/tempfile.h"
#include "runner/capturereader.h"
#include "runner/livecapture.h"
#include "screen/commandoutput.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QSocketNotifier;

namespace Module1 {
struct CaptureOptions;
}

namespace runner {

// A command line through the interpreter, from its start to its end, driven
// by the event loop of the thread that made it: nothing here waits for the
// command. Its output goes to the target, whole when the command ends within
// a short first part, else as it is written (the drain reads the capture file
// on a thread of its own): begin, pieces, end, with the notices of what is
// missing. finished() is emitted once the target has the end. Ending the
// object while the command runs ends the command's session; the target is
// then not told.
class RunningCommand : public QObject
{
    Q_OBJECT
public:
    // Starts commandLine and returns at once. Throws platform::Error when it
    // cannot start: the temporary folder cannot be used, no temporary name is
    // free, or the interpreter cannot be started.
    RunningCommand(const QString &commandLine, screen::CommandOutput &target, const Module1::CaptureOptions &options);
    ~RunningCommand() override;

    bool isRunning() const { return !m_finished; }
    // Ends the command now, as Esc does: its session is ended, the target
    // gets what was shown so far and the notice of what was left out.
    // Nothing when it has ended.
    void stop();
    // Blocks the thread until the command has ended and the target has all
    // of its output: for callers without an event loop.
    void waitForEnd();

Q_SIGNALS:
    void finished(const screen::OutputEnd &end);

private:
    void runOn();
    void processEnded();
    void step();
    void finishWhole(bool endedEarly);
    void finishLive(bool endedEarly);
    void release();

    screen::CommandOutput &m_target;
    platform::TemporaryOutputFile m_output;
    CaptureReader m_reader;
    LiveCapture m_live;
    platform::StartedProcess m_process;
    int m_killGrace;
    std::optional<platform::AtExit> m_endAtExit;
    QSocketNotifier *m_exitNotifier = nullptr;
    QSocketNotifier *m_wakeNotifier = nullptr;
    QTimer m_quiet;
    QTimer m_step;
    QTimer m_poll;
    bool m_processEnded = false;
    bool m_finished = false;
};

} // namespace runner
