/*
 * Runs the interpreter once to split text into words, which come back through a report channel
 * instead of standard output. The word count sent ahead of the words lets the result be checked
 * before it is used; a failure at any stage gives nullopt.
 */
#include "runner/interpreterwords.h"

#include "platform/descriptor.h"
#include "platform/error.h"
#include "platform/launcher.h"
#include "platform/reportchannel.h"

#include <QByteArrayList>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace runner {

std::optional<QStringList> ReadArguments(const QString &text)
{
    // The words come back as their count and each word, NUL after each.
    const QString script = QStringLiteral("%ComSpec% /c eval \"shift; set -- $1\"; printf '%s\\0' \"$#\" \"$@\" >>")
                           + platform::ReportPath();
    try {
        const platform::ReportChannel channel;
        const platform::Descriptor discard(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        if (discard.get() < 0)
            return std::nullopt;
        const platform::RunOutcome outcome =
            platform::Run(script, discard.get(),
                          {.reportFd = channel.descriptor(), .parameters = {platform::ExpandEnvironmentReferences(text)}});
        if (outcome.exitStatus != 0 || outcome.signal != 0)
            return std::nullopt;
        const QByteArray report = channel.read();
        // Each field ends in NUL, so a report without one at its end is empty or cut short.
        if (!report.endsWith('\0'))
            return std::nullopt;
        // For the text a "b c" the report holds 2, a and b c. Chopping the last NUL avoids an
        // extra empty field, and the count 2 must match the two fields left. No words at all gives
        // a count of 0 and an empty list, not nullopt.
        QByteArrayList fields = report.chopped(1).split('\0');
        bool ok = false;
        const qsizetype count = fields.takeFirst().toLongLong(&ok);
        if (!ok || count != fields.size())
            return std::nullopt;
        QStringList words;
        for (const QByteArray &field : std::as_const(fields))
            words.append(QFile::decodeName(field));
        return words;
    } catch (const platform::Error &) {
        return std::nullopt;
    }
}

} // namespace runner
