/*
 * Small helpers over Qt and POSIX file calls that report failure in their result, leaving it to
 * the caller to decide what it means for the test.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace testfiles {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // A short write counts as failure too, as the number of bytes must match.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool setMode(const QString &path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

std::optional<struct stat> statusOf(const QString &path, bool followLinks)
{
    struct stat status;
    const QByteArray name = QFile::encodeName(path);
    if ((followLinks ? ::stat(name.constData(), &status) : ::lstat(name.constData(), &status)) != 0)
        return std::nullopt;
    return status;
}

QStringList entriesOf(const QString &folder)
{
    // QDir::System brings in sockets, pipes and dangling links, which the other filters would
    // leave out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray seqOutput(int last)
{
    QByteArray bytes;
    // Nine bytes a line covers eight digits and the newline, so numbers up to 99999999 need no
    // regrowth.
    bytes.reserve(qsizetype(last) * 9);
    for (int i = 1; i <= last; ++i) {
        bytes += QByteArray::number(i);
        bytes += '\n';
    }
    return bytes;
}

void setOrUnsetEnv(const char *name, const QByteArray &value)
{
    // An empty but non-null value is set as empty text; only a null one removes the variable.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace testfiles
