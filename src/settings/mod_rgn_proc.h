#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

// The settings-file routines behind mod_RGN_UserFunction; the forms routine
// of the module is in windows/mod_rgn_proc_forms.h.
namespace platform {
class ProfileFile;
}

namespace mod_RGN_Proc {

// The value of key in section of the settings file, whole, with leading and
// trailing spaces removed; the empty string when the file, the section or the
// key is missing, or the file cannot be read. Reads the file, unless an
// IniFileReading is alive on this thread.
QString GetIniString(const QString &section, const QString &key);

// While one is alive, GetIniString on its thread answers from one reading of
// the settings file, made when it was made, instead of reading the file again
// for each key: a restore reads the file once.
class IniFileReading
{
public:
    IniFileReading();
    ~IniFileReading();
    IniFileReading(const IniFileReading &) = delete;
    IniFileReading &operator=(const IniFileReading &) = delete;

private:
    friend QString GetIniString(const QString &section, const QString &key);

    std::unique_ptr<platform::ProfileFile> m_file; // none when it could not be held
    IniFileReading *m_outer = nullptr;
};

// Sets key in section of the settings file to value. A write that cannot be
// done is lost without notice.
void PutIniString(const QString &section, const QString &key, const QString &value);

// Keys and their values, in the order they are written.
using IniEntries = QList<std::pair<QString, QString>>;

// Sets every key of entries in section, in order, as PutIniString would one
// by one, and puts the file in place once: a crash leaves all of the keys as
// they were or all of them written. A write that cannot be done is lost
// without notice.
void PutIniStrings(const QString &section, const IniEntries &entries);

} // namespace mod_RGN_Proc
