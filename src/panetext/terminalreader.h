#pragma once

#include "panetext/sgr.h"
#include "panetext/sgrcache.h"
#include "panetext/textstyle.h"

#include <QtGlobal>

namespace panetext {

class CurrentLine;
class StyleRuns;
class StyleTable;

// Reads output as a terminal does and hands the current line what it
// shows: characters and line breaks, CR, BS, the styles of SGR and erase in
// line. Every other escape sequence, control sequence or control string
// (OSC, DCS, SOS, PM, APC) is read to its end and dropped. A sequence may be
// cut anywhere between two pieces: what was read of it is kept until the
// next piece. A malformed sequence ends at the first byte that cannot belong
// to it (a control, a non-ASCII character), which then counts as output; a
// control string that never ends stops at the next line break, so the text
// after it still shows.
class TerminalReader
{
public:
    struct Shown
    {
        qsizetype read = 0; // where reading stopped
        qsizetype shown = 0; // the bytes written to out
    };

    void reset();
    void read(const char *data, qsizetype size, CurrentLine &line, StyleTable &styles);
    // Reads output as far as its only sequences are SGR and it only adds to
    // the current line at the text's end, which is at outOffset: the shown
    // bytes go to out, the style runs are appended. out may be data itself
    // (the shown bytes never outrun what was read) or room in another
    // buffer. Stops at the first BS, CR that no LF follows or other
    // sequence, and at once inside a sequence; read() goes on from there.
    Shown readColoursOnly(const char *data, qsizetype size, char *out, qsizetype outOffset, StyleRuns &runs,
                          StyleTable &styles);
    quint32 styleIndex() const { return m_styleIndex; }

private:
    enum class State : quint8 { Ground, Escape, EscapeIntermediate, Control, String, StringEscape };

    void startControl();
    void resetParameters();
    void parameterByte(unsigned char byte);
    // After an ESC: a whole SGR or erase in line sequence read at once, with
    // the position after it; else the position to go on from byte by byte.
    const char *readWholeControl(const char *p, const char *end, CurrentLine &line, StyleTable &styles);
    // Takes one byte of a control sequence; false when it ends the
    // sequence without being part of it.
    bool controlByte(unsigned char byte, CurrentLine &line, StyleTable &styles);
    void dispatch(unsigned char final, CurrentLine &line, StyleTable &styles);
    // The style after an SGR sequence of these parameters (digits, ';', ':').
    void selectGraphicRendition(QByteArrayView parameters, StyleTable &styles);

    State m_state = State::Ground;
    ControlParameters m_parameters;
    int m_parameterIndex = -1; // may pass the last one kept
    bool m_private = false;
    bool m_intermediate = false;
    bool m_malformed = false;
    TextStyle m_style;
    quint32 m_styleIndex = 0; // of m_style
    SgrCache m_sgrCache;
};

} // namespace panetext
