#include "console/shellword.h"

#include <algorithm>
#include <iterator>

namespace console {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isOperator(QChar c)
{
    return QStringView(u";&|()<>").contains(c);
}

bool isRedirection(QChar c)
{
    return c == u'<' || c == u'>';
}

// Outside quotes each of these changes how the shell reads a word (at its
// start for # and ~); a backslash before any character keeps it literal.
bool needsBackslash(QChar c)
{
    return QStringView(u" \t\\'\"|&;<>()$`*?[#~{}!").contains(c);
}

bool isDoubleQuoteSpecial(QChar c)
{
    return QStringView(u"$`\"\\").contains(c);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isNameCharacter(QChar c)
{
    return c == u'_' || isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNumber(QStringView word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), isAsciiDigit);
}

// NAME=value before a command sets a variable for it.
bool isAssignment(QStringView word)
{
    const qsizetype equals = word.indexOf(u'=');
    if (equals <= 0 || isAsciiDigit(word.front()))
        return false;
    const QStringView name = word.first(equals);
    return std::all_of(name.begin(), name.end(), isNameCharacter);
}

bool takesCommandAfter(QStringView word)
{
    static constexpr QStringView reserved[] = {u"if", u"then", u"else", u"elif", u"do", u"while", u"until", u"!", u"{"};
    return std::find(std::begin(reserved), std::end(reserved), word) != std::end(reserved);
}

// Reads the line one character at a time and keeps the word being read.
class WordReader
{
public:
    // Reads line[i] (and the second character of a two-character operator);
    // false when a comment starts there.
    bool read(const QString &line, qsizetype &i, qsizetype caret)
    {
        const QChar c = line.at(i);
        if (m_escaped) {
            m_escaped = false;
            appendEscaped(c);
            return true;
        }
        if (m_quote == QuoteStyle::Single) {
            if (c == u'\'')
                m_quote = QuoteStyle::None;
            else
                m_word.value += c;
            return true;
        }
        if (m_quote == QuoteStyle::Double) {
            readDoubleQuoted(c);
            return true;
        }
        if (m_substitutionDepth > 0 || m_inBackquote) {
            readSubstitution(c);
            return true;
        }
        if (isBlank(c)) {
            endWord(false);
            return true;
        }
        if (c == u'(' && i > 0 && m_dollarAt == i - 1) {
            m_substitutionDepth = 1;
            m_word.value += c;
            return true;
        }
        if (isOperator(c)) {
            endWord(isRedirection(c) && m_inWord && !m_quoted && isNumber(m_word.value));
            readOperator(line, i, caret);
            return true;
        }
        if (c == u'#' && !m_inWord)
            return false;
        readUnquoted(c, i);
        return true;
    }

    WordAtCaret finish(qsizetype caret)
    {
        beginWord(caret);
        m_word.openQuote = m_quote;
        m_word.insertAt = m_escaped ? caret - 1 : caret;
        m_word.homeRelative = m_tildeFirst && m_word.value.startsWith(u"~/");
        return m_word;
    }

private:
    void beginWord(qsizetype at)
    {
        if (m_inWord)
            return;
        m_inWord = true;
        m_word = WordAtCaret();
        m_word.start = at;
        m_word.commandName = m_expectCommand && !m_expectTarget;
        m_target = m_expectTarget;
        m_expectTarget = false;
        m_quoted = false;
        m_tildeFirst = false;
    }

    // ioNumber: the word is the descriptor number of a redirection (the 2 of 2>file).
    void endWord(bool ioNumber)
    {
        if (!m_inWord)
            return;
        m_inWord = false;
        if (ioNumber || m_target || !m_word.commandName)
            return;
        m_expectCommand = isAssignment(m_word.value) || (!m_quoted && takesCommandAfter(m_word.value));
    }

    void readOperator(const QString &line, qsizetype &i, qsizetype caret)
    {
        const QChar c = line.at(i);
        const QChar next = i + 1 < caret ? line.at(i + 1) : QChar();
        if (isRedirection(c)) {
            m_expectTarget = true;
            if (next == u'>' || next == u'&' || next == u'|' || (c == u'<' && next == u'<'))
                ++i;
            return;
        }
        m_expectCommand = true;
        m_expectTarget = false;
        if (next == c && c != u'(' && c != u')')
            ++i;
    }

