#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

class Form1;

// A real Form1 shown on the offscreen platform, with its settings file, its
// current directory and its temporary folder (TMPDIR) each in a private
// folder, so that every file a command leaves behind can be counted.
class FormFixture
{
public:
    FormFixture();
    ~FormFixture();
    FormFixture(const FormFixture &) = delete;
    FormFixture &operator=(const FormFixture &) = delete;

    Form1 &form() { return *m_form; }
    QString temporaryFolder() const { return m_temporary.path(); }
    QString workFolder() const { return m_work.path(); }

    // Types line into Combo1 and presses Enter, as a keyboard does; returns
    // once ExecuteCommandLine has returned.
    void enter(const QString &line);

private:
    QTemporaryDir m_temporary;
    QTemporaryDir m_work;
    QTemporaryDir m_application;
    QByteArray m_oldTemporary;
    QString m_oldDirectory;
    Form1 *m_form = nullptr;
};
