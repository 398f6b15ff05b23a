// The pane while a command prints into it.
#include "pane/outputpane.h"

#include "panetext/textstring.h"

#include <QAccessible>
#include <QScrollBar>

namespace pane {

namespace {

// Feeds a running command's output into the pane. Each piece enters the text at once, while scroll
// ranges, repainting and screen reader events wait for a refresh at most once per interval, which
// m_refreshTimer makes up when a piece comes too early. Between refreshes, m_announced,
// m_lowestChange and m_toldLineStart gather what a screen reader still has to hear. endOutput
// stops the timer and does the last round itself.
constexpr qint64 kRefreshMilliseconds = 50;

} // namespace

void OutputPane::beginOutput()
{
    replaceText({}, {});
    m_appending = true;
    m_followsTail = true;
    m_announced = 0;
    m_lowestChange = 0;
    m_toldLineStart = -1;
    m_sinceRefresh.invalidate();
}

void OutputPane::appendOutput(QByteArrayView utf8)
{
    appendText(utf8, false);
}

void OutputPane::appendText(QByteArrayView utf8, bool plain)
{
    if (utf8.isEmpty())
        return;
    // Only the lines of the terminal's screen can change: the last line may
    // go on in the new bytes, and any of them be rewritten by them.
    const qsizetype lastLine = m_text.lineCount() - 1;
    const qsizetype screenTop = std::max<qsizetype>(0, lastLine - (panetext::TerminalScreen::kRows - 1));
    m_layouter.forget(lastLine);
    // The removal event needs the old wording, so it is copied before the append can rewrite it.
    // Later pieces leave the copy alone until announceAppended resets m_toldLineStart.
    if (QAccessible::isActive() && m_toldLineStart < 0 && m_announced > m_text.lineStart(screenTop)) {
        m_toldLineStart = m_text.lineStart(screenTop);
        m_toldLine = m_text.textBetween(m_toldLineStart, m_announced);
    }
    const qsizetype changed = plain ? m_text.appendPlain(utf8) : m_text.append(utf8);
    if (changed < m_text.lineStart(m_text.lineCount() - 1))
        m_layouter.forgetFrom(m_text.lineAt(changed));
    m_lowestChange = std::min(m_lowestChange, changed);
    if (std::max(m_caret, m_anchor) > changed) {
        m_caret = m_text.snap(m_caret);
        m_anchor = m_text.snap(m_anchor);
    }
    if (m_refreshTimer.isActive())
        return;
    // The first piece after beginOutput finds the clock invalid and refreshes at once. A piece 20
    // ms after a refresh starts the timer for the remaining 30 ms, and those arriving meanwhile
    // return above.
    const qint64 since = m_sinceRefresh.isValid() ? m_sinceRefresh.elapsed() : kRefreshMilliseconds;
    if (since >= kRefreshMilliseconds)
        refreshAppended();
    else
        m_refreshTimer.start(int(kRefreshMilliseconds - since), this);
}

void OutputPane::refreshAppended()
{
    m_refreshTimer.stop();
    m_sinceRefresh.start();
    updateScrollRanges();
    followTail();
    viewport()->update();
    announceAppended();
    makeRoomForLiveOutput();
}

void OutputPane::announceAppended()
{
    // What changed of the screen's lines is taken back first, then told anew.
    if (m_lowestChange < m_announced && m_toldLineStart >= 0 && m_lowestChange >= m_toldLineStart
        && QAccessible::isActive()) {
        // m_toldLine counts in UTF-16 units, the offsets in bytes. With a change at byte 2 of
        // "é50%", units is 1 and "50%" is taken back.
        const qsizetype units =
            panetext::textString(m_text.bytes().constData() + m_toldLineStart, m_lowestChange - m_toldLineStart)
                .size();
        QAccessibleTextRemoveEvent remove(this, int(m_text.utf16At(m_lowestChange)), m_toldLine.mid(units));
        QAccessible::updateAccessibility(&remove);
        m_announced = m_lowestChange;
    }
    m_announced = std::min(m_announced, m_text.size());
    if (m_announced < m_text.size() && QAccessible::isActive()) {
        QAccessibleTextInsertEvent insert(this, int(m_text.utf16At(m_announced)),
                                          m_text.textBetween(m_announced, m_text.size()));
        QAccessible::updateAccessibility(&insert);
    }
    m_announced = m_text.size();
    m_lowestChange = m_announced;
    m_toldLineStart = -1;
    m_toldLine.clear();
}

void OutputPane::endOutput(const screen::OutputEnd &end, QByteArrayView notices)
{
    // Taken before the notices go in, so that the exit status is judged by the command's own
    // output.
    const qsizetype outputEnd = m_text.size();
    appendText(notices, true);
    m_appending = false;
    m_refreshTimer.stop();
    announceAppended();
    showExitStatus(end, outputEnd);
    updateScrollRanges();
    if (m_followsTail && !hasSelection()) {
        m_caret = m_anchor = m_text.lineStart(m_text.lineCount() - 1);
        m_preferredX = -1;
    }
    followTail();
    viewport()->update();
    keepLiveOutput(end);
    Q_EMIT commandEnded(end);
}

void OutputPane::followTail()
{
    if (m_followsTail)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace pane
