#include "windows/form1.h"

#include "console/commandconsole.h"
#include "dialogs/label1_dblclick.h"
#include "forms/twips.h"
#include "icon/programicon.h"
#include "notify/desktopnotification.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "platform/error.h"
#include "runner/commandtext.h"
#include "runner/outputbudget.h"
#include "settings/applicationpath.h"
#include "settings/statepersistence.h"
#include "windows/frmmenu.h"
#include "windows/historysearchbar.h"
#include "windows/layoutrule.h"
#include "windows/outputbar.h"
#include "windows/mod_rgn_userfunction_forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace windows {

namespace {

// Design geometry in twips.
constexpr float kClientWidth = 5055, kClientHeight = 3735;
constexpr float kClientLeft = 3840, kClientTop = 4005;
QRect combo1Pixels() { return forms::TwipsToPixels(0, 240, 5055, 300); }
QRect text2Pixels() { return forms::TwipsToPixels(0, 600, 5055, 3135); }
QRect label1Pixels() { return forms::TwipsToPixels(0, 0, 5055, 255); }

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return Form1::LeftButton;
    case Qt::RightButton:
        return Form1::RightButton;
    case Qt::MiddleButton:
        return Form1::MiddleButton;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
           | (modifiers & Qt::AltModifier ? 4 : 0);
}

} // namespace

Form1::Form1(QWidget *parent)
    : forms::Form(QStringLiteral("Form1"), parent), m_commands(qEnvironmentVariable("PATH"))
{
    setWindowTitle(QStringLiteral("Quorvel"));
    setWindowIcon(icon::ProgramIcon());
    createControls();
    placeAtDesignGeometry();
    followRunningCommands();
    createMenuKeys();
    createOutputKeys();
    Load();
}