    void readUnquoted(QChar c, qsizetype i)
    {
        beginWord(i);
        switch (c.unicode()) {
        case u'\\':
            m_quoted = true;
            m_escaped = true;
            return;
        case u'\'':
            m_quoted = true;
            m_quote = QuoteStyle::Single;
            return;
        case u'"':
            m_quoted = true;
            m_quote = QuoteStyle::Double;
            return;
        case u'`':
            m_inBackquote = true;
            m_word.literal = false;
            break;
        case u'$':
            m_dollarAt = i;
            m_word.literal = false;
            break;
        case u'~':
            m_tildeFirst = m_tildeFirst || (m_word.value.isEmpty() && !m_quoted);
            break;
        default:
            break;
        }
        m_word.value += c;
    }

    void readDoubleQuoted(QChar c)
    {
        if (c == u'"') {
            m_quote = QuoteStyle::None;
            return;
        }
        if (c == u'\\') {
            m_escaped = true;
            return;
        }
        if (c == u'$' || c == u'`')
            m_word.literal = false;
        m_word.value += c;
    }

    // Inside $( ) or ` `, where blanks and operators belong to the inner command.
    void readSubstitution(QChar c)
    {
        if (m_inBackquote)
            m_inBackquote = c != u'`';
        else if (c == u'(')
            ++m_substitutionDepth;
        else if (c == u')')
            --m_substitutionDepth;
        m_word.value += c;
    }

    void appendEscaped(QChar c)
    {
        if (c == u'\n')
            return; // a backslash before a newline joins the lines
        if (m_quote == QuoteStyle::Double && !isDoubleQuoteSpecial(c))
            m_word.value += u'\\';
        m_word.value += c;
    }

    WordAtCaret m_word;
    bool m_inWord = false;
    bool m_quoted = false;        // the word holds a quote or a backslash, so it is no reserved word
    bool m_target = false;        // the word is the file of a redirection
    bool m_expectCommand = true;  // the next word is a command name
    bool m_expectTarget = false;  // the next word is the file of a redirection
    bool m_tildeFirst = false;    // the word starts with an unquoted ~
    bool m_escaped = false;       // a backslash applies to the next character
    QuoteStyle m_quote = QuoteStyle::None;
    qsizetype m_dollarAt = -1;    // index of the last unquoted $
    int m_substitutionDepth = 0;  // open $( in the word
    bool m_inBackquote = false;
};

} // namespace

WordAtCaret ParseWordAtCaret(const QString &line, qsizetype caret)
{
    caret = std::clamp<qsizetype>(caret, 0, line.size());
    WordReader reader;
    for (qsizetype i = 0; i < caret; ++i) {
        if (!reader.read(line, i, caret)) {
            WordAtCaret comment;
            comment.start = comment.insertAt = caret;
            comment.literal = false;
            return comment;
        }
    }
    return reader.finish(caret);
}

QString QuoteForWord(QStringView text, QuoteStyle quote)
{
    QString written;
    written.reserve(text.size() * 2);
    for (const QChar c : text) {
        switch (quote) {
        case QuoteStyle::None:
            if (c == u'\n') {
                written += QLatin1String("'\n'"); // a backslash before a newline would join the lines
                continue;
            }
            if (needsBackslash(c))
                written += u'\\';
            break;
        case QuoteStyle::Single:
            if (c == u'\'') {
                written += QLatin1String("'\\''");
                continue;
            }
            break;
        case QuoteStyle::Double:
            if (isDoubleQuoteSpecial(c))
                written += u'\\';
            break;
        }
        written += c;
    }
    return written;
}

QStringView ClosingQuote(QuoteStyle quote)
{
    switch (quote) {
    case QuoteStyle::Single:
        return u"'";
    case QuoteStyle::Double:
        return u"\"";
    case QuoteStyle::None:
        break;
    }
    return {};
}

} // namespace console
