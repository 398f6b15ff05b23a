/*
 * Runs a search in slices on the event loop. start() builds the run and takes the first slice at
 * once; a zero timer takes the rest until step() finds the run done. The optional run doubles as
 * the searching state, and searchingChanged goes out when that state has flipped between calls.
 */
#include "pane/panefinder.h"

#include <QTimerEvent>

namespace pane {

namespace {

// A slice takes a few milliseconds at memory speed.
constexpr qsizetype kSliceBytes = 4 * 1024 * 1024;

} // namespace

void PaneFinder::start(const QByteArray &text, const panetext::PaneFind &find, qsizetype origin,
                       panetext::PaneFindRun::Direction direction)
{
    const bool wasSearching = isSearching();
    m_timer.stop();
    m_run.emplace(find, text, origin, direction, panetext::PaneFindWrap::Around);
    step();
    if (isSearching()) {
        m_timer.start(0, this);
        if (!wasSearching)
            Q_EMIT searchingChanged(true);
    } else if (wasSearching) {
        Q_EMIT searchingChanged(false);
    }
}

void PaneFinder::cancel()
{
    m_timer.stop();
    if (m_run) {
        m_run.reset();
        Q_EMIT searchingChanged(false);
    }
}

void PaneFinder::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId())
        return QObject::timerEvent(event);
    step();
    if (!isSearching()) {
        m_timer.stop();
        Q_EMIT searchingChanged(false);
    }
}

void PaneFinder::step()
{
    // A slice may end a leg early (at the end of the text, before wrapping).
    const qsizetype until = m_run->searchedBytes() + kSliceBytes;
    // The loop asks for what is left of the slice: a leg that ends after 1 MiB leaves 3 MiB for
    // the next call.
    while (!m_run->advance(until - m_run->searchedBytes())) {
        if (m_run->searchedBytes() >= until)
            return;
    }
    const panetext::PaneMatch match = m_run->match();
    // Emptied before the signal, so a slot on finished already sees isSearching() as false.
    m_run.reset();
    Q_EMIT finished(match);
}

} // namespace pane
