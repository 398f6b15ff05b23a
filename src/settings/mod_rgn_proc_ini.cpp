/*
 * Reads and writes keys of the settings file, converting between QString and the local 8-bit
 * encoding. A read is answered by the innermost IniFileReading of its thread, or opens the file
 * for that one key when there is none. A write gathers its entries into one list, asks where the
 * save may go and hands the list over in a single call.
 */
#include "settings/mod_rgn_proc.h"

#include "platform/profile.h"
#include "settings/settingsmessage.h"
#include "settings/settingspath.h"

#include <QFile>

#include <new>

namespace mod_RGN_Proc {

namespace {

// Head of a per-thread stack linked through m_outer: readings must end on the thread that made
// them, the latest first.
thread_local IniFileReading *currentReading = nullptr;

// Strips U+0020 alone, so tabs stay. For "  a b " begin stops at 2 and end at 5, giving "a b"; for
// text of spaces only the two meet and the result is empty.
QString withoutSurroundingSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return begin == 0 && end == text.size() ? text : text.sliced(begin, end - begin);
}

QString valueIn(const platform::ProfileFile &file, const QString &section, const QString &key)
{
    // A missing key becomes an empty view, so callers cannot tell it from an empty value.
    QByteArrayView value = file.value(section.toLocal8Bit(), key.toLocal8Bit()).value_or(QByteArrayView());
    // A value ends at its first NUL, as the designed reader's buffer did.
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0)
        value.truncate(nul);
    return withoutSurroundingSpaces(QString::fromLocal8Bit(value));
}

} // namespace

IniFileReading::IniFileReading() : m_outer(currentReading)
{
    try {
        m_file = std::make_unique<platform::ProfileFile>(settings::SettingsReadPath());
    } catch (const std::bad_alloc &) {
        m_file.reset();
    }
    // Set even when m_file is null: reads then give empty strings instead of opening the file for
    // each key.
    currentReading = this;
}

IniFileReading::~IniFileReading()
{
    currentReading = m_outer;
}

QString GetIniString(const QString &section, const QString &key)
{
    try {
        if (currentReading)
            return currentReading->m_file ? valueIn(*currentReading->m_file, section, key) : QString();
        // The temporary file lives until the whole expression is done, past the conversion to a
        // QString.
        return valueIn(platform::ProfileFile(settings::SettingsReadPath()), section, key);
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
        const settings::WriteTarget target = settings::SettingsWriteTarget();
        if (target.path.isEmpty()) {
            settings::SayOnStandardError(target.notice);
            return;
        }
        // The target's notice tells where the settings went, so it is said only after a successful
        // write; a failure has its own message.
        if (!platform::WritePrivateProfileStrings(writes, QFile::encodeName(target.path).constData()))
            settings::SayOnStandardError(settings::NotSavedMessage(target.path));
        else if (!target.notice.isEmpty())
            settings::SayOnStandardError(target.notice);
    } catch (const std::bad_alloc &) {
    }
}

} // namespace mod_RGN_Proc
