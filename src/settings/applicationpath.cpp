/*
 * Answers where the executable lies and what it is called, from one override path that both
 * queries look up on each call, or from QCoreApplication while that path is empty.
 */
#include "settings/applicationpath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace settings {

namespace {

QString &applicationFilePathOverride()
{
    static QString path;
    return path;
}

} // namespace

QString ApplicationFolder()
{
    const QString &path = applicationFilePathOverride();
    if (path.isEmpty())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(path).path();
}

QString ExecutableBaseName()
{
    const QString &path = applicationFilePathOverride();
    // Only the last suffix goes: "tool.v2.bin" gives "tool.v2".
    return QFileInfo(path.isEmpty() ? QCoreApplication::applicationFilePath() : path).completeBaseName();
}

void SetApplicationFilePathForTesting(const QString &executablePath)
{
    applicationFilePathOverride() = executablePath;
}

} // namespace settings
