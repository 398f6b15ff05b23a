/*
 * Gives a test a shown main window inside a temporary folder of its own and takes both down again
 * afterwards. The start directory is recorded first, init() moves the process into the work
 * folder, and cleanup() goes back before that folder is deleted.
 */
#include "formfixture.h"

#include "platform/drives.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"

#include <QDir>
#include <QFile>
#include <QTest>

void FormFixture::initTestCase()
{
    qputenv("ComSpec", "/bin/sh");
    m_startDirectory = platform::CurrentDirectory();
    platform::SetEndProcessHandler([] {});
}

bool FormFixture::init()
{
    m_dir.emplace();
    if (!m_dir->isValid() || !QDir().mkpath(workFolder()))
        return false;
    settings::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("quorvel")));
    platform::ChangeDirectory(workFolder());
    m_form = new Form1;
    m_form->show();
    return QTest::qWaitForWindowExposed(m_form);
}

void FormFixture::cleanup()
{
    // The QPointer is null if the window is already gone or init() gave up early, and deleting
    // null does nothing.
    delete m_form;
    for (platform::Form *f : platform::Forms())
        delete f;
    platform::ChangeDirectory(m_startDirectory);
    settings::SetApplicationFilePathForTesting(QString());
    // Folders a test made unusable are opened up again so they can go.
    if (m_dir) {
        QDir all(m_dir->path());
        for (const QFileInfo &entry : all.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
            QFile::setPermissions(entry.filePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    m_dir.reset();
}

QString FormFixture::makeFolder(const QString &relativePath) const
{
    const QString path = m_dir->filePath(relativePath);
    QDir().mkpath(path);
    return path;
}
