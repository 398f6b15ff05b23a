/*
 * Splits terminal output into text, cursor movements and style changes with a state machine whose
 * state outlasts each call, so a sequence may be cut between two pieces at any byte. read handles
 * all input and drives the current line. readColoursOnly is a shorter path for text with nothing
 * but SGR in it: it packs the text together, records the style runs, and stops in front of
 * anything else. Both share the current style, its index in the style table and the SGR cache.
 */
#include "panetext/terminalreader.h"

#include "panetext/controlscan.h"
#include "panetext/currentline.h"
#include "panetext/styleruns.h"
#include "panetext/styletable.h"

#include <algorithm>
#include <cstring>

namespace panetext {

namespace {

constexpr unsigned char kBell = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kCancel = 0x18;
constexpr unsigned char kSubstitute = 0x1A;
constexpr unsigned char kEscape = 0x1B;
constexpr unsigned char kDelete = 0x7F;

// A byte that cannot go on any escape sequence: a control or the start of a
// non-ASCII character. It ends the sequence and is read as output.
bool breaksSequence(unsigned char byte)
{
    return byte < 0x20 || byte >= 0x80;
}

} // namespace

void TerminalReader::reset()
{
    m_state = State::Ground;
    m_style = TextStyle();
    m_styleIndex = StyleTable::kPlain;
    // The cache holds indexes into the style table, which would name other styles once the table
    // is filled anew.
    m_sgrCache = SgrCache();
}

void TerminalReader::startControl()
{
    m_state = State::Control;
    resetParameters();
}

void TerminalReader::resetParameters()
{
    // Each value is set as its parameter starts.
    m_parameters.count = 0;
    // -1 means that no parameter has started, which keeps ESC [ m, with a count of 0, apart from
    // ESC [ ; m, with two empty parameters.
    m_parameterIndex = -1;
    m_private = m_intermediate = m_malformed = false;
}

void TerminalReader::read(const char *data, qsizetype size, CurrentLine &line, StyleTable &styles)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        // A case that breaks uses up the current byte; one that continues leaves p as it set it,
        // so a byte not used up is read again in the new state.
        switch (m_state) {
        case State::Ground: {
            const qsizetype plain = firstControl(p, end - p);
            if (plain > 0)
                line.write(p, plain);
            p += plain;
            if (p == end)
                return;
            // Of the bytes firstControl stops at, those other than ESC and backspace are taken as
            // a carriage return.
            const auto control = static_cast<unsigned char>(*p++);
            if (control == kEscape)
                p = readWholeControl(p, end, line, styles);
            else if (control == kBackspace)
                line.backspace();
            else
                line.carriageReturn();
            continue;
        }
        case State::Escape:
            if (byte == '[') {
                startControl();
            } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
                // OSC, DCS, SOS, PM and APC open strings, whose contents are not shown.
                m_state = State::String;
            } else if (byte == kEscape || byte == kDelete) {
            } else if (byte == kCancel || byte == kSubstitute) {
                m_state = State::Ground;
            } else if (breaksSequence(byte)) {
                // The sequence is abandoned, but its breaking byte is output and is read again as
                // such.
                m_state = State::Ground;
                continue;
            } else if (byte < 0x30) {
                // An intermediate byte: in ESC ( B the parenthesis leads here and the B ends the
                // sequence.
                m_state = State::EscapeIntermediate;
            } else {
                m_state = State::Ground;
            }
            break;
        case State::EscapeIntermediate:
            if (byte == kEscape) {
                m_state = State::Escape;
            } else if (byte == kDelete) {
            } else if (byte == kCancel || byte == kSubstitute) {
                m_state = State::Ground;
            } else if (breaksSequence(byte)) {
                m_state = State::Ground;
                continue;
            } else if (byte >= 0x30) {
                m_state = State::Ground;
            }
            break;
        case State::Control:
            // False means the byte ended the sequence without belonging to it, so it is read again
            // from the ground state.
            if (!controlByte(byte, line, styles))
                continue;
            break;
        case State::String: {
            // The string's own bytes are skipped a run at a time.
            while (p < end) {
                const auto b = static_cast<unsigned char>(*p);
                if (b == kBell || b == kEscape || b == '\n' || b == kCancel || b == kSubstitute)
                    break;
                ++p;
            }
            if (p == end)
                return;
            const auto b = static_cast<unsigned char>(*p);
            if (b == kEscape) {
                m_state = State::StringEscape;
            } else if (b == '\n') {
                // A newline ends a string that was never terminated, so a lost terminator hides no
                // more than the rest of its line. The newline itself is still read as output.
                m_state = State::Ground;
                continue;
            } else {
                m_state = State::Ground;
            }
            break;
        }
        case State::StringEscape:
            if (byte == '\\') {
                m_state = State::Ground;
                break;
            }
            // Not a string terminator: the ESC begins a sequence of its own.
            m_state = State::Escape;
            // The byte after the ESC has not been used, so the Escape state reads it next.
            continue;
        }
        ++p;
    }
}

