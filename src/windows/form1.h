#pragma once

#include <deque>
#include <functional>
#include <optional>

#include <QPointer>

#include "console/commandindex.h"
#include "console/commandrun.h"
#include "console/consolescreen.h"
#include "console/longhistory.h"
#include "dialogs/folderbrowserscreen.h"
#include "forms/forms.h"
#include "forms/twips.h"
#include "notify/longcommand.h"
#include "screen/outputsource.h"
#include "settings/persistentwindow.h"
#include "windows/directorycaption.h"

namespace pane { class OutputPane; }
class QComboBox;
class QKeyEvent;
class QKeySequence;
class QLabel;
class QShortcut;

namespace windows {

class CompletionPopup;
class HistorySearchBar;
class OutputBar;

// The main window: the directory label, the command box and the output pane.
// It routes its events; the console, the settings and the dialogs decide.
class Form1 : public forms::Form,
              public console::ConsoleScreen,
              public settings::PersistentWindow,
              public dialogs::FolderBrowserScreen,
              public screen::OutputSource
{
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    DirectoryCaption *Label1 = nullptr;
    QComboBox *Combo1 = nullptr;
    pane::OutputPane *Text2 = nullptr;

    // Left edge, top edge and outer size, in twips.
    float Left() const;
    float Top() const;
    void setLeft(float twips);
    void setTop(float twips);
    float Width() const;
    float Height() const;
    // The client area's height, in twips.
    float ScaleHeight() const;

    // The end of the session (a signal): closes the window as its close box
    // does, dialogs open or not, ending a running command first, since the
    // window carries out a close only once its command is over.
    void EndSession();

    // True while a command started from the box runs, or a line entered
    // meanwhile waits for its end.
    bool commandRunning() const { return m_commandRun.isRunning() || !m_waitingLines.empty(); }

    // What Label1 shows while a close waits for the running command.
    static QString ClosingAfterCommandMessage();

    // The key that opens the folder browser, as a double-click on Label1 does.
    static QKeySequence BrowseKey();

    // What the pane says when Ctrl+Enter finds no terminal.
    static QString NoTerminalMessage();

    // The state kept across starts: the settings and the long history.
    void SaveState();

    // The command now running, for telling its end when it ran long; tests
    // set its clock.
    notify::LongCommand &longCommand() { return m_longCommand; }

    // Mouse button codes as the handlers see them.
    enum ButtonCode { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    void Form_MouseDown(int button, int shift, float x, float y);
    void Label1_MouseDown(int button, int shift, float x, float y);


    // The parts of the window that the console, the restore and the folder
    // browser share.
    void setDirectoryCaption(const QString &directory) override;
    void setOutputText(const QString &text) override;
    void setCommandText(const QString &text) override;
    int historyCount() const override;
    QString historyItem(int index) const override;

    // ConsoleScreen
    QString commandText() const override;
    void insertHistoryItem(int index, const QString &text) override;
    void removeHistoryItem(int index) override;
    screen::CommandOutput &commandOutput() override;
    console::CommandRun &commandRun() override { return m_commandRun; }

    // PersistentWindow
    bool positionKnown() const override { return forms::WindowPositionsKnown(); }
    float windowLeftTwips() const override { return Left(); }
    void setWindowLeftTwips(float twips) override { setLeft(twips); }
    float windowTopTwips() const override { return Top(); }
    void setWindowTopTwips(float twips) override { setTop(twips); }
    // Width() and Height(), or those it comes back to when maximised or
    // full screen.
    float windowWidthTwips() const override;
    float windowHeightTwips() const override;
    float screenWidthTwips() const override;
    float screenHeightTwips() const override;
    QList<QRectF> screensTwips() const override;
    float titleBarHeightTwips() const override;
    QList<QRectF> availableAreasTwips() const override;
    QSizeF smallestSizeTwips() const override;
    void setWindowSizeTwips(float width, float height) override;
    int paneZoom() const override;
    void setPaneZoom(int step) override;
    void appendHistoryItem(const QString &text) override;
    int historyCapacity() const override;
    QString savePath() const override { return SavePath; }
    void setSavePath(const QString &path) override { SavePath = path; }
    QString applicationFolder() const override;

    // FolderBrowserScreen
    QWidget *browserOwner() override { return this; }

    // OutputSource: the pane's text, and the held folder SavePath.
    QByteArray shownOutput() const override;
    QString heldFolder() const override { return SavePath; }
    QWidget *messageOwner() override { return this; }

protected:
    void QueryUnload(int &cancel, int unloadMode) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void placeAtDesignGeometry();
    void followRunningCommands();
    // A command's end: a close asked for meanwhile is carried out, else the
    // lines entered meanwhile run, in order.
    void commandEnded();
    void runWaitingLines();
    // Esc while a command runs ends it, and so does Ctrl+C in the box with
    // nothing selected there; true when the key did.
    bool escapeEndsCommand(const QKeyEvent &key);
    bool copyEndsCommand(const QKeyEvent &key);
    // A key of the window, named as its shortcut object.
    QShortcut *addKey(const char *name, const QKeySequence &key, std::function<void()> act);
    void createMenuKeys();
    void Load();
    void Form_Resize();
    // The frame the window system adds, once it is known.
    bool frameKnown() const;
    // Gives the window the outer size set before its frame was known.
    void takeOuterSize();
    void Combo1_KeyPress(const qint16 &keyAscii);
    // Keys of the command box beyond the design: history, completion, the
    // edit menu. True when the key was used.
    bool commandBoxKey(const QKeyEvent &key);
    bool completeWordBeforeCaret();
    // Ctrl+W, Ctrl+R and Ctrl+Enter.
    void rubOutWordBeforeCaret();
    void searchHistory();
    void runInTerminal();
    // A line Enter takes goes to the long history too.
    void recordInLongHistory(const QString &line);
    // What is noted as a line from the box starts, at Enter or after the
    // command it waited for: the long history, the status label hidden, the
    // start of a long command, the output about to be kept.
    void lineStarts(const QString &line);
    // A command that ran long and ends while the window is not active asks
    // for attention and is told on the desktop, but at the session's end.
    void tellLongCommandEnd(const screen::OutputEnd &end);
    // A key typed in the pane goes to the end of the box, which takes the focus.
    void typeInTheBox(const QKeyEvent &key);
    void openContextMenuOf(QWidget *widget, const QPoint &at);
    void Label1_DblClick();
    void openPopupMenu();
    // The kept outputs: the keys that step through them, and the bar over an older one.
    void createOutputKeys();
    void showOutputBar();
    void placeOutputBar();

    QString SavePath;
    console::CommandRun m_commandRun{*this};
    // Lines entered while a command runs, oldest first.
    std::deque<QString> m_waitingLines;
    // A close came while a command ran: it is carried out at the command's end.
    bool m_closeAfterCommand = false;
    console::CommandIndex m_commands;
    CompletionPopup *m_completionPopup = nullptr;
    console::LongHistory m_longHistory;
    HistorySearchBar *m_historySearch = nullptr;
    OutputBar *m_outputBar = nullptr;
    QShortcut *m_newestOutputKey = nullptr;
    QPointer<QWidget> m_focusBeforeOutputBar;
    notify::LongCommand m_longCommand;
    bool m_sessionEnding = false;
    // An outer size, in pixels, set before the frame was known.
    std::optional<QSize> m_pendingOuterSize;
};

} // namespace windows
