#include "runner/runningcommand.h"

#include "platform/background.h"
#include "platform/error.h"
#include "runner/capturenotice.h"
#include "runner/commandtext.h"
#include "runner/module1.h"
#include "runner/outputend.h"

#include <QSocketNotifier>

#include <algorithm>
#include <deque>
#include <memory>

namespace runner {

namespace {

// A process without a descriptor is looked at this often.
constexpr int kPollMilliseconds = 5;

// Reads the whole output here, as it stands now: the command has ended.
QByteArray readWhole(CaptureReader &reader)
{
    QByteArray whole;
    const qint64 end = reader.file().size();
    for (;;) {
        const CaptureReader::Result result = reader.readOnceInto(whole, end);
        if (result == CaptureReader::Result::Failed || reader.overBudget())
            return whole;
        if (result == CaptureReader::Result::AtEnd)
            break;
    }
    reader.finish();
    whole.append(reader.kept());
    return whole;
}

CaptureEnd endOf(CaptureReader &reader, qint64 shownEnd, bool endedEarly, bool lost)
{
    CaptureEnd end;
    // A command that ran to its end had everything read up to its end, unless
    // the budget stopped the reading.
    if (endedEarly || reader.overBudget())
        end.leftOutBytes = std::max<qint64>(0, reader.file().size() - shownEnd);
    // Output past the budget was read, but the target may not have all that
    // fits: Esc came first, and that is what cut it.
    end.overBudget = reader.overBudget() && shownEnd >= reader.keptEnd();
    end.readFailed = reader.failed() || lost;
    end.folderFull = reader.sawFileSystemFull();
    return end;
}

} // namespace

RunningCommand::RunningCommand(const QString &commandLine, screen::CommandOutput &target,
                               const Module1::CaptureOptions &options)
    : m_target(target),
      // The file exists, empty, before the interpreter starts: the line's
      // output and the interpreter's own append to it.
      m_reader(m_output, options.budget),
      m_live(m_reader, target),
      m_killGrace(options.killGraceMilliseconds)
{
    const bool follow = options.directoryReport >= 0;
    m_process = platform::Start(
        follow ? BuildFollowingCommandText() : BuildCommandText(commandLine), m_output.appendDescriptor(),
        {.reportFd = options.directoryReport,
         .parameters = follow ? QStringList{platform::ExpandEnvironmentReferences(commandLine)} : QStringList(),
         .killGraceMilliseconds = m_killGrace});
    // The process may end through exit() while the command runs.
    m_endAtExit.emplace([this] { platform::EndSession(m_process, m_killGrace); });

    // A process descriptor becomes readable when the process ends; kernels
    // without one are polled.
    if (m_process.pidfd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_process.pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &RunningCommand::processEnded);
    } else {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (platform::WaitForExitWithin(m_process.pid, -1, 0))
                processEnded();
        });
        m_poll.start(kPollMilliseconds);
    }
    // Most commands end within the first part; their output is set whole,
    // and the pane is not repainted for them twice.
    m_quiet.setSingleShot(true);
    // On time: the drain, not the file, should take what a fast writer prints.
    m_quiet.setTimerType(Qt::PreciseTimer);
    connect(&m_quiet, &QTimer::timeout, this, &RunningCommand::runOn);
    m_quiet.start(options.quietMilliseconds);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &RunningCommand::step);
}

RunningCommand::~RunningCommand()
{
    // Their descriptors close below.
    for (QSocketNotifier *notifier : {m_exitNotifier, m_wakeNotifier}) {
        if (notifier)
            notifier->setEnabled(false);
    }
    if (!m_finished) {
        // Going while the command runs (the window closes): the session ends,
        // and nothing more is told.
        m_live.askToStop();
        platform::EndSession(m_process, m_killGrace);
        platform::Reap(m_process);
    }
    // The drain goes with m_live, before the reader and the file it reads.
}

