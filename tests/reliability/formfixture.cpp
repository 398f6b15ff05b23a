/*
 * Shows a Form1 in private surroundings and puts the current directory and TMPDIR back afterwards.
 * The constructor switches environment, directory and settings path before it creates the form,
 * which so starts with them in place. Tests then drive it through enter.
 */
#include "formfixture.h"

#include "platform/drives.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"
#include "ui/form1.h"

#include <QComboBox>
#include <QTest>

FormFixture::FormFixture()
{
    qputenv("ComSpec", "/bin/sh");
    m_oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temporary.path()));
    m_oldDirectory = platform::CurrentDirectory();
    platform::ChangeDirectory(m_work.path());
    settings::SetApplicationFilePathForTesting(m_application.filePath(QStringLiteral("quorvel")));
    platform::SetEndProcessHandler([] {});
    m_form = new Form1;
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form))
        qFatal("the main window was never shown");
}

FormFixture::~FormFixture()
{
    delete m_form;
    for (platform::Form *f : platform::Forms())
        delete f;
    platform::SetEndProcessHandler({});
    settings::SetApplicationFilePathForTesting(QString());
    // The temporary folders are removed after this body, as the members are destroyed, so the
    // process leaves them first.
    platform::ChangeDirectory(m_oldDirectory);
    if (m_oldTemporary.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", m_oldTemporary);
}

void FormFixture::enter(const QString &line)
{
    m_form->Combo1->setEditText(line);
    QTest::keyClick(m_form->Combo1, Qt::Key_Return);
}
