// The outputs of the last commands kept beside the pane, and stepping
// through them by swapping whole texts in and out of the view.
#include "pane/outputpane.h"

#include "pane/exitstatuslabel.h"
#include "pane/panefindfield.h"
#include "platform/background.h"

#include <QAccessible>
#include <QDateTime>
#include <QElapsedTimer>
#include <QScrollBar>

namespace pane {

// Takes the list by value, so it owns what was dropped. A null entry counts as zero bytes. Below
// kFreedInBackgroundFrom the parameter frees the texts on return; from there on they move into a
// background task instead.
void OutputPane::freeDropped(panetext::KeptOutputs::Dropped dropped)
{
    qsizetype bytes = 0;
    for (const auto &text : dropped)
        bytes += text ? text->size() : 0;
    if (bytes < kFreedInBackgroundFrom)
        return;
    // Behind a shared pointer the closure stays copyable without copying the list.
    auto held = std::make_shared<panetext::KeptOutputs::Dropped>(std::move(dropped));
    platform::FreeInBackground([held = std::move(held)]() mutable {
        // Each text's bytes are handed to ReturnPages while the list still holds them, so this
        // loop has to come before the reset.
        for (const auto &text : *held) {
            if (text)
                platform::ReturnPages(text->bytes().constData(), text->bytes().size());
        }
        held.reset();
    });
}

void OutputPane::keepOutputs(qsizetype budget, qsizetype lineCost)
{
    m_kept = std::make_unique<panetext::KeptOutputs>(budget, lineCost);
}

void OutputPane::commandStarts(const QString &line, const QString &directory)
{
    if (!m_kept)
        return;
    showNewestOutput();
    // The zero duration and empty end are placeholders that keepLiveOutput() fills in when the
    // command ends.
    m_starting = panetext::OutputRecord{line, directory, QDateTime::currentDateTime(), 0, {}};
}

void OutputPane::setAsideLiveText()
{
    if (!m_kept)
        return;
    showNewestOutput();
    const int shown = m_kept->shown();
    // After showNewestOutput() the view holds either the live text, with shown equal to count, or
    // the newest kept one. With three kept outputs, shown 2 means the view has borrowed slot 2's
    // text, which must go back before new output replaces it; shown 3 means there is nothing to
    // return.
    if (shown < m_kept->count()) {
        // The newest kept output goes back to its slot, where it stays.
        m_kept->place(shown) = currentPlace();
        m_text.swapFinished(m_kept->slot(shown));
    }
    m_kept->liveReplaced();
}

void OutputPane::keepLiveOutput(const screen::OutputEnd &end)
{
    if (!m_kept || !m_starting)
        return;
    // Taking the record empties m_starting, so a second end without a new start is ignored at the
    // check above.
    panetext::OutputRecord record = *std::exchange(m_starting, std::nullopt);
    record.milliseconds = record.started.msecsTo(QDateTime::currentDateTime());
    record.end = end;
    freeDropped(m_kept->keepLive(std::move(record), m_kept->costOf(m_text)));
    Q_EMIT shownOutputChanged();
}

// What is kept makes room for a command's output as it grows.
void OutputPane::makeRoomForLiveOutput()
{
    if (m_kept && m_kept->count() > 0 && m_kept->showsNewest() && m_kept->shown() == m_kept->count()) {
        const int before = m_kept->count();
        freeDropped(m_kept->makeRoom(m_kept->costOf(m_text)));
        // makeRoom() may drop nothing, so the signal goes out only when the count changed.
        if (m_kept->count() != before)
            Q_EMIT shownOutputChanged();
    }
}

bool OutputPane::showOlderOutput()
{
    // No swap happens while output is being appended, as it would exchange the text in the middle
    // of that change. A negative index means there is no older output.
    if (!m_kept || m_appending || m_kept->older() < 0)
        return false;
    showKept(m_kept->older());
    return true;
}

bool OutputPane::showNewerOutput()
{
    if (!m_kept || m_appending || m_kept->newer() < 0)
        return false;
    showKept(m_kept->newer());
    return true;
}

void OutputPane::showNewestOutput()
{
    if (m_kept && !m_kept->showsNewest())
        showKept(m_kept->newest());
}

// Callers check m_kept first. The place and the live exit status are saved before the swaps, while
// the view and the label still describe the text that is leaving.
void OutputPane::showKept(int index)
{
    const bool tellScreenReader = QAccessible::isActive();
    const QString oldText = tellScreenReader ? m_text.text() : QString();
    releasePrimarySelection();
    if (m_findField)
        m_findField->textReplaced();
    const int shown = m_kept->shown();
    if (m_kept->showsNewest())
        m_liveStatus = m_exitStatus->isHidden() ? QString() : m_exitStatus->text();
    m_kept->place(shown) = currentPlace();
    // Going from 3 to 1, the first swap puts the view's text back into slot 3 and the second
    // brings slot 1's text into the view. Swapping with slot 1 directly would leave text 3 in the
    // wrong slot.
    m_text.swapFinished(m_kept->slot(shown));
    m_text.swapFinished(m_kept->slot(index));
    m_kept->setShown(index);
    m_layouter.clear();
    restorePlace(m_kept->place(index));
    // The bar over an older output tells how it ended; the label tells of the live one.
    tellExitStatus(m_kept->showsNewest() ? m_liveStatus : QString());
    if (tellScreenReader) {
        QAccessibleTextUpdateEvent update(this, 0, oldText, m_text.text());
        QAccessible::updateAccessibility(&update);
    }
    Q_EMIT shownOutputChanged();
}

panetext::ViewPlace OutputPane::currentPlace() const
{
    return {m_caret, m_anchor, verticalScrollBar()->value(), horizontalScrollBar()->value()};
}

void OutputPane::restorePlace(const panetext::ViewPlace &place)
{
    m_caret = m_text.snap(place.caret);
    m_anchor = m_text.snap(place.anchor);
    m_preferredX = -1;
    // The ranges have to fit the new text before the values are set, because a scroll bar clamps a
    // value to its current range.
    updateScrollRanges();
    verticalScrollBar()->setValue(place.top);
    horizontalScrollBar()->setValue(place.left);
    // A text that fits the view has value and maximum both 0, so the test on top keeps it from
    // counting as scrolled to its end. A saved top of 40 with a maximum of 40 does follow the
    // tail.
    m_followsTail = verticalScrollBar()->value() >= verticalScrollBar()->maximum() && place.top > 0;
    viewport()->update();
}

} // namespace pane
