// The pane while a command prints into it.
#include "pane/outputpane.h"

#include <QAccessible>
#include <QScrollBar>

namespace pane {

namespace {

constexpr qint64 kRefreshMilliseconds = 50;

} // namespace

void OutputPane::beginOutput()
{
    setOutput({}, {});
    m_appending = true;
    m_announced = 0;
    m_sinceRefresh.invalidate();
}

void OutputPane::appendOutput(QByteArrayView utf8)
{
    if (utf8.isEmpty())
        return;
    // Only the last line can change: it may go on in the new bytes.
    m_layouter.forget(m_text.lineCount() - 1);
    m_text.append(utf8);
    if (m_refreshTimer.isActive())
        return;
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
    // Follow the last line.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    viewport()->update();
    announceAppended();
}

void OutputPane::announceAppended()
{
    if (m_announced < m_text.size() && QAccessible::isActive()) {
        QAccessibleTextInsertEvent insert(this, int(m_text.utf16At(m_announced)),
                                          m_text.textBetween(m_announced, m_text.size()));
        QAccessible::updateAccessibility(&insert);
    }
    m_announced = m_text.size();
}

void OutputPane::endOutput(const screen::OutputEnd &)
{
    m_appending = false;
    m_refreshTimer.stop();
    announceAppended();
    // As a text set whole is shown: from the top, caret first.
    showFromTheTop();
}

} // namespace pane
