/*
 * Reads and writes single INI values on top of the text functions in profile::. A read loads the
 * file into an Index and looks the key up there; a write edits a full image in memory and hands it
 * to ReplaceFileContent once, at the end. Running out of memory inside the guarded steps becomes
 * an ordinary result: no keys, the default value, or false.
 */
#include "platform/profile.h"

#include "platform/filereplace.h"
#include "platform/profile_text.h"
#include "platform/regularfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace platform {

namespace {

// The mode of a new settings file: it holds whole command lines.
constexpr mode_t kNewFileMode = 0600;

} // namespace

ProfileFile::ProfileFile(const QString &path)
{
    try {
        if (auto file = ReadRegularFile(path, kLargestProfileFile)) {
            // m_read is set after the index is built, so a failure in between leaves it false.
            m_index = profile::Index(std::move(*file));
            m_read = true;
        }
    } catch (const std::bad_alloc &) {
        m_index = profile::Index();
        m_read = false;
    }
}

std::optional<QByteArrayView> ProfileFile::value(QByteArrayView section, QByteArrayView key) const
{
    return m_index.value(section, key);
}

qsizetype GetPrivateProfileStringA(const char *section, const char *key, const char *defaultValue,
                                   char *buffer, qsizetype size, const char *path)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    const QByteArrayView fallback = defaultValue ? QByteArrayView(defaultValue) : QByteArrayView();
    QByteArray value = fallback.toByteArray();
    try {
        if (section && key && path) {
            const ProfileFile file(QFile::decodeName(path));
            // The value found is a view into file, which ends with this block, hence the copy.
            if (const auto found = file.value(section, key))
                value = found->toByteArray();
        }
    } catch (const std::bad_alloc &) {
        value = fallback.toByteArray();
    }
    // One byte is kept for the NUL, so size 1 yields just that. With size 4, "abé" (four bytes)
    // would be cut inside the "é", so the cut moves back and "ab" is copied.
    const qsizetype length = profile::cutAtCharacter(value, size - 1);
    std::memcpy(buffer, value.constData(), size_t(length));
    buffer[length] = '\0';
    return length;
}

bool WritePrivateProfileStringA(const char *section, const char *key, const char *value, const char *path)
{
    if (!section || !key || !value)
        return false;
    return WritePrivateProfileStrings({{section, key, value}}, path);
}

bool WritePrivateProfileStrings(const QList<ProfileString> &writes, const char *path)
{
    if (!path)
        return false;
    // The file is neither created nor touched for an empty batch.
    if (writes.isEmpty())
        return true;
    try {
        const QString fileName = QFile::decodeName(path);
        QByteArray content;
        struct stat existing;
        if (::stat(path, &existing) == 0) {
            // What cannot be read cannot be kept: leave such a file alone.
            auto read = ReadRegularFile(fileName, kLargestProfileFile);
            if (!read)
                return false;
            content = std::move(*read);
        } else if (errno != ENOENT) {
            // ENOENT alone counts as a new, empty file; after another error, such as a folder that
            // may not be searched, existing content could be lost.
            return false;
        }
        for (const ProfileString &write : writes) {
            // Each write works on the result of the one before, so the last of two writes to one
            // key wins and a section added by the first is reused. A value "a\nb=1" goes in as "a
            // b=1".
            content = profile::withValue(content, profile::onOneLine(write.section), profile::onOneLine(write.key),
                                         profile::onOneLine(write.value));
        }
        return ReplaceFileContent(fileName, content, kNewFileMode) == 0;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

} // namespace platform
