#include "platform/interpreter.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

const char *const kComSpec = "ComSpec";

bool isPosixShell(const QString &path)
{
    static const QStringList family{QStringLiteral("sh"),  QStringLiteral("dash"), QStringLiteral("bash"),
                                    QStringLiteral("ksh"), QStringLiteral("mksh"), QStringLiteral("zsh")};
    const QFileInfo file(path);
    return file.isAbsolute() && family.contains(file.fileName())
           && ::access(QFile::encodeName(path).constData(), X_OK) == 0 && !file.isDir();
}

} // namespace

QString CommandInterpreter()
{
    const QString comSpec = qEnvironmentVariable(kComSpec);
    if (!comSpec.isEmpty())
        return comSpec;
    const QString shell = qEnvironmentVariable("SHELL");
    if (isPosixShell(shell))
        return shell;
    return QStringLiteral("/bin/sh");
}

void SetComSpecWhenUnset()
{
    if (qEnvironmentVariableIsEmpty(kComSpec))
        ::setenv(kComSpec, QFile::encodeName(CommandInterpreter()).constData(), 1);
}

} // namespace platform
