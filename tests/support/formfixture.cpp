/*
 * Builds a real main window inside a temporary folder and undoes the process-wide changes it
 * needed. The constructor saves the current directory and the environment values it will restore,
 * redirects them, then hands over to reopen(), which creates and shows the window. Tests drive
 * that window through enter(), which sends a line and blocks in WaitForCommand until the window
 * reports no command. The destructor takes the windows down first and restores the surroundings
 * afterwards, so that window code being torn down still sees the fixture's own paths.
 */
#include "formfixture.h"

#include "forms/forms.h"
#include "platform/drives.h"
#include "settings/applicationpath.h"
#include "windows/form1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTest>

FormFixture::FormFixture(Options options)
{
    qputenv("ComSpec", "/bin/sh");
    m_oldDirectory = platform::CurrentDirectory();
    if (options.privateTemporaryFolder) {
        m_temporary.emplace();
        // Read before it is overwritten. A null array means the variable was unset, which the
        // destructor tells apart from a variable set to empty text.
        m_oldTemporary = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temporary->path()));
    }
    forms::SetEndProcessHandler(options.onEndProcess ? options.onEndProcess : [] {});
    // Saved ahead of the early return, because the destructor puts this value back even when the
    // constructor stopped there.
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    if (!m_app.isValid() || !QDir().mkpath(workFolder()))
        return;
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_app.filePath(QStringLiteral("data"))));
    settings::SetApplicationFilePathForTesting(m_app.filePath(QStringLiteral("quorvel")));
    reopen();
}

void FormFixture::reopen()
{
    // m_form is a QPointer, so it is null if the window was already closed and destroyed, and the
    // delete then does nothing.
    delete m_form;
    platform::ChangeDirectory(workFolder());
    m_form = new windows::Form1;
    m_form->show();
    m_ready = QTest::qWaitForWindowExposed(m_form);
}

FormFixture::~FormFixture()
{
    delete m_form;
    for (forms::Form *form : forms::Forms())
        delete form;
    // Objects handed to deleteLater() would otherwise wait for an event loop that may not run
    // again; they go here, while the handler and the paths are still the fixture's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    forms::SetEndProcessHandler({});
    settings::SetApplicationFilePathForTesting(QString());
    platform::ChangeDirectory(m_oldDirectory);
    if (m_oldDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_oldDataHome);
    if (m_temporary) {
        if (m_oldTemporary.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTemporary);
    }
    // Folders a test made unusable are opened up again so they can go.
    QDir all(m_app.path());
    // The folder itself is removed by m_app's destructor, which runs after this body, so its
    // direct subfolders must be readable and writable by then.
    for (const QFileInfo &entry : all.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        QFile::setPermissions(entry.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString FormFixture::workFolder() const
{
    return m_app.filePath(QStringLiteral("work"));
}

QString FormFixture::temporaryFolder() const
{
    return m_temporary ? m_temporary->path() : QDir::tempPath();
}

QString FormFixture::settingsFile() const
{
    return m_app.filePath(QStringLiteral("quorvel.ini"));
}

QString FormFixture::historyFile() const
{
    return m_app.filePath(QStringLiteral("data/quorvel/history"));
}

QString FormFixture::makeFolder(const QString &relativePath) const
{
    const QString path = m_app.filePath(relativePath);
    QDir().mkpath(path);
    return path;
}

void FormFixture::enter(const QString &line)
{
    m_form->Combo1->setEditText(line);
    QTest::keyClick(m_form->Combo1, Qt::Key_Return);
    waitForCommand();
}

void WaitForCommand(windows::Form1 &form)
{
    // The window can be destroyed while the loop runs, so the lambda asks this guarded pointer
    // instead of the reference.
    QPointer<windows::Form1> window(&form);
    QEventLoop loop;
    // Queued: a line that waited starts within the end's handling.
    QObject::connect(
        &form.commandRun(), &console::CommandRun::finished, &loop,
        [&] {
            if (!window || !window->commandRunning())
                loop.quit();
        },
        Qt::QueuedConnection);
    // A window that goes away mid-command may send no further finished signal; without this
    // connection the loop would have nothing to end it.
    QObject::connect(&form, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (form.commandRunning())
        loop.exec();
}