void Form1::createControls()
{
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    // The history is ours alone: no completion into an entry, no lines added by Qt.
    Combo1->setCompleter(nullptr);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    // With a placeholder, an entry added to the empty list does not become
    // current, so a restored history line is never laid out in the box (a
    // long one costs milliseconds). An editable box does not show it.
    Combo1->setPlaceholderText(QStringLiteral(" "));
    Combo1->lineEdit()->setMaxLength(console::kCommandBoxLength);
    Combo1->installEventFilter(this);

    Text2 = new pane::OutputPane(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    connect(Text2, &pane::OutputPane::typed, this, &Form1::typeInTheBox);
    Text2->keepOutputs(runner::kOutputBudget, runner::kLineCost);
    connect(Text2, &pane::OutputPane::commandEnded, this, &Form1::tellLongCommandEnd);

    Label1 = new DirectoryCaption(this);
    Label1->setText(QStringLiteral("Label1"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->installEventFilter(this);
    // A label lies under the command box that overlaps it.
    Label1->lower();

    m_historySearch = new HistorySearchBar(Combo1, this);
    connect(m_historySearch, &HistorySearchBar::runRequested, this, [this] { Combo1_KeyPress(13); });
    m_outputBar = new OutputBar(this);

    setTabOrder(Combo1, Text2);
    Combo1->setFocus();
    setCommandText(QString());
}

void Form1::placeAtDesignGeometry()
{
    setGeometry(forms::TwipsToPixelsX(kClientLeft), forms::TwipsToPixelsY(kClientTop),
                forms::TwipsToPixelsX(kClientWidth), forms::TwipsToPixelsY(kClientHeight));
    Label1->setGeometry(label1Pixels());
    Text2->setGeometry(text2Pixels());
    // The box keeps its design height so the strip above the pane stays free.
    const QRect combo = combo1Pixels();
    Combo1->setGeometry(combo);
    Combo1->setFixedHeight(combo.height());
}

void Form1::followRunningCommands()
{
    // The window takes its input as ever while a command runs; the pointer
    // says that something runs behind it.
    connect(&m_commandRun, &console::CommandRun::started, this, [this] { setCursor(Qt::BusyCursor); });
    connect(&m_commandRun, &console::CommandRun::finished, this, &Form1::commandEnded);
}

void Form1::commandEnded()
{
    unsetCursor();
    // A close held for the command is asked once: refused now (a modal
    // dialog is open), it does not come back at a later command's end.
    if (std::exchange(m_closeAfterCommand, false)) {
        m_waitingLines.clear();
        // After the handler that ended the command has finished with the window.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    runWaitingLines();
}

void Form1::runWaitingLines()
{
    while (!m_waitingLines.empty() && !m_commandRun.isRunning()) {
        const QString line = m_waitingLines.front();
        m_waitingLines.pop_front();
        lineStarts(line);
        console::RunWaitingLine(*this, line);
    }
}

bool Form1::copyEndsCommand(const QKeyEvent &key)
{
    // As in a terminal; with a selection in the box it copies.
    if (!key.matches(QKeySequence::Copy) || !m_commandRun.isRunning() || Combo1->lineEdit()->hasSelectedText())
        return false;
    if (!key.isAutoRepeat())
        m_commandRun.stop();
    return true;
}

bool Form1::escapeEndsCommand(const QKeyEvent &key)
{
    if (key.key() != Qt::Key_Escape || !m_commandRun.isRunning())
        return false;
    if (!key.isAutoRepeat())
        m_commandRun.stop();
    return true;
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // Keys the pane leaves, Esc among them, come up here.
    if (escapeEndsCommand(*event))
        return;
    forms::Form::keyPressEvent(event);
}

QShortcut *Form1::addKey(const char *name, const QKeySequence &key, std::function<void()> act)
{
    auto *shortcut = new QShortcut(key, this);
    shortcut->setObjectName(QLatin1String(name));
    connect(shortcut, &QShortcut::activated, this, std::move(act));
    return shortcut;
}

void Form1::createMenuKeys()
{
    // The items of the popup menu and the folder browser, from anywhere in
    // the window; the menu shows the same keys beside its items.
    addKey("fsavKey", frmMenu::SaveKey(), [this] { frmMenu::Get(*this).fsav->trigger(); });
    addKey("mverKey", frmMenu::VersionKey(), [this] { frmMenu::Get(*this).mver->trigger(); });
    // While a command runs, the end key is the close box.
    addKey("mendKey", frmMenu::EndKey(), [this] {
        if (m_commandRun.isRunning())
            close();
        else
            frmMenu::Get(*this).mend->trigger();
    });
    addKey("browseKey", BrowseKey(), [this] { Label1_DblClick(); });
    // The pane's font: Ctrl+plus (or Ctrl+=, unshifted), Ctrl+minus, Ctrl+0.
    addKey("zoomInKey", QKeySequence(QKeySequence::ZoomIn), [this] { Text2->zoomBy(1); });
    addKey("zoomInUnshiftedKey", QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { Text2->zoomBy(1); });
    addKey("zoomOutKey", QKeySequence(QKeySequence::ZoomOut), [this] { Text2->zoomBy(-1); });
    addKey("zoomResetKey", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { Text2->setZoomStep(0); });
}

QString Form1::ClosingAfterCommandMessage()
{
    return QCoreApplication::translate("windows", "コマンドの終了後に閉じます (Esc か再度閉じると即終了)");
}

void Form1::closeEvent(QCloseEvent *event)
{
    // While a dialog of the program is open, a close goes to it: it comes to
    // the front instead, and the window stays. The end of a session goes on.
    QWidget *modal = QApplication::activeModalWidget();
    if (!m_sessionEnding && modal && modal != this) {
        event->ignore();
        modal->raise();
        modal->activateWindow();
        return;
    }
    // The window closes once its command is over; a second close, or Esc,
    // ends the command now. The end of a session ends it at once.
    if (m_commandRun.isRunning()) {
        event->ignore();
        const bool again = m_closeAfterCommand || m_sessionEnding;
        m_closeAfterCommand = true;
        if (again)
            m_commandRun.stop();
        else
            Label1->setText(ClosingAfterCommandMessage());
        return;
    }
    forms::Form::closeEvent(event);
}

void Form1::EndSession()
{
    m_sessionEnding = true;
    m_waitingLines.clear();
    m_commandRun.stop();
    close();
}

QKeySequence Form1::BrowseKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_L);
}

void Form1::Load()
{
    settings::RestoreState(*this);
    m_longHistory.load();
    // Without a long history yet, it begins with the list's lines.
    if (m_longHistory.lines().isEmpty()) {
        for (int i = historyCount() - 1; i >= 0; --i)
            m_longHistory.add(historyItem(i));
    }
    // Adding the restored history made its first entry current; no entry
    // stays current, so Down picks the newest line first.
    setCommandText(QString());
}

void Form1::SaveState()
{
    settings::SaveState(*this);
    if (const int error = m_longHistory.save())
        std::fprintf(stderr, "quorvel: %s\n",
                     QCoreApplication::translate("windows", "履歴を保存できません (%1): %2")
                         .arg(m_longHistory.path(), QString::fromLocal8Bit(std::strerror(error)))
                         .toLocal8Bit()
                         .constData());
}

void Form1::QueryUnload(int &, int)
{
    SaveState();
    mod_RGN_UserFunction::CloseOtherForms(Name());
    forms::EndProcess();
}

float Form1::Left() const
{
    return forms::PixelsToTwipsXf(frameGeometry().x());
}

float Form1::Top() const
{
    return forms::PixelsToTwipsYf(frameGeometry().y());
}

void Form1::setLeft(float twips)
{
    move(forms::TwipsToPixelsX(twips), frameGeometry().y());
}

void Form1::setTop(float twips)
{
    move(frameGeometry().x(), forms::TwipsToPixelsY(twips));
}

float Form1::Width() const
{
    return forms::PixelsToTwipsXf(frameGeometry().width());
}

float Form1::Height() const
{
    return forms::PixelsToTwipsYf(frameGeometry().height());
}

float Form1::screenWidthTwips() const
{
    return forms::ScreenWidthTwips();
}

float Form1::screenHeightTwips() const
{
    return forms::ScreenHeightTwips();
}

QList<QRectF> Form1::screensTwips() const
{
    return forms::ScreensTwips();
}

float Form1::titleBarHeightTwips() const
{
    // Until the window manager has framed the window its frame is not known;
    // the style's title bar stands in for it.
    const int frameTop = geometry().y() - frameGeometry().y();
    return forms::PixelsToTwipsYf(frameTop > 0 ? frameTop : style()->pixelMetric(QStyle::PM_TitleBarHeight));
}

int Form1::paneZoom() const
{
    return Text2->zoomStep();
}

void Form1::setPaneZoom(int step)
{
    Text2->setZoomStep(step);
}

QString Form1::applicationFolder() const
{
    return settings::ApplicationFolder();
}

int Form1::historyCapacity() const
{
    return console::kHistoryCapacity;
}

void Form1::appendHistoryItem(const QString &text)
{
    insertHistoryItem(historyCount(), text);
}

float Form1::ScaleHeight() const
{
    return forms::PixelsToTwipsYf(height());
}

void Form1::resizeEvent(QResizeEvent *event)
{
    forms::Form::resizeEvent(event);
    Form_Resize();
    takeOuterSize();
}

void Form1::Form_Resize()
{
    const windows::WindowExtent window{Width(), Height(), ScaleHeight(), forms::PixelsToTwipsYf(Text2->y())};
    const windows::ControlExtent extent = windows::LayoutRule(window, mod_RGN_UserFunction::PixelsToTwipsX(8));
    if (extent.width) {
        const int width = forms::TwipsToPixelsX(*extent.width);
        Label1->resize(width, Label1->height());
        m_historySearch->resize(width, m_historySearch->height());
        Combo1->resize(width, Combo1->height());
        Text2->resize(width, Text2->height());
    }
    if (extent.paneHeight)
        Text2->resize(Text2->width(), forms::TwipsToPixelsY(*extent.paneHeight));
    if (!m_outputBar->isHidden())
        placeOutputBar();
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    // A press that a control left unhandled comes up here too; only the
    // window's own surface counts.
    const QPointF at = event->position();
    if (childAt(at.toPoint()))
        return;
    Form_MouseDown(buttonCode(event->button()), shiftCode(event->modifiers()), forms::PixelsToTwipsXf(int(at.x())),
                   forms::PixelsToTwipsYf(int(at.y())));
}

void Form1::Form_MouseDown(int button, int, float, float)
{
    if (button == RightButton)
        openPopupMenu();
}

void Form1::Label1_MouseDown(int button, int, float, float)
{
    if (button == RightButton)
        openPopupMenu();
}

void Form1::openPopupMenu()
{
    frmMenu::Get(*this).PopupAt(QCursor::pos());
}

void Form1::Label1_DblClick()
{
    dialogs::Label1_DblClick(*this);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // The combo box keeps the focus and hands keys on to its line edit itself.
    if (watched == Combo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (m_historySearch->secondEscape(*key) || commandBoxKey(*key) || escapeEndsCommand(*key)
            || copyEndsCommand(*key))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Handled here alone, so the combo box's own Enter handling never acts.
            Combo1_KeyPress(13);
            return true;
        }
        if (!key->text().isEmpty())
            Combo1_KeyPress(qint16(key->text().at(0).unicode()));
    } else if (watched == Label1 && event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        Label1_MouseDown(buttonCode(mouse->button()), shiftCode(mouse->modifiers()),
                         forms::PixelsToTwipsXf(int(mouse->position().x())),
                         forms::PixelsToTwipsYf(int(mouse->position().y())));
        return true;
    } else if (watched == Label1 && event->type() == QEvent::MouseButtonDblClick) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            Label1_DblClick();
        return true;
    }
    return forms::Form::eventFilter(watched, event);
}

