/*
 * Carries out on a TerminalScreen what the parser recognises in a stream of bytes. read and
 * readAppending note the screen and the style table, then pass this object to the parser, whose
 * calls to the handlers act through those two pointers. The current style is kept both as a value
 * and as its index in the table. That index, the erase style and the SGR cache hold good for one
 * table only, so another or a cleared table needs a reset first.
 */
#include "panetext/terminalreader.h"

#include "panetext/styletable.h"
#include "panetext/terminalscreen.h"

#include <algorithm>

namespace panetext {

namespace {

constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kVerticalTab = 0x0B;
constexpr unsigned char kFormFeed = 0x0C;
constexpr unsigned char kCarriageReturn = 0x0D;

} // namespace

// The screen is not told of the reset: it keeps the style it was last given until the next
// setStyle.
void TerminalReader::reset()
{
    m_parser.reset();
    m_style = TextStyle();
    m_styleIndex = StyleTable::kPlain;
    m_eraseBackground = TerminalColor();
    m_eraseStyle = StyleTable::kPlain;
    m_savedStyle = TextStyle();
    m_sgrCache = SgrCache();
}

void TerminalReader::read(const char *data, qsizetype size, TerminalScreen &screen, StyleTable &styles)
{
    m_screen = &screen;
    m_styles = &styles;
    m_parser.parse(data, size, *this);
}

qsizetype TerminalReader::readAppending(const char *data, qsizetype size, TerminalScreen &screen, StyleTable &styles)
{
    // In the middle of a sequence no byte is taken, and the 0 tells the caller so.
    if (m_parser.state() != DecParser::State::Ground)
        return 0;
    m_screen = &screen;
    m_styles = &styles;
    return m_parser.parse(data, size, *this, true);
}

void TerminalReader::print(const char *data, qsizetype size)
{
    m_screen->write(data, size);
}

bool TerminalReader::erasesNothing(QByteArrayView parameters) const
{
    // The bytes are compared as written, so 00 does not count as 0 here.
    return m_screen->appending() && (parameters.isEmpty() || parameters == "0");
}

void TerminalReader::execute(unsigned char control)
{
    switch (control) {
    case kBackspace: m_screen->backspace(); break;
    case kTab: m_screen->tab(); break;
    case kLineFeed:
    case kVerticalTab:
    case kFormFeed: m_screen->lineFeed(); break;
    case kCarriageReturn: m_screen->carriageReturn(); break;
    default: break; // the others do nothing on this screen
    }
}

void TerminalReader::csiDispatch(const ControlSequence &s, unsigned char final)
{
    // A marker or intermediate makes it another function with the same final byte: ESC [ > 4 ; 2 m
    // is a keyboard setting in xterm, not underline and faint.
    if (s.intermediate || s.privateMarker)
        return;
    if (final == 'm') {
        // The most frequent by far.
        selectGraphicRendition(s);
        return;
    }
    TerminalScreen &screen = *m_screen;
    // A count of zero or none means one.
    const auto count = [&](int i) { return std::max(1, s.value(i, 1)); };
    switch (final) {
    case 'K':
        // Without the raw bytes kept, an empty raw() would not prove that K came bare, so the
        // erase is done.
        if (!screen.appending() || !s.rawKept() || !s.raw().isEmpty())
            screen.eraseInLine(s.value(0, 0), eraseStyle());
        break;
    case 'J': screen.eraseInDisplay(s.value(0, 0), eraseStyle()); break;
    case 'A': screen.cursorUp(count(0)); break;
    case 'B':
    case 'e': screen.cursorDown(count(0)); break;
    case 'C':
    case 'a': screen.cursorForward(count(0)); break;
    case 'D': screen.cursorBackward(count(0)); break;
    case 'E': screen.nextLine(count(0)); break;
    case 'F': screen.previousLine(count(0)); break;
    case 'G':
    case '`': screen.setColumn(count(0) - 1); break;
    case 'd': screen.setRow(count(0) - 1); break;
    // Sequences count from 1 and the screen from 0: 5;10 becomes row 4, column 9.
    case 'H':
    case 'f': screen.setPosition(count(0) - 1, count(1) - 1); break;
    case 'X': screen.eraseCharacters(count(0), eraseStyle()); break;
    case 'P': screen.deleteCharacters(count(0)); break;
    case '@': screen.insertCharacters(count(0), eraseStyle()); break;
    // With parameters, s sets the left and right margins in terminals that have them, so only the
    // bare form saves.
    case 's':
        if (s.parameters().count == 0)
            saveCursor();
        break;
    case 'u': restoreCursor(); break;
    default: break;
    }
}

void TerminalReader::escDispatch(unsigned char intermediate, unsigned char final)
{
    // ESC # 8, a screen alignment test, would otherwise restore the cursor.
    if (intermediate)
        return;
    switch (final) {
    case '7': saveCursor(); break;
    case '8': restoreCursor(); break;
    case 'D': m_screen->lineFeed(); break;
    case 'E':
        m_screen->carriageReturn();
        m_screen->lineFeed();
        break;
    case 'M': m_screen->reverseIndex(); break;
    default: break;
    }
}

void TerminalReader::saveCursor()
{
    // The style is saved here and the rest by the screen, so both halves must be saved and
    // restored together. A second save replaces the first.
    m_savedStyle = m_style;
    m_screen->saveCursor();
}

void TerminalReader::restoreCursor()
{
    setStyle(m_savedStyle);
    m_screen->restoreCursor();
}

void TerminalReader::setStyle(const TextStyle &style)
{
    m_style = style;
    m_styleIndex = m_styles->indexOf(m_style);
    m_screen->setStyle(m_styleIndex);
}

quint32 TerminalReader::eraseStyle()
{
    // Erased cells take the background alone, without bold, underline or foreground. The table is
    // searched only when the background differs from that of the last erase.
    if (m_style.background != m_eraseBackground) {
        m_eraseBackground = m_style.background;
        TextStyle blank;
        blank.background = m_eraseBackground;
        m_eraseStyle = m_styles->indexOf(blank);
    }
    return m_eraseStyle;
}

void TerminalReader::selectGraphicRendition(const ControlSequence &s)
{
    // The cache knows a sequence by the bytes written.
    const bool cacheable = s.rawKept() && SgrCache::fits(s.raw());
    // The index before is part of the key because 1 after red and 1 after green give different
    // styles. 38;5;208 just fits in the eight bytes.
    if (const SgrCache::Result *known = cacheable ? m_sgrCache.find(m_styleIndex, s.raw()) : nullptr) {
        m_style = known->style;
        m_styleIndex = known->index;
        m_screen->setStyle(m_styleIndex);
        return;
    }
    // Taken before setStyle overwrites it; otherwise the result would be filed under itself.
    const quint32 before = m_styleIndex;
    TextStyle style = m_style;
    applySgr(style, s.parameters());
    setStyle(style);
    if (cacheable)
        m_sgrCache.insert(before, s.raw(), {m_style, m_styleIndex});
}

} // namespace panetext