void TerminalReader::parameterByte(unsigned char byte)
{
    ControlParameters &p = m_parameters;
    // The first byte opens parameter 0 even if it is a separator, so ;5 gives an empty parameter
    // and then 5.
    if (m_parameterIndex < 0) {
        m_parameterIndex = 0;
        p.values[0] = -1;
        p.subParameter[0] = false;
        p.count = 1;
    }
    if (byte == ';' || byte == ':') {
        // The index goes on counting past the last slot, so the digits of dropped parameters are
        // not added to the last one kept.
        ++m_parameterIndex;
        if (m_parameterIndex < ControlParameters::kMax) {
            p.values[size_t(m_parameterIndex)] = -1;
            p.subParameter[size_t(m_parameterIndex)] = byte == ':';
            p.count = m_parameterIndex + 1;
        }
    } else if (m_parameterIndex < ControlParameters::kMax) {
        int &value = p.values[size_t(m_parameterIndex)];
        // max turns the -1 of an empty parameter into 0 before the first digit: 3 and then 1 give
        // 3 * 10 + 1 = 31. Capping at each digit keeps the product far from overflowing an int.
        value = std::min(ControlParameters::kMaxValue, std::max(value, 0) * 10 + (byte - '0'));
    }
}

// p is just after the ESC. The result is where reading goes on, in the state left in m_state.
const char *TerminalReader::readWholeControl(const char *p, const char *end, CurrentLine &line,
                                             StyleTable &styles)
{
    // Most sequences are SGR or erase in line, whole within the piece: they
    // are read here at once; anything else goes byte by byte.
    if (p == end || *p != '[') {
        m_state = State::Escape;
        return p;
    }
    const char *q = p + 1;
    // Bytes below '0' wrap round to large unsigned numbers, so one comparison tests for digits,
    // colon and semicolon.
    while (q < end && unsigned(static_cast<unsigned char>(*q) - '0') <= unsigned(';' - '0'))
        ++q;
    // Nothing scanned so far is kept: reading resumes right after the bracket, and the Control
    // state collects the parameters again, across pieces if need be.
    if (q == end || (*q != 'm' && *q != 'K')) {
        startControl();
        return p + 1;
    }
    const QByteArrayView parameters(p + 1, q - p - 1);
    if (*q == 'm') {
        selectGraphicRendition(parameters, styles);
        line.setStyle(m_styleIndex);
    } else {
        startControl();
        for (const char c : parameters)
            parameterByte(static_cast<unsigned char>(c));
        dispatch(static_cast<unsigned char>(*q), line, styles);
    }
    // startControl left the state at Control on the erase path.
    m_state = State::Ground;
    return q + 1;
}

// Moves m_style and m_styleIndex on together, from the cache if this sequence was lately read
// after the same style. The caller passes the new index on to the line or the runs.
void TerminalReader::selectGraphicRendition(QByteArrayView parameters, StyleTable &styles)
{
    const bool cacheable = SgrCache::fits(parameters);
    if (const SgrCache::Result *known = cacheable ? m_sgrCache.find(m_styleIndex, parameters) : nullptr) {
        m_style = known->style;
        m_styleIndex = known->index;
        return;
    }
    resetParameters();
    for (const char c : parameters)
        parameterByte(static_cast<unsigned char>(c));
    // The cache is keyed by the style before the sequence, so the index is saved before it is
    // overwritten.
    const quint32 before = m_styleIndex;
    applySgr(m_style, m_parameters);
    m_styleIndex = styles.indexOf(m_style);
    if (cacheable)
        m_sgrCache.insert(before, parameters, {m_style, m_styleIndex});
}

