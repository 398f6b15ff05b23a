#pragma once

#include "pane/lineslice.h"
#include "panetext/keptoutputs.h"
#include "panetext/panetext.h"
#include "screen/commandoutput.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <memory>
#include <optional>

namespace panetext { class SelectionMimeData; }

namespace pane {

class ExitStatusLabel;
class PaneFindField;

// The output pane: a read-only view of the whole text of the last command,
// or of one of the kept outputs of the commands before it.
// Its text is replaced as a whole, or shown as a running command prints it.
// It keeps the text as UTF-8 and lays out only the lines on screen, so
// megabytes of output show at once. Positions are byte offsets into utf8().
// A command's output comes to it straight from the runner.
class OutputPane : public QAbstractScrollArea, public screen::CommandOutput
{
    Q_OBJECT
public:
    explicit OutputPane(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Takes a command's output, valid or invalid UTF-8 (invalid bytes show
    // as U+FFFD), and shows it as a terminal would (see PaneText); the
    // notices follow in the plain style, with the reading of the output reset.
    using screen::CommandOutput::setOutput;
    void setOutput(QByteArray utf8, const screen::OutputEnd &end, QByteArrayView notices) override;
    void clear();

    // The text as a command prints it: the pane empties, takes pieces at its
    // end and follows the last line while the user has not scrolled away from
    // it, repainted at most every 50 ms. At the end a followed view keeps the
    // last line in view, the caret at its start; one the user scrolled away
    // from stays where it is.
    void beginOutput() override;
    // utf8 must be valid UTF-8 of whole characters. It may rewrite the last
    // line; a caret or selection there stays within the text.
    void appendOutput(QByteArrayView utf8) override;
    using screen::CommandOutput::endOutput;
    void endOutput(const screen::OutputEnd &end, QByteArrayView notices) override;
    bool isAppending() const { return m_appending; }

    // A text set whole or the end of the appending tells how the command
    // ended in the exitStatus label over the bottom right corner, hidden for
    // status 0, or that it needed a terminal (see ExitStatusText); the last
    // line can be scrolled above it. The next line entered hides it.
    void clearExitStatus();

    // The outputs of the last commands, kept within budget (see KeptOutputs)
    // once this is called: each output given through CommandOutput after
    // commandStarts() is kept; a text set otherwise (a message) is not.
    void keepOutputs(qsizetype budget, qsizetype lineCost);
    // The next output is that of line, run in directory from now. The newest
    // output shows again.
    void commandStarts(const QString &line, const QString &directory);
    // Nullptr until outputs are kept.
    const panetext::KeptOutputs *keptOutputs() const { return m_kept.get(); }
    // Shows the kept output before or after the one shown, swapping the whole
    // text in; false where there is none or while a command prints.
    bool showOlderOutput();
    bool showNewerOutput();
    // Shows the live text again, where a new output lands.
    void showNewestOutput();
    bool showsNewestOutput() const { return !m_kept || m_kept->showsNewest(); }
    // Room over the text for a bar that covers the pane's top.
    void setRoomAbove(int pixels) { setViewportMargins(0, pixels, 0, 0); }

    // The text as shown, which is what is copied, saved and searched.
    QString text() const;
    QByteArray utf8() const;

    const panetext::PaneText &paneText() const { return m_text; }
    qsizetype caretPosition() const { return m_caret; }
    qsizetype anchorPosition() const { return m_anchor; }
    bool hasSelection() const { return m_caret != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_caret, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_caret, m_anchor); }
    QString selectedText() const;
    // Selects [anchor, caret) or, reversed, (caret, anchor]; equal ends just
    // place the caret. Positions are snapped to character boundaries.
    void setSelection(qsizetype anchor, qsizetype caret);
    void selectAll();
    void copy() const;

    qsizetype firstVisibleLine() const;
    int visibleLineCount() const;
    // The caret-sized box of the character at offset, in viewport coordinates.
    QRect characterRect(qsizetype offset);
    // The position nearest to a point of the viewport.
    qsizetype positionAt(const QPointF &viewportPoint);
    void ensureVisible(qsizetype offset);

    // The font's size in steps of one point from its design size (0), within
    // kSmallestZoom to kLargestZoom; Ctrl+wheel steps it too.
    static constexpr int kSmallestZoom = -4;
    static constexpr int kLargestZoom = 31;
    int zoomStep() const { return m_zoomStep; }
    void setZoomStep(int step);
    void zoomBy(int steps) { setZoomStep(m_zoomStep + steps); }

