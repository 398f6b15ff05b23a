/*
 * Builds the interpreter's command text around a command line and measures it against the kernel's
 * argument limit; the measuring functions rely on the layout that BuildCommandText() produces.
 */
#include "runner/commandtext.h"

#include "platform/launcher.h"

namespace runner {

namespace {

const QString kInterpreterPrefix = QStringLiteral("%ComSpec% /c ");

bool isShellSafe(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringView(u"/._-+,:@").contains(c);
}

bool endsInDigit(const QString &line)
{
    return !line.isEmpty() && line.back() >= QLatin1Char('0') && line.back() <= QLatin1Char('9');
}

} // namespace

QString ShellWord(const QString &path)
{
    // all_of is true for an empty path, so that case is tested apart and becomes '' instead of no
    // word.
    if (!path.isEmpty() && std::all_of(path.begin(), path.end(), isShellSafe))
        return path;
    QString quoted = path;
    // A single quote cannot stand inside single quotes: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString BuildCommandText(const QString &commandLine, const QString &temporaryPath)
{
    // The file redirection comes first, so 2<&1 copies a descriptor 1 that already points at the
    // file.
    return kInterpreterPrefix + commandLine
           + (endsInDigit(commandLine) ? QStringLiteral(" >>") : QStringLiteral(">>"))
           + ShellWord(temporaryPath) + QStringLiteral(" 2<&1");
}

qsizetype RedirectionStart(const QString &commandLine)
{
    // Counted in UTF-16 units, not bytes. For "echo 2" this is 13 + 6 = 19, and the blank after
    // the digit falls in the redirection part.
    return kInterpreterPrefix.size() + commandLine.size();
}

bool FitsOneArgument(const QString &commandLine)
{
    const QString text = BuildCommandText(commandLine, platform::InterpreterOutputPath());
    return platform::LongestArgumentSize(text, {.verbatimFrom = RedirectionStart(commandLine)}) <= platform::kArgumentLimit;
}

qsizetype LongestLineBytes(const QString &commandLine)
{
    const QString text = BuildCommandText(commandLine, platform::InterpreterOutputPath());
    const qsizetype redirection = QStringView(text).sliced(RedirectionStart(commandLine)).toUtf8().size();
    return platform::kArgumentLimit - redirection - 1;
}

} // namespace runner
