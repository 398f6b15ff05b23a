/*
 * Builds the interpreter's command texts on one shared prefix and measures the plain form against
 * the kernel's limit.
 */
#include "runner/commandtext.h"

namespace runner {

namespace {

const QString kInterpreterPrefix = QStringLiteral("%ComSpec% /c ");

} // namespace

QString BuildCommandText(const QString &commandLine)
{
    return kInterpreterPrefix + commandLine;
}

QString BuildFollowingCommandText()
{
    // The trap is set before the eval, so the directory is still written when the line itself
    // calls exit.
    return kInterpreterPrefix + QStringLiteral("trap 'pwd -P >>") + platform::ReportPath()
           + QStringLiteral("' EXIT; eval \"shift; $1\"");
}

bool FitsOneArgument(const QString &commandLine)
{
    return platform::LongestArgumentSize(BuildCommandText(commandLine)) <= platform::kArgumentLimit;
}

} // namespace runner
