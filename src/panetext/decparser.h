#pragma once

#include "panetext/controlscan.h"
#include "panetext/sgr.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>
#include <array>

namespace panetext {

// A control sequence as the parser hands it on: its private marker ('<' to
// '?', or 0), whether an intermediate byte came, and its parameters, kept
// as the bytes written while they are few (so that a cache can know a
// sequence by them) and read into numbers when asked.
class ControlSequence
{
public:
    static constexpr qsizetype kRawMax = 16;

    unsigned char privateMarker = 0;
    unsigned char intermediate = 0;

    // The parameter bytes as written; empty with rawKept() false when they
    // were too many to keep.
    QByteArrayView raw() const { return m_rawView; }
    bool rawKept() const { return m_rawKept; }
    const ControlParameters &parameters() const
    {
        if (!m_parsed) {
            // Each value is set as its parameter starts.
            m_parameters.count = 0;
            m_index = -1;
            for (const char c : m_rawView)
                parameterByte(static_cast<unsigned char>(c));
            m_parsed = true;
        }
        return m_parameters;
    }
    int value(int i, int fallback) const { return parameters().value(i, fallback); }

    // A sequence read whole from the output's bytes.
    void setWhole(QByteArrayView parameters)
    {
        privateMarker = intermediate = 0;
        m_rawView = parameters;
        m_rawKept = true;
        m_parsed = false;
    }
    // A sequence read byte by byte.
    void start()
    {
        privateMarker = intermediate = 0;
        m_rawSize = 0;
        m_rawKept = true;
        m_parameters.count = 0;
        m_index = -1;
        m_parsed = true;
        m_rawView = {};
    }
    void add(unsigned char byte)
    {
        if (m_rawKept && m_rawSize < kRawMax)
            m_raw[size_t(m_rawSize++)] = char(byte);
        else
            m_rawKept = false;
        parameterByte(byte);
    }
    void finish() { m_rawView = m_rawKept ? QByteArrayView(m_raw.data(), m_rawSize) : QByteArrayView(); }

private:
    void parameterByte(unsigned char byte) const
    {
        ControlParameters &p = m_parameters;
        if (m_index < 0) {
            m_index = 0;
            p.values[0] = -1;
            p.subParameter[0] = false;
            p.count = 1;
        }
        if (byte == ';' || byte == ':') {
            ++m_index;
            if (m_index < ControlParameters::kMax) {
                p.values[size_t(m_index)] = -1;
                p.subParameter[size_t(m_index)] = byte == ':';
                p.count = m_index + 1;
            }
        } else if (m_index < ControlParameters::kMax) {
            int &value = p.values[size_t(m_index)];
            value = std::min(ControlParameters::kMaxValue, std::max(value, 0) * 10 + (byte - '0'));
        }
    }

    std::array<char, kRawMax> m_raw{};
    qsizetype m_rawSize = 0;
    bool m_rawKept = true;
    QByteArrayView m_rawView;
    mutable ControlParameters m_parameters;
    mutable int m_index = -1;
    mutable bool m_parsed = true;
};

// The parser of the DEC model of a terminal's input: ground, escape, escape
// intermediate, CSI entry, parameter, intermediate and ignore, OSC string,
// DCS entry, parameter, intermediate, passthrough and ignore, and the
// SOS/PM/APC string. It has no effect of its own: it hands a performer
//   print(data, size)        characters and line breaks: no ESC, BS or
//                            lone CR (see firstControl), LF and CR LF kept
//   execute(byte)            a C0 control, also one met inside a sequence
//   csiDispatch(seq, final)  a control sequence
//   escDispatch(inter, final) an escape sequence (inter: 0 or the first
//                            intermediate byte)
//   oscEnd()                 the end of a control string
// The bytes are UTF-8. Inside a sequence a non-ASCII character ends it and
// is printed; CAN and SUB abort it; a C1 string terminator (U+009C) ends an
// OSC or DCS string, as ESC \ and, for OSC, BEL do. A control string that
// never ends stops at the next LF, which is executed, so the text after it
// still shows. Plain text, and SGR and erase in line sequences written
// whole in one piece, take a fast road that feeds the same calls.
class DecParser
{
public:
    enum class State : quint8 {
        Ground,
        Escape,
        EscapeIntermediate,
        CsiEntry,
        CsiParam,
        CsiIntermediate,
        CsiIgnore,
        OscString,
        DcsEntry,
        DcsParam,
        DcsIntermediate,
        DcsPassthrough,
        DcsIgnore,
        SosPmApcString,
    };