    // The find field over the top right corner (Ctrl+F); F3 and Shift+F3
    // step through the matches of its query.
    void openFind();
    PaneFindField *findField() const { return m_findField; }

    // A key that types or edits text (a printable character, Backspace,
    // Enter, paste), which the read-only pane has no use for.
    static bool isTypingKey(const QKeyEvent &event);

Q_SIGNALS:
    // A typing key pressed in the pane, for whatever edits text beside it.
    void typed(const QKeyEvent &key);
    // Another kept output shows, or the kept outputs changed.
    void shownOutputChanged();
    // A command's output has come to its end (setOutput or endOutput, not
    // setText): how the command ended.
    void commandEnded(const screen::OutputEnd &end);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setUpScrolling();
    void replaceText(QByteArray utf8, const screen::OutputEnd &end, QByteArrayView notices = {});
    void updateStyleColors();
    // Output, or the program's own lines in the plain style (plain).
    void appendText(QByteArrayView utf8, bool plain);
    void refreshAppended();
    void followTail();
    // The command's output is the text up to outputEnd; the notices follow.
    void showExitStatus(const screen::OutputEnd &end, qsizetype outputEnd);
    void tellExitStatus(const QString &text);
    void placeExitStatus();
    void setRoomBelowText(int pixels);
    void announceAppended();
    void updateScrollRanges();
    // Caret and view at the start of the text, as a text set whole shows.
    void showFromTheTop();
    void releaseText();
    // Texts at least this large together are freed off the window's thread,
    // their pages given back in pieces first.
    static constexpr qsizetype kFreedInBackgroundFrom = qsizetype(8) << 20;
    static void freeDropped(panetext::KeptOutputs::Dropped dropped);
    void setAsideLiveText();
    void keepLiveOutput(const screen::OutputEnd &end);
    void makeRoomForLiveOutput();
    void showKept(int index);
    panetext::ViewPlace currentPlace() const;
    void restorePlace(const panetext::ViewPlace &place);
    void paintLine(QPainter &painter, qsizetype line, qreal y);
    const LineSlice &visibleSlice(qsizetype line);

    void moveCaret(qsizetype position, bool keepAnchor);
    void moveCaretVertically(qsizetype lines, bool keepAnchor);
    bool handleNavigationKey(QKeyEvent *event);
    void caretMoved(qsizetype oldCaret, qsizetype oldAnchor);
    void restartBlinking();
    void offerPrimarySelection();
    void releasePrimarySelection();
    void autoScrollTowards(const QPointF &viewportPoint);
    bool handleFindKey(QKeyEvent *event);
    void addFindHighlights(QList<QTextLayout::FormatRange> &ranges, const LineSlice &slice, qsizetype line) const;

    panetext::PaneText m_text;
    LineLayouter m_layouter;
    qsizetype m_caret = 0;
    qsizetype m_anchor = 0;
    qreal m_preferredX = -1; // kept while moving up and down
    bool m_caretShown = false;
    bool m_dragging = false;
    QPointF m_dragPoint;
    QBasicTimer m_blinkTimer;
    QBasicTimer m_autoScrollTimer;
    QBasicTimer m_refreshTimer;
    QElapsedTimer m_sinceRefresh;
    bool m_appending = false;
    // The view shows the last line and keeps it in view as the text grows.
    bool m_followsTail = false;
    int m_roomBelowText = 0;
    qsizetype m_announced = 0; // bytes the screen reader has been told of
    // While a screen reader listens: what it was told of the last line, from
    // m_toldLineStart, until a rewrite of that line is announced.
    qsizetype m_toldLineStart = -1;
    QString m_toldLine;
    qsizetype m_lowestChange = 0; // since the last announcement
    QPointer<panetext::SelectionMimeData> m_offeredSelection;
    PaneFindField *m_findField = nullptr;
    ExitStatusLabel *m_exitStatus = nullptr;
    int m_zoomStep = 0;
    int m_zoomWheelAngle = 0; // of a wheel that turns in finer steps than one notch
    std::unique_ptr<panetext::KeptOutputs> m_kept;
    std::optional<panetext::OutputRecord> m_starting; // of the output to come
    QString m_liveStatus; // what the label told of the live text, while an older one shows
};

} // namespace pane
