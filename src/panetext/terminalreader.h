#pragma once

#include "panetext/decparser.h"
#include "panetext/sgrcache.h"
#include "panetext/textstyle.h"

#include <QtGlobal>

namespace panetext {

class StyleTable;
class TerminalScreen;

// Reads output as a terminal does: the DEC parser splits it into
// characters, controls and sequences, and this performer gives them their
// effect on the screen (see TerminalScreen) and the SGR state. It acts on
// the C0 controls BS, HT, LF, VT, FF and CR, on SGR, on the moves and
// erases within the line and within the screen, on saving and restoring
// the cursor, and on ESC 7, ESC 8, ESC D, ESC E and ESC M; every other
// sequence or control string is read to its end and dropped. A sequence
// may be cut anywhere between two pieces.
class TerminalReader
{
public:
    void reset();
    // Reads all of [data, data + size) onto the screen.
    void read(const char *data, qsizetype size, TerminalScreen &screen, StyleTable &styles);
    // Reads while the output only appends characters, line breaks and
    // colours; returns where it stopped (before the first other control).
    qsizetype readAppending(const char *data, qsizetype size, TerminalScreen &screen, StyleTable &styles);

    // The parser's calls.
    void print(const char *data, qsizetype size);
    void execute(unsigned char control);
    void csiDispatch(const ControlSequence &sequence, unsigned char final);
    void escDispatch(unsigned char intermediate, unsigned char final);
    void oscEnd() {}
    // Whether erase in line of these parameters would change nothing now:
    // erasing to the end with the cursor at the text's end.
    bool erasesNothing(QByteArrayView parameters) const;

private:
    void selectGraphicRendition(const ControlSequence &sequence);
    void setStyle(const TextStyle &style);
    // The style erased cells take: the background alone.
    quint32 eraseStyle();
    void saveCursor();
    void restoreCursor();

    DecParser m_parser;
    TerminalScreen *m_screen = nullptr;
    StyleTable *m_styles = nullptr;
    TextStyle m_style;
    quint32 m_styleIndex = 0; // of m_style
    TerminalColor m_eraseBackground;
    quint32 m_eraseStyle = 0; // of m_eraseBackground
    TextStyle m_savedStyle;
    SgrCache m_sgrCache;
};

} // namespace panetext
