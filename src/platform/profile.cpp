#include "platform/profile.h"

#include "platform/profile_text.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <sys/stat.h>

namespace platform {

namespace {

// The whole file, or nothing when it is missing or cannot be read.
std::optional<QByteArray> readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

} // namespace

qsizetype GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                   char *buffer, qsizetype size, const char *path)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    QByteArray value = defaultValue ? QByteArray(defaultValue) : QByteArray();
    if (section && key && path) {
        if (const auto file = readWholeFile(QFile::decodeName(path))) {
            if (auto found = profile::findValue(*file, section, key))
                value = std::move(*found);
        }
    }
    const qsizetype length = profile::cutAtCharacter(value, size - 1);
    std::memcpy(buffer, value.constData(), size_t(length));
    buffer[length] = '\0';
    return length;
}

bool WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *path)
{
    if (!section || !key || !value || !path)
        return false;
    const QString fileName = QFile::decodeName(path);
    QByteArray content;
    struct stat existing;
    const bool exists = ::stat(path, &existing) == 0;
    if (exists) {
        // What cannot be read cannot be kept: leave such a file alone.
        if (!S_ISREG(existing.st_mode))
            return false;
        auto read = readWholeFile(fileName);
        if (!read)
            return false;
        content = std::move(*read);
    }
    const QByteArray updated = profile::withValue(content, profile::onOneLine(section), profile::onOneLine(key),
                                                  profile::onOneLine(value));
    QSaveFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (exists && ::fchmod(out.handle(), existing.st_mode & 07777) != 0) {
        out.cancelWriting();
        return false;
    }
    if (out.write(updated) != updated.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace platform
