#pragma once

#include "ui/form1.h"

#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A real main window in a folder of its own: the program's executable is
// taken to lie in appFolder(), and the current directory is workFolder().
class FormFixture
{
public:
    void initTestCase();
    bool init();
    void cleanup();

    Form1 &form() { return *m_form; }
    QString appFolder() const { return m_dir->path(); }
    QString workFolder() const { return m_dir->filePath(QStringLiteral("work")); }
    // A path below appFolder(), its folders created.
    QString makeFolder(const QString &relativePath) const;

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_startDirectory;
    QPointer<Form1> m_form;
};
