/*
 * Presents an OutputPane to assistive technology through Qt's accessible text interface. A factory
 * registered with QAccessible makes an OutputPaneAccessible for a pane; it keeps no text or caret
 * of its own and asks the pane afresh on each call. Qt speaks in UTF-16 offsets while the pane
 * counts UTF-8 bytes, so offsets pass through toBytes on the way in and toUtf16 on the way out.
 * The lookups at, before and after an offset share unitAt, which finds a unit in bytes, and
 * textOfUnit, which turns it into a string with UTF-16 ends.
 */
#include "pane/outputpaneaccessible.h"

#include "pane/outputpane.h"

#include <limits>

namespace pane {

namespace {

QAccessibleInterface *createOutputPaneAccessible(const QString &className, QObject *object)
{
    // Qt asks with the object's class name and then those of its base classes, so a subclass is
    // served when its turn as OutputPane comes. Null leaves the object to other factories.
    if (className == QLatin1String(OutputPane::staticMetaObject.className()) && object && object->isWidgetType())
        return new OutputPaneAccessible(static_cast<OutputPane *>(object));
    return nullptr;
}

} // namespace

void installOutputPaneAccessibility()
{
    // The initialiser of a local static runs on the first call only, so the factory is not
    // installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(&createOutputPaneAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

// The role is that of an edit box; state() adds that it is read-only.
OutputPaneAccessible::OutputPaneAccessible(OutputPane *pane) : QAccessibleWidget(pane, QAccessible::EditableText)
{
}

OutputPane *OutputPaneAccessible::pane() const
{
    return static_cast<OutputPane *>(widget());
}

void *OutputPaneAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast moves the pointer to the second base class; passing plain this through void * would
    // give the caller the wrong address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State OutputPaneAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    state.focusable = true;
    return state;
}

// The result is not snapped here; callers that need a character boundary snap it themselves or
// hand it to setSelection, which does.
qsizetype OutputPaneAccessible::toBytes(int utf16Offset) const
{
    return pane()->paneText().offsetAtUtf16(utf16Offset);
}

int OutputPaneAccessible::toUtf16(qsizetype byteOffset) const
{
    const qsizetype units = pane()->paneText().utf16At(byteOffset);
    // The interface counts in int: a longer text is reported as ending at the largest int instead
    // of wrapping to a negative offset.
    return int(std::min<qsizetype>(units, std::numeric_limits<int>::max()));
}

void OutputPaneAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // An unknown index or an empty selection leaves both ends at 0.
    if (selectionIndex != 0 || !pane()->hasSelection())
        return;
    *startOffset = toUtf16(pane()->selectionStart());
    *endOffset = toUtf16(pane()->selectionEnd());
}

int OutputPaneAccessible::selectionCount() const
{
    return pane()->hasSelection() ? 1 : 0;
}

void OutputPaneAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void OutputPaneAccessible::removeSelection(int selectionIndex)
{
    // Only the selection goes: the anchor joins the caret, which stays where it is.
    if (selectionIndex == 0)
        pane()->setSelection(pane()->caretPosition(), pane()->caretPosition());
}

void OutputPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    // The start becomes the anchor and the end the caret, so a start past the end selects
    // backwards.
    if (selectionIndex == 0)
        pane()->setSelection(toBytes(startOffset), toBytes(endOffset));
}

int OutputPaneAccessible::cursorPosition() const
{
    return toUtf16(pane()->caretPosition());
}

void OutputPaneAccessible::setCursorPosition(int position)
{
    const qsizetype offset = toBytes(position);
    pane()->setSelection(offset, offset);
}

QString OutputPaneAccessible::text(int startOffset, int endOffset) const
{
    return pane()->paneText().textBetween(toBytes(startOffset), toBytes(endOffset));
}

int OutputPaneAccessible::characterCount() const
{
    return toUtf16(pane()->paneText().size());
}

std::pair<qsizetype, qsizetype> OutputPaneAccessible::unitAt(qsizetype offset,
                                                             QAccessible::TextBoundaryType boundaryType) const
{
    const panetext::PaneText &text = pane()->paneText();
    const qsizetype line = text.lineAt(offset);
    const qsizetype lineEnd = text.lineEnd(line);
    const qsizetype nextLine = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
    switch (boundaryType) {
    case QAccessible::CharBoundary:
        // At a line's end the character is its break, LF or CR LF.
        return {offset, offset < lineEnd ? text.nextPosition(offset) : nextLine};
    case QAccessible::WordBoundary:
        // The break is a unit of its own, so stepping by words stops at line ends.
        if (offset >= lineEnd)
            return {lineEnd, nextLine};
        return text.wordAt(offset);
    // Output has no marked sentences or paragraphs; a line stands for both.
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
        return {text.lineStart(line), nextLine};
    case QAccessible::NoBoundary:
        break;
    }
    return {0, text.size()};
}

QString OutputPaneAccessible::textOfUnit(std::pair<qsizetype, qsizetype> unit, int *startOffset,
                                         int *endOffset) const
{
    *startOffset = toUtf16(unit.first);
    *endOffset = toUtf16(unit.second);
    return pane()->paneText().textBetween(unit.first, unit.second);
}

QString OutputPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                           int *endOffset) const
{
    const panetext::PaneText &text = pane()->paneText();
    // The offset after the last character is allowed for words and lines, as the caret can stand
    // there, but no character begins at it.
    if (offset < 0 || offset > characterCount() || (offset == characterCount() && boundaryType == QAccessible::CharBoundary)) {
        *startOffset = *endOffset = -1;
        return {};
    }
    return textOfUnit(unitAt(text.snap(toBytes(offset)), boundaryType), startOffset, endOffset);
}

QString OutputPaneAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    const panetext::PaneText &text = pane()->paneText();
    const auto current = unitAt(text.snap(toBytes(offset)), boundaryType);
    if (current.first == 0) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // One byte back may land inside a multi-byte character, hence the snap. By lines in "ab\ncd",
    // offset 4 is in {3, 5}; byte 2 then leads to {0, 3}, "ab\n".
    return textOfUnit(unitAt(text.snap(current.first - 1), boundaryType), startOffset, endOffset);
}

QString OutputPaneAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    const panetext::PaneText &text = pane()->paneText();
    const auto current = unitAt(text.snap(toBytes(offset)), boundaryType);
    if (current.second >= text.size()) {
        *startOffset = *endOffset = -1;
        return {};
    }
    // The end of this unit is already the start of the next, so it needs no snapping.
    return textOfUnit(unitAt(current.second, boundaryType), startOffset, endOffset);
}

QRect OutputPaneAccessible::characterRect(int offset) const
{
    const QRect local = pane()->characterRect(pane()->paneText().snap(toBytes(offset)));
    return QRect(pane()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int OutputPaneAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = pane()->viewport()->mapFromGlobal(point);
    // positionAt answers with the nearest position for a point anywhere, so points outside the
    // viewport are turned away first.
    if (!pane()->viewport()->rect().contains(local))
        return -1;
    return toUtf16(pane()->positionAt(local));
}

void OutputPaneAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end comes first so that the start, asked for last, is the one in view when both do not
    // fit.
    pane()->ensureVisible(pane()->paneText().snap(toBytes(endIndex)));
    pane()->ensureVisible(pane()->paneText().snap(toBytes(startIndex)));
}

QString OutputPaneAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One font and colour throughout: a single run without attributes.
    Q_UNUSED(offset);
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace pane