void RunningCommand::runOn()
{
    if (m_processEnded || m_finished)
        return;
    const int wake = m_live.start();
    if (wake >= 0) {
        m_wakeNotifier = new QSocketNotifier(wake, QSocketNotifier::Read, this);
        connect(m_wakeNotifier, &QSocketNotifier::activated, this, &RunningCommand::step);
    }
    step();
}

void RunningCommand::processEnded()
{
    if (m_processEnded)
        return;
    m_processEnded = true;
    m_poll.stop();
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    if (!m_live.started()) {
        finishWhole(false);
        return;
    }
    m_live.processEnded();
    step();
}

void RunningCommand::step()
{
    if (m_finished || !m_live.started())
        return;
    const int next = m_live.step();
    if (m_processEnded && m_live.done())
        finishLive(false);
    else if (next >= 0 && !m_step.isActive())
        m_step.start(next);
}

void RunningCommand::stop()
{
    if (m_finished)
        return;
    // The drain stops reading while the session ends.
    m_live.askToStop();
    // The interpreter may have ended while what it started still prints:
    // the whole session ends; its leader is not reaped yet, so its group is
    // still its own.
    platform::EndSession(m_process, m_killGrace);
    m_processEnded = true;
    if (m_live.started())
        finishLive(true);
    else
        finishWhole(true);
}

void RunningCommand::waitForEnd()
{
    if (m_finished)
        return;
    // No event loop has run since the start, so no drain was started: the
    // output is read whole once the process has ended.
    Q_ASSERT(!m_live.started());
    m_quiet.stop();
    platform::WaitForExitWithin(m_process.pid, m_process.pidfd, -1);
    processEnded();
}

// The command ended within its first part (or was ended then): the output
// is read here, whole.
void RunningCommand::finishWhole(bool endedEarly)
{
    platform::RunOutcome outcome = platform::Reap(m_process);
    outcome.ended = endedEarly;
    m_reader.lookAtFileSystem();
    QByteArray whole = readWhole(m_reader);
    const CaptureEnd end = endOf(m_reader, m_reader.keptEnd(), false, false);
    const QByteArray notices = NoticeLines(end);
    const screen::OutputEnd how = OutputEndOf(outcome);
    release();
    m_target.setOutput(std::move(whole), how, notices);
    Q_EMIT finished(how);
}

void RunningCommand::finishLive(bool endedEarly)
{
    platform::RunOutcome outcome = platform::Reap(m_process);
    outcome.ended = endedEarly;
    // The drain has finished or is stopped here; the reader is ours again.
    if (endedEarly)
        m_live.stopEarly();
    else
        m_live.readRestIfUndrained();
    m_reader.lookAtFileSystem();
    const CaptureEnd end = endOf(m_reader, m_live.shownEnd(), endedEarly, m_live.lostOutput());
    const QByteArray notices = NoticeLines(end);
    const screen::OutputEnd how = OutputEndOf(outcome);
    release();
    m_target.endOutput(how, notices);
    Q_EMIT finished(how);
}

// The command is over: no more wake-ups, the file goes, and the buffers of
// a drained output (what was read ahead and never shown, Esc came first,
// can be most of the budget; the drain's queue and spares are megabytes
// too) are freed off this thread, as the file is.
void RunningCommand::release()
{
    m_finished = true;
    m_endAtExit.reset();
    m_quiet.stop();
    m_step.stop();
    m_poll.stop();
    // The end may come from inside a notifier's own signal: they go later.
    for (QSocketNotifier *notifier : {m_exitNotifier, m_wakeNotifier}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    m_exitNotifier = nullptr;
    m_wakeNotifier = nullptr;
    try {
        m_output.remove();
    } catch (const platform::Error &) {
        // Left where it is; the command's output stands all the same.
    }
    if (m_reader.aheadBytes() > 0 || m_live.started()) {
        auto buffers = std::make_shared<std::deque<PageBytes>>(m_reader.takeBuffers());
        m_live.takeBuffers(*buffers);
        platform::FreeInBackground([buffers = std::move(buffers)] { buffers->clear(); });
    }
}

} // namespace runner
