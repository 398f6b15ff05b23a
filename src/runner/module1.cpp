#include "runner/module1.h"

#include "platform/background.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/tempfile.h"
#include "runner/capturenotice.h"
#include "runner/capturereader.h"
#include "runner/commandtext.h"
#include "runner/livecapture.h"
#include "runner/outputend.h"

#include <algorithm>
#include <deque>
#include <memory>

namespace Module1 {

namespace {

// Reads the whole output here, as it stands now: the command has ended.
QByteArray readWhole(runner::CaptureReader &reader)
{
    QByteArray whole;
    const qint64 end = reader.file().size();
    for (;;) {
        const runner::CaptureReader::Result result = reader.readOnceInto(whole, end);
        if (result == runner::CaptureReader::Result::Failed || reader.overBudget())
            return whole;
        if (result == runner::CaptureReader::Result::AtEnd)
            break;
    }
    reader.finish();
    whole.append(reader.kept());
    return whole;
}

runner::CaptureEnd endOf(runner::CaptureReader &reader, qint64 shownEnd, bool endedEarly, bool lost)
{
    runner::CaptureEnd end;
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

class Collected final : public screen::CommandOutput
{
public:
    QByteArray text;

    void setOutput(QByteArray utf8, const screen::OutputEnd &) override { text = std::move(utf8); }
    void beginOutput() override { text.clear(); }
    void appendOutput(QByteArrayView utf8) override { text.append(utf8); }
    void endOutput(const screen::OutputEnd &) override {}
};

} // namespace

void RunCapturedCommand(const QString &commandLine, screen::CommandOutput &target, const CaptureOptions &options)
{
    // The file exists, empty, before the interpreter starts: the line's
    // output and the interpreter's own append to it.
    platform::TemporaryOutputFile output;
    runner::CaptureReader reader(output, options.budget);
    runner::LiveCapture live(reader, target);
    const bool follow = options.directoryReport >= 0;
    const platform::RunOutcome outcome = platform::Run(
        follow ? runner::BuildFollowingCommandText() : runner::BuildCommandText(commandLine), output.appendDescriptor(),
        {.wait = options.wait,
         .work = &live,
         .reportFd = options.directoryReport,
         .parameters = follow ? QStringList{platform::ExpandEnvironmentReferences(commandLine)} : QStringList()});

    // The command has run: from here on every trouble is a notice line.
    if (!live.started()) {
        reader.lookAtFileSystem();
        QByteArray whole = readWhole(reader);
        const runner::CaptureEnd end = endOf(reader, reader.keptEnd(), false, false);
        whole += runner::NoticeLines(end, whole.isEmpty() || whole.endsWith('\n'));
        target.setOutput(std::move(whole), runner::OutputEndOf(outcome));
    } else {
        // The drain has finished or is stopped here; the reader is ours again.
        if (outcome.ended)
            live.stopEarly();
        else
            live.readRestIfUndrained();
        reader.lookAtFileSystem();
        const runner::CaptureEnd end = endOf(reader, live.shownEnd(), outcome.ended, live.lostOutput());
        target.appendOutput(runner::NoticeLines(end, live.endsLine()));
        target.endOutput(runner::OutputEndOf(outcome));
    }
    try {
        output.remove();
    } catch (const platform::Error &) {
        // Left where it is; the command's output stands all the same.
    }
    // What was read ahead and never shown (Esc came first) can be most of
    // the budget: it is freed off the caller's thread, as the file is.
    if (reader.aheadBytes() > 0) {
        auto buffers = std::make_shared<std::deque<runner::PageBytes>>(reader.takeBuffers());
        platform::FreeInBackground([buffers = std::move(buffers)] { buffers->clear(); });
    }
}

QByteArray RunCapturedCommand(const QString &commandLine, const CaptureOptions &options)
{
    Collected collected;
    RunCapturedCommand(commandLine, collected, options);
    return std::move(collected.text);
}

} // namespace Module1
