// The keys of the command box beyond Enter: history and its search, Tab
// completion, Ctrl+W, Ctrl+Enter, find and the edit menu from the keyboard.
#include "windows/form1.h"

#include "console/commandconsole.h"
#include "console/completion.h"
#include "console/wordrubout.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "platform/error.h"
#include "platform/terminal.h"
#include "runner/commandtext.h"
#include "windows/completionpopup.h"
#include "windows/historysearchbar.h"

#include <QLabel>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace windows {

// Returns true for a key it has acted on and false for one it leaves alone; a Tab that finds
// nothing to complete counts as left alone.
bool Form1::commandBoxKey(const QKeyEvent &key)
{
    // The keypad flag is dropped so that Ctrl+Enter on the numeric keypad still equals
    // ControlModifier exactly in the tests below.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    // With an empty pane and no command running there is nothing to search, so the key falls
    // through to the later tests.
    if (key.matches(QKeySequence::Find) && (Text2->paneText().size() > 0 || m_commandRun.isRunning())) {
        Text2->openFind();
        return true;
    }
    if (key.key() == Qt::Key_Tab && modifiers == Qt::NoModifier)
        return completeWordBeforeCaret();
    if (modifiers == Qt::ControlModifier) {
        switch (key.key()) {
        case Qt::Key_W:
            rubOutWordBeforeCaret();
            return true;
        case Qt::Key_R:
            searchHistory();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            runInTerminal();
            return true;
        default:
            break;
        }
    }
    const bool menuKey = (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)
        || (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier);
    if (menuKey) {
        openContextMenuOf(Combo1->lineEdit(), Combo1->lineEdit()->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    // Up or Down on the empty box picks the newest line, erased or never filled.
    if ((key.key() == Qt::Key_Up || key.key() == Qt::Key_Down) && Combo1->count() > 0
        && Combo1->currentText().isEmpty()) {
        Combo1->setCurrentIndex(0);
        return true;
    }
    if (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown) {
        Combo1->showPopup();
        return true;
    }
    return false;
}

bool Form1::completeWordBeforeCaret()
{
    const QString line = Combo1->currentText();
    if (line.isEmpty())
        return false;
    QLineEdit *edit = Combo1->lineEdit();
    console::Completion completion;
    try {
        completion = console::Complete({line, edit->cursorPosition()}, platform::CurrentDirectory(), m_commands);
    } catch (const platform::Error &) {
        return false; // the current directory is gone: nothing to complete
    }
    // Setting the text moves the caret to its end, so the caret is placed afterwards. The edit
    // pointer is captured by value because the popup's callback keeps a copy of this lambda.
    const auto apply = [edit](const console::EditedLine &completed) {
        edit->setText(completed.text);
        edit->setCursorPosition(int(completed.caret));
    };
    switch (completion.outcome) {
    case console::Completion::Outcome::NothingToComplete:
        return false;
    case console::Completion::Outcome::Completed:
        apply(completion.line);
        return true;
    case console::Completion::Outcome::Choices:
        // With several candidates the box first takes the line Complete returned; picking a
        // candidate then replaces the whole line with the one built for that index.
        apply(completion.line);
        if (!m_completionPopup)
            m_completionPopup = new CompletionPopup(Combo1);
        m_completionPopup->offer(completion.candidates,
                                 [completion, apply](qsizetype index) { apply(completion.lineWithCandidate(index)); });
        return true;
    }
    return false;
}

void Form1::rubOutWordBeforeCaret()
{
    QLineEdit *edit = Combo1->lineEdit();
    const int caret = edit->cursorPosition();
    const int from = int(console::WordRubOutStart(edit->text(), caret));
    // Without this return the empty selection would make del() erase the character after the
    // caret.
    if (from == caret)
        return;
    // As a selection deleted, so Ctrl+Z brings it back.
    edit->setSelection(caret, from - caret);
    // With the caret at 8 and a start of 5 the selection has length -3: it runs backwards over
    // characters 5 to 7, and those are deleted.
    edit->del();
}

void Form1::searchHistory()
{
    // The long history is searched, not the combo box's own items, and the bar is laid over the
    // place of Label1.
    m_historySearch->start(m_longHistory.lines(), Label1->geometry());
}

QString Form1::NoTerminalMessage()
{
    return QCoreApplication::translate("windows", "端末が見つかりません ($TERMINAL、x-terminal-emulator、xterm のいずれもありません)");
}

// A missing terminal leaves the typed line in the box and out of both histories. An overlong line
// goes through AddToHistory and is cleared from the box, but is not recorded in the long history.
void Form1::runInTerminal()
{
    const QString line = commandText();
    if (line.trimmed().isEmpty())
        return;
    if (!runner::FitsOneArgument(line)) {
        console::AddToHistory(*this);
        setOutputText(console::TooLongLineMessage(line));
        setCommandText(QString());
        return;
    }
    const QString terminal = platform::FindTerminal();
    if (terminal.isEmpty()) {
        setOutputText(NoTerminalMessage());
        return;
    }
    recordInLongHistory(line);
    // AddToHistory is given the form, not the line, so it comes before the box is emptied; the
    // local copy in line still serves the start and the messages below.
    console::AddToHistory(*this);
    setCommandText(QString());
    try {
        if (!platform::StartInTerminal(terminal, line, platform::CurrentDirectory()))
            setOutputText(console::CommandFailureMessage(line));
    } catch (const platform::Error &) {
        setOutputText(console::CommandFailureMessage(line)); // the current directory is gone
    }
}

void Form1::openContextMenuOf(QWidget *widget, const QPoint &at)
{
    // The event can live on the stack because sendEvent delivers it before returning.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &menu);
}

} // namespace windows
