/*
 * Builds the main window and ties its command box to the console code. A key press is caught on
 * its way to the line edit, turned into a character code and given to console::ExecuteCommandLine
 * together with the form. Through the ConsoleScreen methods the form's controls are read and
 * changed, with the line being typed kept apart from the history in the same combo box.
 */
#include "ui/form1.h"

#include "console/commandconsole.h"
#include "platform/drives.h"
#include "ui/outputpane/outputpane.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

Form1::Form1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel"));
    createControls();
    resize(337, 249);
    // Reading the directory may throw; the label then keeps its first text and the window still
    // opens.
    try {
        setDirectoryCaption(platform::CurrentDirectory());
    } catch (const std::exception &) {
    }
}

void Form1::createControls()
{
    // Creation order is stacking order: the command box lies over the label.
    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(0, 0, 337, 17);

    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // The history is ours alone: no completion into an entry, no lines added by Qt.
    Combo1->setCompleter(nullptr);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setGeometry(0, 16, 337, 20);
    // Keys go to the line edit inside the box, so the filter sits there. It exists only once the
    // box is editable.
    Combo1->lineEdit()->installEventFilter(this);
    Combo1->stackUnder(nullptr);

    Text2 = new OutputPane(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    Text2->setGeometry(0, 40, 337, 209);

    // The label is 17 high and the box starts at 16, so they share a row of pixels.
    Label1->lower();
    setTabOrder(Combo1, Text2);
    Combo1->setFocus();
    setCommandText(QString());
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Combo1->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // Handled here alone, so the combo box's own Enter handling never acts.
            Combo1_KeyPress(13);
            return true;
        }
        // Arrows and Shift carry no text and send nothing. Only the first UTF-16 unit is passed,
        // and one above 0x7FFF turns negative: 0xFF71 becomes -143.
        if (!key->text().isEmpty())
            Combo1_KeyPress(qint16(key->text().at(0).unicode()));
    }
    // Keys other than Enter go on to the line edit, which still has to type them.
    return QWidget::eventFilter(watched, event);
}

void Form1::Combo1_KeyPress(const qint16 &keyAscii)
{
    console::ExecuteCommandLine(*this, keyAscii);
}

QString Form1::commandText() const
{
    return Combo1->currentText();
}

void Form1::setCommandText(const QString &text)
{
    // No entry stays current, so Down picks the newest line first.
    Combo1->setCurrentIndex(-1);
    // Set after the index, since changing that overwrites the edit text.
    Combo1->setEditText(text);
}

int Form1::historyCount() const
{
    return Combo1->count();
}

QString Form1::historyItem(int index) const
{
    return Combo1->itemText(index);
}

void Form1::insertHistoryItem(int index, const QString &text)
{
    // Inserting must not change the text being typed.
    const QString typed = Combo1->currentText();
    Combo1->insertItem(index, text);
    // The first item put into an empty box becomes current and replaces the typed text. Writing
    // back only on a difference leaves the cursor alone otherwise.
    if (Combo1->currentText() != typed)
        Combo1->setEditText(typed);
}

void Form1::removeHistoryItem(int index)
{
    const QString typed = Combo1->currentText();
    Combo1->removeItem(index);
    // Removing the current entry makes another one current, which changes the text.
    if (Combo1->currentText() != typed)
        Combo1->setEditText(typed);
}

void Form1::setOutputText(const QString &text)
{
    Text2->setText(text);
}

void Form1::setOutputUtf8(const QByteArray &utf8)
{
    Text2->setUtf8(utf8);
}

void Form1::setDirectoryCaption(const QString &directory)
{
    Label1->setText(directory);
}
