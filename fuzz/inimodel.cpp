/*
 * A deliberately plain reading of INI text, against which the fuzz targets compare the profile
 * functions. The file is split into lines, reachableEntries keeps the entries a lookup can find,
 * and lookUp searches that list. Names are compared through sameName throughout, so duplicates and
 * lookups follow one rule.
 */
#include "inimodel.h"

#include <QString>
#include <QStringDecoder>

namespace inimodel {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QList<QByteArray> linesOf(const QByteArray &file)
{
    QByteArray body = file.startsWith("\xEF\xBB\xBF") ? file.mid(3) : file;
    // CRLF goes first; replacing lone CRs before it would turn each CRLF into two breaks.
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    QList<QByteArray> lines = body.split('\n');
    return lines;
}

} // namespace

QByteArray trimmed(const QByteArray &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

bool isValidUtf8(const QByteArray &text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = decoder(text);
    // The decoded text must also encode back to the same bytes.
    return !decoder.hasError() && decoded.toUtf8() == text;
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    if (a == b)
        return true;
    // Case is a property of characters: only text that decodes has it.
    if (!isValidUtf8(a) || !isValidUtf8(b))
        return false;
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// The first of several equal sections or keys wins: in "[A] k=1 k=2 [a] j=3", one item a line,
// only k=1 is reachable. Lines before the first section are skipped.
QList<Entry> reachableEntries(const QByteArray &file)
{
    QList<Entry> entries;
    QList<QByteArray> sectionsSeen;
    bool inReachableSection = false;
    QByteArray section;
    for (const QByteArray &raw : linesOf(file)) {
        const QByteArray line = trimmed(raw);
        // The last bracket closes the name, so "[a]b] x" names "a]b". Without a closing bracket
        // the line is read as a possible entry.
        if (line.startsWith('[') && line.lastIndexOf(']') > 0) {
            section = trimmed(line.mid(1, line.lastIndexOf(']') - 1));
            inReachableSection = true;
            for (const QByteArray &seen : sectionsSeen)
                inReachableSection = inReachableSection && !sameName(seen, section);
            // Added after the comparison, or the section would match itself.
            sectionsSeen.append(section);
            continue;
        }
        if (!inReachableSection || line.startsWith(';'))
            continue;
        // The first "=" divides the line: "k = a=b" gives key "k" and value "a=b".
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = trimmed(line.left(equals));
        bool first = true;
        for (const Entry &e : entries)
            first = first && !(sameName(e.section, section) && sameName(e.key, key));
        if (first)
            entries.append({section, key, trimmed(line.mid(equals + 1))});
    }
    return entries;
}

std::optional<QByteArray> lookUp(const QByteArray &file, const QByteArray &section, const QByteArray &key)
{
    for (const Entry &e : reachableEntries(file)) {
        if (sameName(e.section, section) && sameName(e.key, key))
            return e.value;
    }
    return std::nullopt;
}

} // namespace inimodel