    void reset() { m_state = State::Ground; }
    State state() const { return m_state; }

    // Reads [data, data + size). With stopAtControl it returns at the first
    // byte in the ground state that is neither plain text nor a whole SGR
    // or erase in line sequence, before it, and also before such an erase
    // when the performer's erasesNothing(parameters) is false; otherwise it reads
    // everything. Returns the bytes read.
    template <class Performer>
    qsizetype parse(const char *data, qsizetype size, Performer &performer, bool stopAtControl = false);

private:
    static constexpr unsigned char kEscape = 0x1B;
    static constexpr unsigned char kCancel = 0x18;
    static constexpr unsigned char kSubstitute = 0x1A;
    static constexpr unsigned char kBell = 0x07;
    static constexpr unsigned char kDelete = 0x7F;

    static bool isC0(unsigned char b) { return b < 0x20; }
    // U+009C as UTF-8.
    static bool isStringTerminator(const char *p, const char *end)
    {
        return static_cast<unsigned char>(p[0]) == 0xC2 && p + 1 < end && static_cast<unsigned char>(p[1]) == 0x9C;
    }

    State m_state = State::Ground;
    unsigned char m_intermediate = 0;
    ControlSequence m_sequence;
};

template <class Performer>
qsizetype DecParser::parse(const char *data, qsizetype size, Performer &performer, bool stopAtControl)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        // Bytes that act in every state but the strings': CAN, SUB and ESC.
        if (m_state != State::Ground && m_state != State::OscString && m_state != State::DcsPassthrough
            && m_state != State::DcsIgnore && m_state != State::SosPmApcString) {
            if (byte == kCancel || byte == kSubstitute) {
                m_state = State::Ground;
                ++p;
                continue;
            }
            if (byte == kEscape) {
                m_state = State::Escape;
                m_intermediate = 0;
                ++p;
                continue;
            }
            if (byte >= 0x80) {
                // Not part of any sequence: the character shows.
                m_state = State::Ground;
                continue;
            }
        }
        switch (m_state) {
        case State::Ground: {
            const qsizetype plain = firstControl(p, end - p);
            if (plain > 0)
                performer.print(p, plain);
            p += plain;
            if (p == end)
                return size;
            if (*p == kEscape && p + 1 < end && p[1] == '[') {
                // An SGR or erase in line sequence written whole goes at once.
                const char *q = p + 2;
                while (q < end && unsigned(static_cast<unsigned char>(*q) - '0') <= unsigned(';' - '0'))
                    ++q;
                if (q < end && (*q == 'm' || (*q == 'K' && (!stopAtControl || performer.erasesNothing(QByteArrayView(p + 2, q - p - 2)))))) {
                    m_sequence.setWhole(QByteArrayView(p + 2, q - p - 2));
                    performer.csiDispatch(m_sequence, static_cast<unsigned char>(*q));
                    p = q + 1;
                    continue;
                }
            }
            if (stopAtControl)
                return p - data;
            const auto control = static_cast<unsigned char>(*p++);
            if (control == kEscape) {
                m_state = State::Escape;
                m_intermediate = 0;
            } else {
                performer.execute(control);
            }
            continue;
        }
        case State::Escape:
            if (isC0(byte)) {
                performer.execute(byte);
            } else if (byte == '[') {
                m_sequence.start();
                m_state = State::CsiEntry;
            } else if (byte == ']') {
                m_state = State::OscString;
            } else if (byte == 'P') {
                m_sequence.start();
                m_state = State::DcsEntry;
            } else if (byte == 'X' || byte == '^' || byte == '_') {
                m_state = State::SosPmApcString;
            } else if (byte == kDelete) {
            } else if (byte < 0x30) {
                m_intermediate = byte;
                m_state = State::EscapeIntermediate;
            } else {
                m_state = State::Ground;
                performer.escDispatch(0, byte);
            }
            break;
        case State::EscapeIntermediate:
            if (isC0(byte)) {
                performer.execute(byte);
            } else if (byte == kDelete || byte < 0x30) {
            } else {
                m_state = State::Ground;
                performer.escDispatch(m_intermediate, byte);
            }
            break;
        case State::CsiEntry:
        case State::CsiParam:
        case State::CsiIntermediate:
            if (isC0(byte)) {
                performer.execute(byte);
            } else if (byte == kDelete) {
            } else if (byte >= 0x40) {
                m_state = State::Ground;
                m_sequence.finish();
                performer.csiDispatch(m_sequence, byte);
            } else if (byte < 0x30) {
                if (!m_sequence.intermediate)
                    m_sequence.intermediate = byte;
                m_state = State::CsiIntermediate;
            } else if (m_state == State::CsiIntermediate) {
                m_state = State::CsiIgnore;
            } else if (byte <= ';') {
                m_sequence.add(byte);
                m_state = State::CsiParam;
            } else if (m_state == State::CsiEntry) {
                m_sequence.privateMarker = byte;
                m_state = State::CsiParam;
            } else {
                m_state = State::CsiIgnore;
            }
            break;
        case State::CsiIgnore:
            if (isC0(byte))
                performer.execute(byte);
            else if (byte >= 0x40 && byte != kDelete)
                m_state = State::Ground;
            break;
        case State::OscString:
        case State::DcsPassthrough:
        case State::DcsIgnore:
        case State::SosPmApcString: {
            // The string's own bytes are skipped a run at a time.
            while (p < end) {
                const auto b = static_cast<unsigned char>(*p);
                if (b == kBell || b == kEscape || b == '\n' || b == kCancel || b == kSubstitute || b == 0xC2)
                    break;
                ++p;
            }
            if (p == end)
                return size;
            const auto b = static_cast<unsigned char>(*p);
            if (b == 0xC2) {
                if (isStringTerminator(p, end) && m_state != State::SosPmApcString) {
                    m_state = State::Ground;
                    performer.oscEnd();
                    p += 2;
                } else {
                    ++p;
                }
                continue;
            }
            if (b == kBell && m_state != State::OscString) {
                ++p;
                continue;
            }
            if (b == kEscape) {
                // ESC \ ends the string; any other ESC begins a sequence.
                m_state = State::Escape;
                m_intermediate = 0;
                performer.oscEnd();
            } else if (b == '\n') {
                m_state = State::Ground;
                performer.oscEnd();
                continue;
            } else {
                m_state = State::Ground;
                performer.oscEnd();
            }
            break;
        }
        case State::DcsEntry:
        case State::DcsParam:
        case State::DcsIntermediate:
            if (byte == '\n') {
                m_state = State::Ground;
                continue;
            }
            if (isC0(byte) || byte == kDelete) {
            } else if (byte >= 0x40) {
                m_state = State::DcsPassthrough;
            } else if (byte < 0x30) {
                m_state = State::DcsIntermediate;
            } else if (m_state == State::DcsIntermediate || byte == ':'
                       || (byte > ';' && m_state == State::DcsParam)) {
                m_state = State::DcsIgnore;
            } else {
                m_state = State::DcsParam;
            }
            break;
        }
        ++p;
    }
    return size;
}

} // namespace panetext
