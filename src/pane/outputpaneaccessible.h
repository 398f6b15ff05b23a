#pragma once

#include <QAccessibleWidget>

namespace pane {

class OutputPane;

// Registers the accessibility interface of OutputPane; idempotent.
void installOutputPaneAccessibility();

// What a screen reader sees of the output pane: read-only multi-line text.
// Every lookup starts from the pane's line and UTF-16 tables, so reading at
// the caret never walks the whole text.
class OutputPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit OutputPaneAccessible(OutputPane *pane);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                             int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                            int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    OutputPane *pane() const;
    // The unit of text of the given kind around byte offset, in bytes.
    std::pair<qsizetype, qsizetype> unitAt(qsizetype offset, QAccessible::TextBoundaryType boundaryType) const;
    QString textOfUnit(std::pair<qsizetype, qsizetype> unit, int *startOffset, int *endOffset) const;
    qsizetype toBytes(int utf16Offset) const;
    int toUtf16(qsizetype byteOffset) const;
};

} // namespace pane
