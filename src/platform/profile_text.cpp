#include "platform/profile_text.h"

#include "codec/codepage.h"
#include "codec/utf8.h"

#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace platform::profile {

namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool isAscii(QByteArrayView text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names match case-insensitively. Case is folded only between well-formed
// names, decoded with a leading U+FEFF kept: a byte that is not UTF-8 would
// otherwise become U+FFFD and match any other such byte. ASCII names, the
// usual ones, are compared as they stand.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && a.compare(b, Qt::CaseInsensitive) == 0;
    if (!codec::isValidUtf8(a.data(), a.size()) || !codec::isValidUtf8(b.data(), b.size()))
        return false;
    const auto decode = [](QByteArrayView name) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return QString(decoder(name));
    };
    return decode(a).compare(decode(b), Qt::CaseInsensitive) == 0;
}

// One line of the body: [begin, end) is its text, next the start of the line
// after its line break (end when it has none).
struct Line
{
    qsizetype begin = 0;
    qsizetype end = 0;
    qsizetype next = 0;
};

// CR LF, a lone LF and a lone CR each end a line, so a file from any system
// reads the same.
Line lineAt(QByteArrayView body, qsizetype begin)
{
    const char *start = body.data() + begin;
    const size_t rest = size_t(body.size() - begin);
    const char *lf = static_cast<const char *>(std::memchr(start, '\n', rest));
    const char *cr = static_cast<const char *>(std::memchr(start, '\r', lf ? size_t(lf - start) : rest));
    const char *stop = cr ? cr : lf;
    qsizetype end = stop ? begin + (stop - start) : body.size();
    qsizetype next = end;
    if (next < body.size())
        next += (body[next] == '\r' && next + 1 < body.size() && body[next + 1] == '\n') ? 2 : 1;
    return {begin, end, next};
}

QByteArray lineEndingOf(QByteArrayView body)
{
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\n')
            return QByteArrayLiteral("\n");
        if (body[i] == '\r')
            return (i + 1 < body.size() && body[i + 1] == '\n') ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\r");
    }
    return QByteArrayLiteral("\n");
}

std::optional<QByteArrayView> sectionName(QByteArrayView text)
{
    if (!text.startsWith('['))
        return std::nullopt;
    const qsizetype close = text.lastIndexOf(']');
    if (close < 0)
        return std::nullopt;
    return trimmed(text.sliced(1, close - 1));
}

// Where key stands in the first section named section.
struct Location
{
    bool sectionFound = false;
    Line lastLineOfSection; // the header or the last non-blank line after it
    bool keyFound = false;
    qsizetype valueBegin = 0; // just after the "=" of the key's line
    qsizetype valueEnd = 0;
};

Location locate(QByteArrayView body, QByteArrayView section, QByteArrayView key)
{
    Location found;
    for (qsizetype pos = 0; pos < body.size();) {
        const Line line = lineAt(body, pos);
        pos = line.next;
        const QByteArrayView text = trimmed(body.sliced(line.begin, line.end - line.begin));
        if (const auto name = sectionName(text)) {
            if (found.sectionFound)
                break; // only the first matching section counts
            if (sameName(*name, section)) {
                found.sectionFound = true;
                found.lastLineOfSection = line;
            }
            continue;
        }
        if (!found.sectionFound || text.isEmpty())
            continue;
        found.lastLineOfSection = line;
        if (text.startsWith(';'))
            continue;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0 || !sameName(trimmed(text.first(equals)), key))
            continue;
        found.keyFound = true;
        found.valueBegin = body.sliced(line.begin, line.end - line.begin).indexOf('=') + line.begin + 1;
        found.valueEnd = line.end;
        break;
    }
    return found;
}

qsizetype bodyStart(const QByteArray &file)
{
    return file.startsWith(kByteOrderMark) ? kByteOrderMark.size() : 0;
}

} // namespace

Index::Index(QByteArray file) : m_file(std::move(file))
{
    const QByteArrayView body = QByteArrayView(m_file).sliced(bodyStart(m_file));
    for (qsizetype pos = 0; pos < body.size();) {
        const Line line = lineAt(body, pos);
        pos = line.next;
        const QByteArrayView text = trimmed(body.sliced(line.begin, line.end - line.begin));
        if (const auto name = sectionName(text)) {
            m_sections.append({*name, m_keys.size(), 0});
            continue;
        }
        // Keys before the first section belong to none; comments and lines
        // without "=" are no keys.
        if (m_sections.isEmpty() || text.isEmpty() || text.startsWith(';'))
            continue;
        const qsizetype equals = text.indexOf('=');
        if (equals < 0)
            continue;
        m_keys.append({trimmed(text.first(equals)), trimmed(text.sliced(equals + 1))});
        ++m_sections.last().keyCount;
    }
}

std::optional<QByteArrayView> Index::value(QByteArrayView section, QByteArrayView key) const
{
    for (const Section &candidate : m_sections) {
        if (!sameName(candidate.name, section))
            continue;
        // Only the first matching section counts.
        for (qsizetype i = candidate.firstKey; i < candidate.firstKey + candidate.keyCount; ++i) {
            if (sameName(m_keys[i].name, key))
                return m_keys[i].value;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

QByteArray withValue(const QByteArray &file, QByteArrayView section, QByteArrayView key, QByteArrayView value)
{
    const qsizetype start = bodyStart(file);
    const QByteArrayView body = QByteArrayView(file).sliced(start);
    const QByteArray eol = lineEndingOf(body);
    const QByteArray keyLine = key.toByteArray() + '=' + value.toByteArray();
    const Location found = locate(body, section, key);

    QByteArray result = file;
    if (found.keyFound) {
        result.replace(start + found.valueBegin, found.valueEnd - found.valueBegin, value.toByteArray());
    } else if (found.sectionFound) {
        const Line &last = found.lastLineOfSection;
        if (last.next > last.end) // the line has its own break: insert after it
            result.insert(start + last.next, keyLine + eol);
        else // the file's last line, unterminated
            result.insert(start + last.end, eol + keyLine + eol);
    } else {
        if (!body.isEmpty() && !isLineBreak(body.back()))
            result += eol;
        result += '[' + section.toByteArray() + ']' + eol + keyLine + eol;
    }
    return result;
}

QByteArray onOneLine(QByteArrayView text)
{
    QByteArray line = text.toByteArray();
    for (char &c : line) {
        if (isLineBreak(c))
            c = ' ';
    }
    return line;
}

qsizetype cutAtCharacter(QByteArrayView text, qsizetype limit)
{
    if (text.size() <= limit)
        return text.size();
    // Step back over continuation bytes; a UTF-8 sequence has at most three,
    // so invalid input never cuts further than that.
    const auto isContinuation = [&](qsizetype i) { return codec::utf8::isContinuation(text[i]); };
    qsizetype cut = limit;
    while (cut > 0 && limit - cut < 3 && isContinuation(cut))
        --cut;
    return isContinuation(cut) ? limit : cut;
}

} // namespace platform::profile
