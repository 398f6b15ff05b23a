/*
 * Starts the settings_child program, as this user or as a second one, waits for it to end and
 * hands back its exit code and everything it printed.
 */
#include "childprocess.h"

#include "otheruser.h"

#include <QProcess>

namespace {

QString &childCopy()
{
    static QString path;
    return path;
}

} // namespace

QString settingsChildPath()
{
    return QStringLiteral(QUORVEL_SETTINGS_CHILD);
}

void setSettingsChildCopy(const QString &path)
{
    childCopy() = path;
}

ChildRun runSettingsChild(const QStringList &arguments, const QString &folder, bool asOtherUser,
                          const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProgram(asOtherUser ? childCopy() : settingsChildPath());
    child.setArguments(arguments);
    child.setWorkingDirectory(folder);
    child.setProcessEnvironment(environment);
    if (asOtherUser) {
        // Runs in the forked child before the program is loaded, so this process keeps its own
        // user; a refused change ends as exit code kCannotRunChild.
        child.setChildProcessModifier([] {
            if (!becomeOtherUser())
                ::_exit(kCannotRunChild);
        });
    }
    child.start();
    if (!child.waitForStarted() || !child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit)
        return {kCannotRunChild, {}, {}};
    return {child.exitCode(), child.readAllStandardOutput(), child.readAllStandardError()};
}
