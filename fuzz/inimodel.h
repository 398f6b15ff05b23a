#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// A plain second reading of the settings-file rules, written apart from the
// program's, that the fuzz targets hold the program's reader and writer to:
// a leading byte-order mark is skipped; CR LF, LF and a lone CR end lines;
// each line is trimmed; "[NAME]" opens a section (NAME: the trimmed text
// between "[" and the last "]"); ";" starts a comment; a key line is
// NAME=VALUE, both trimmed; names match without regard to case; the first
// matching section and, in it, the first matching key win.
namespace inimodel {

struct Entry
{
    QByteArray section;
    QByteArray key;
    QByteArray value;
};

// Every key that a lookup can reach, each once, in file order.
QList<Entry> reachableEntries(const QByteArray &file);

std::optional<QByteArray> lookUp(const QByteArray &file, const QByteArray &section, const QByteArray &key);

bool sameName(const QByteArray &a, const QByteArray &b);
QByteArray trimmed(const QByteArray &text);
bool isValidUtf8(const QByteArray &text);

} // namespace inimodel
