#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace windows { class Form1; }

// Lets the event loop run until no command runs in form and no line waits
// for one (at once when none does).
void WaitForCommand(windows::Form1 &form);

// A real main window, shown on the offscreen platform, as a portable copy in
// a folder of its own opens it: the executable is taken to lie in
// appFolder(), so its settings file is there, and the current directory is
// workFolder(). Its data folder (XDG_DATA_HOME, where the long history
// lives) is a folder of its own too. Closing the window does not end the
// test: the end of the process runs onEndProcess instead. Everything is put
// back when it goes.
class FormFixture
{
public:
    struct Options
    {
        // A private TMPDIR, so that every file a command leaves can be counted.
        bool privateTemporaryFolder = false;
        std::function<void()> onEndProcess = {};
    };

    FormFixture() : FormFixture(Options{}) {}
    explicit FormFixture(Options options);
    ~FormFixture();
    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    // False when the folders could not be made or the window never showed.
    bool isReady() const { return m_ready; }
    windows::Form1 &form() { return *m_form; }
    // False once the window has gone (closed and destroyed).
    bool isOpen() const { return m_form; }
    // Opens a new main window in workFolder(), as the next start of the
    // program would; a window still open goes first.
    void reopen();
    QString appFolder() const { return m_app.path(); }
    QString workFolder() const;
    QString temporaryFolder() const;
    QString settingsFile() const;
    QString historyFile() const;
    // A path below appFolder(), its folders created.
    QString makeFolder(const QString &relativePath) const;

    // Types line into Combo1 and presses Enter, as a keyboard does; returns
    // once the line has been handled, its command ended.
    void enter(const QString &line);
    // Lets the event loop run until no command runs in the window and no
    // line waits for one.
    void waitForCommand() { WaitForCommand(*m_form); }

private:
    QTemporaryDir m_app;
    std::optional<QTemporaryDir> m_temporary;
    QByteArray m_oldTemporary;
    QByteArray m_oldDataHome;
    QString m_oldDirectory;
    QPointer<windows::Form1> m_form;
    bool m_ready = false;
};