void Form1::Combo1_KeyPress(const qint16 &keyAscii)
{
    // Enter while a command runs: the line waits for its end, and the box
    // is free for the next.
    if (keyAscii == 13 && commandRunning()) {
        m_waitingLines.push_back(commandText());
        setCommandText(QString());
        return;
    }
    if (keyAscii == 13)
        lineStarts(commandText());
    console::ExecuteCommandLine(*this, keyAscii);
}

void Form1::lineStarts(const QString &line)
{
    recordInLongHistory(line);
    Text2->clearExitStatus();
    m_longCommand.started(line);
    QString directory;
    try {
        directory = platform::CurrentDirectory();
    } catch (const platform::Error &) {
        // the current directory is gone: the output is kept without it
    }
    Text2->commandStarts(line, directory);
}

void Form1::recordInLongHistory(const QString &line)
{
    if (runner::FitsOneArgument(line))
        m_longHistory.add(line);
}

void Form1::tellLongCommandEnd(const screen::OutputEnd &end)
{
    // At the end of the session nobody is there to tell.
    const std::optional<QString> message = m_longCommand.ended(end);
    if (!message || isActiveWindow() || m_sessionEnding)
        return;
    QApplication::alert(this);
    notify::SendDesktopNotification(*message);
}

void Form1::typeInTheBox(const QKeyEvent &key)
{
    Combo1->setFocus(Qt::OtherFocusReason);
    Combo1->lineEdit()->end(false);
    const std::unique_ptr<QKeyEvent> again(key.clone());
    QCoreApplication::sendEvent(Combo1, again.get());
}

QString Form1::commandText() const
{
    return Combo1->currentText();
}

void Form1::setCommandText(const QString &text)
{
    // No entry stays current, so Down picks the newest line first.
    Combo1->setCurrentIndex(-1);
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
    // Changing the list must not change the text being typed, nor make an
    // entry current where none was (the first entry added would be).
    const QString typed = Combo1->currentText();
    const bool noneCurrent = Combo1->currentIndex() < 0;
    Combo1->insertItem(index, text);
    if (noneCurrent && Combo1->currentIndex() >= 0)
        Combo1->setCurrentIndex(-1);
    if (Combo1->currentText() != typed)
        Combo1->setEditText(typed);
}

void Form1::removeHistoryItem(int index)
{
    const QString typed = Combo1->currentText();
    Combo1->removeItem(index);
    if (Combo1->currentText() != typed)
        Combo1->setEditText(typed);
}

void Form1::setOutputText(const QString &text)
{
    Text2->setText(text);
}

QByteArray Form1::shownOutput() const
{
    return Text2->utf8();
}

screen::CommandOutput &Form1::commandOutput()
{
    return *Text2;
}

void Form1::setDirectoryCaption(const QString &directory)
{
    Label1->setText(directory);
}

} // namespace windows