namespace {

// Copies [from, from + size) to to, which lies before it or in another
// buffer; short stretches, the usual ones, a word at a time.
void moveBack(char *to, const char *from, qsizetype size)
{
    qsizetype at = 0;
    if (size > 64) {
        std::memmove(to, from, size_t(size));
        return;
    }
    for (; at + 8 <= size; at += 8) {
        // Each word is loaded whole before it is stored. As to lies before from, a store can only
        // overwrite source bytes that were already read.
        quint64 word;
        std::memcpy(&word, from + at, 8);
        std::memcpy(to + at, &word, 8);
    }
    for (; at < size; ++at)
        to[at] = from[at];
}

} // namespace

// When out is data, ab ESC[31m cd (without the spaces) leaves abcd at the front, with read at 9
// and shown at 4. The state is Ground on every return past the first check, so read can take over
// at data + read.
TerminalReader::Shown TerminalReader::readColoursOnly(const char *data, qsizetype size, char *out, qsizetype outOffset,
                                                      StyleRuns &runs, StyleTable &styles)
{
    Shown done;
    // In the middle of a sequence nothing is consumed, as only read can finish it.
    if (m_state != State::Ground)
        return done;
    qsizetype &read = done.read;
    qsizetype &shown = done.shown;
    while (read < size) {
        const qsizetype plain = firstControl(data + read, size - read);
        if (plain > 0) {
            // Text already in its place, as it is until the first sequence is taken out, is not
            // copied.
            if (out + shown != data + read)
                moveBack(out + shown, data + read, plain);
            // The run starts where this stretch begins in the output, so it is recorded before
            // shown grows.
            runs.appended(outOffset + shown, m_styleIndex);
            shown += plain;
            read += plain;
        }
        if (read == size || data[read] != kEscape || read + 1 == size || data[read + 1] != '[')
            return done;
        const char *const p = data + read + 2;
        const char *q = p;
        const char *const end = data + size;
        while (q < end && unsigned(static_cast<unsigned char>(*q) - '0') <= unsigned(';' - '0'))
            ++q;
        // read still points at the ESC, so a sequence that is cut off or of another kind is left
        // whole.
        if (q == end || *q != 'm')
            return done;
        selectGraphicRendition(QByteArrayView(p, q - p), styles);
        read = q + 1 - data;
    }
    return done;
}

// Returns whether the byte was used up; false asks read to take it again as output.
bool TerminalReader::controlByte(unsigned char byte, CurrentLine &line, StyleTable &styles)
{
    if (byte >= '0' && byte <= ';') {
        // Parameters must come before intermediates, so a digit after one spoils the sequence. It
        // is still read to its final byte, then ignored.
        if (m_intermediate)
            m_malformed = true;
        parameterByte(byte);
        return true;
    }
    if (byte >= '<' && byte <= '?') {
        // A private marker counts only as the first byte: ?25 is private, 1? is malformed.
        if (m_parameterIndex < 0 && !m_intermediate && !m_private)
            m_private = true;
        else
            m_malformed = true;
        return true;
    }
    if (byte >= 0x20 && byte < 0x30) {
        m_intermediate = true;
        return true;
    }
    if (byte >= 0x40 && byte < 0x7F) {
        dispatch(byte, line, styles);
        m_state = State::Ground;
        return true;
    }
    if (byte == kDelete)
        return true;
    if (byte == kEscape) {
        m_state = State::Escape;
        return true;
    }
    m_state = State::Ground;
    // CAN and SUB cancel the sequence and vanish with it; another control, such as a newline, or a
    // non-ASCII byte still has to be output.
    return !breaksSequence(byte) || byte == kCancel || byte == kSubstitute;
}

void TerminalReader::dispatch(unsigned char final, CurrentLine &line, StyleTable &styles)
{
    // The same final byte means something else with a marker or an intermediate: ESC [ > 4 ; 2 m
    // must not turn on underline and faint.
    if (m_private || m_intermediate || m_malformed)
        return;
    if (final == 'm') {
        // Reached by SGR sequences that were cut between two pieces; those found whole go through
        // the cache.
        applySgr(m_style, m_parameters);
        m_styleIndex = styles.indexOf(m_style);
        line.setStyle(m_styleIndex);
    } else if (final == 'K') {
        // Without a number the erase mode is 0.
        line.eraseInLine(m_parameters.value(0, 0));
    }
}

} // namespace panetext
