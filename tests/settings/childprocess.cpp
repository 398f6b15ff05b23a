#include "childprocess.h"

#include <QProcess>

#include <grp.h>
#include <unistd.h>

QString settingsChildPath()
{
    return QStringLiteral(QUORVEL_SETTINGS_CHILD);
}

ChildRun runSettingsChild(const QStringList &arguments, const QString &folder, bool asOtherUser,
                          const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProgram(settingsChildPath());
    child.setArguments(arguments);
    child.setWorkingDirectory(folder);
    child.setProcessEnvironment(environment);
    if (asOtherUser) {
        child.setChildProcessModifier([] {
            constexpr uid_t nobody = 65534;
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(kCannotRunChild);
        });
    }
    child.start();
    if (!child.waitForStarted() || !child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return {kCannotRunChild, {}};
    return {child.exitCode(), child.readAllStandardOutput()};
}
