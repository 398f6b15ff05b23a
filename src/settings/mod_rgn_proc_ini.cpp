#include "settings/mod_rgn_proc.h"

#include "platform/profile.h"
#include "settings/settingspath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mod_RGN_Proc {

namespace {

// The reader is told the buffer holds one character less than it has, so a
// value comes back with at most 510 bytes and its NUL.
constexpr qsizetype kBufferLength = 512;
constexpr qsizetype kBufferSizeGiven = 511;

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

} // namespace

QString GetIniString(const QString &section, const QString &key)
{
    const QString path = settings::SettingsFilePath();
    QByteArray buffer = QString(kBufferLength, QLatin1Char(' ')).toLocal8Bit();
    platform::GetPrivateProfileStringA(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(), nullptr,
                                       buffer.data(), kBufferSizeGiven, QFile::encodeName(path).constData());
    const QString filled = QString::fromLocal8Bit(buffer);
    const qsizetype nul = filled.indexOf(QChar(u'\0'));
    const QString value = nul >= 0 ? filled.first(nul) : QString();
    return withoutSurroundingSpaces(value);
}

void PutIniString(const QString &section, const QString &key, const QString &value)
{
    const QString path = settings::SettingsFilePath();
    // The fallback folder under the user's configuration may not exist yet;
    // the designed one always does.
    QDir().mkpath(QFileInfo(path).path());
    platform::WritePrivateProfileStringA(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(),
                                         value.toLocal8Bit().constData(), QFile::encodeName(path).constData());
}

} // namespace mod_RGN_Proc
