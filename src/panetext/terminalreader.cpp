#include "panetext/terminalreader.h"

#include "panetext/controlscan.h"
#include "panetext/currentline.h"
#include "panetext/styletable.h"

#include <algorithm>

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
}

void TerminalReader::startControl()
{
    m_state = State::Control;
    m_parameters = ControlParameters();
    m_parameterIndex = -1;
    m_private = m_intermediate = m_malformed = false;
}

void TerminalReader::read(const char *data, qsizetype size, CurrentLine &line, StyleTable &styles)
{
    const char *p = data;
    const char *const end = data + size;
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        switch (m_state) {
        case State::Ground: {
            const qsizetype plain = firstControl(p, end - p);
            if (plain > 0)
                line.write(p, plain);
            p += plain;
            if (p == end)
                return;
            const auto control = static_cast<unsigned char>(*p++);
            if (control == kEscape)
                m_state = State::Escape;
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
                m_state = State::String;
            } else if (byte == kEscape || byte == kDelete) {
            } else if (byte == kCancel || byte == kSubstitute) {
                m_state = State::Ground;
            } else if (breaksSequence(byte)) {
                m_state = State::Ground;
                continue;
            } else if (byte < 0x30) {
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
            continue;
        }
        ++p;
    }
}

bool TerminalReader::controlByte(unsigned char byte, CurrentLine &line, StyleTable &styles)
{
    ControlParameters &p = m_parameters;
    const auto nextParameter = [&](bool sub) {
        if (m_parameterIndex < 0)
            m_parameterIndex = 0;
        ++m_parameterIndex;
        if (m_parameterIndex < ControlParameters::kMax) {
            p.values[size_t(m_parameterIndex)] = -1;
            p.subParameter[size_t(m_parameterIndex)] = sub;
            p.count = m_parameterIndex + 1;
        }
    };
    if (byte >= '0' && byte <= ';') {
        if (m_intermediate)
            m_malformed = true;
        if (m_parameterIndex < 0) {
            m_parameterIndex = 0;
            p.values[0] = -1;
            p.count = 1;
        }
        if (byte == ';' || byte == ':') {
            nextParameter(byte == ':');
        } else if (m_parameterIndex < ControlParameters::kMax) {
            int &value = p.values[size_t(m_parameterIndex)];
            value = std::min(ControlParameters::kMaxValue, std::max(value, 0) * 10 + (byte - '0'));
        }
        return true;
    }
    if (byte >= '<' && byte <= '?') {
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
    return !breaksSequence(byte) || byte == kCancel || byte == kSubstitute;
}

void TerminalReader::dispatch(unsigned char final, CurrentLine &line, StyleTable &styles)
{
    if (m_private || m_intermediate || m_malformed)
        return;
    if (final == 'm') {
        applySgr(m_style, m_parameters);
        line.setStyle(styles.indexOf(m_style));
    } else if (final == 'K') {
        line.eraseInLine(m_parameters.value(0, 0));
    }
}

} // namespace panetext
