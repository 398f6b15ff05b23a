/*
 * Declares one Qt Test class whose slots cover a text model first and then the widget that shows
 * it. Qt Test runs the private slots in the order of their declaration. A slot ending in _data is
 * no test of its own: it supplies the rows for the slot of the same name without that ending.
 */
#pragma once

#include <QObject>

class TestOutputPane : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The text model (tst_panetext.cpp).
    void lineTable_data();
    void lineTable();
    void lineTableMatchesReference();
    void utf16OffsetsMatchQString();
    void columnsOfLongLine();
    void controlCharactersShowAsPlaceholders();
    void selectionMimeDataIsLazyAndExact();

    // The widget (tst_outputpane.cpp).
    void text2IsThePane();
    void selectAllCopiesExactText_data();
    void selectAllCopiesExactText();
    void ctrlInsertCopiesSelection();
    void mouseDragSelectsAcrossLines();
    void dragPastTheBottomScrollsAndSelects();
    void shiftClickExtendsSelection();
    void doubleClickSelectsWord();
    void caretAndSelectionSurviveScrolling();
    void ctrlEndShowsLastLine();
    void endShowsEndOfLongLine();
    void keyboardAtEdges_data();
    void keyboardAtEdges();
    void nothingEdits();
    void emptyText();
    void tenMegabyteLineDisplays();
    void fifteenMillionLinesDisplay();
    void accessibleTextEqualsPaneText_data();
    void accessibleTextEqualsPaneText();
    void accessibleFollowsCaretAndLines();
};
