#include "settings/mod_rgn_proc.h"

#include "platform/profile.h"
#include "settings/settingspath.h"

#include <QFile>

#include <new>

namespace mod_RGN_Proc {

namespace {

// The first buffer the reader is given. A value is read whole: while the
// reader may have cut it (it filled the buffer to within the longest
// character), it is asked again with a buffer four times the size.
constexpr qsizetype kFirstBufferLength = 512;
constexpr qsizetype kLongestCharacter = 4;
constexpr qsizetype kGrowth = 4;

QString withoutSurroundingSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.sliced(begin, end - begin);
}

QByteArray wholeValue(const QByteArray &section, const QByteArray &key, const QByteArray &path)
{
    for (qsizetype length = kFirstBufferLength;; length *= kGrowth) {
        QByteArray buffer(length, ' ');
        const qsizetype count = platform::GetPrivateProfileStringA(section.constData(), key.constData(), nullptr,
                                                                   buffer.data(), length, path.constData());
        if (count < length - kLongestCharacter || length > platform::kLargestProfileFile) {
            // The value ends at its first NUL.
            const qsizetype nul = buffer.indexOf('\0');
            return buffer.first(nul >= 0 ? nul : 0);
        }
    }
}

} // namespace

QString GetIniString(const QString &section, const QString &key)
{
    try {
        const QByteArray path = QFile::encodeName(settings::SettingsReadPath());
        const QByteArray value = wholeValue(section.toLocal8Bit(), key.toLocal8Bit(), path);
        return withoutSurroundingSpaces(QString::fromLocal8Bit(value));
    } catch (const std::bad_alloc &) {
        return QString();
    }
}

void PutIniString(const QString &section, const QString &key, const QString &value)
{
    PutIniStrings(section, {{key, value}});
}

void PutIniStrings(const QString &section, const IniEntries &entries)
{
    try {
        const QByteArray sectionText = section.toLocal8Bit();
        QList<platform::ProfileString> writes;
        writes.reserve(entries.size());
        for (const auto &[key, value] : entries)
            writes.append({sectionText, key.toLocal8Bit(), value.toLocal8Bit()});
        const QString path = settings::SettingsWritePath();
        platform::WritePrivateProfileStrings(writes, QFile::encodeName(path).constData());
    } catch (const std::bad_alloc &) {
    }
}

} // namespace mod_RGN_Proc
