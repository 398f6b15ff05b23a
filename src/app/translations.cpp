/*
 * Loads translation catalogues for the chosen language and installs them in the application. The
 * program's own comes from the first folder that yields one, Qt's from Qt's translations path.
 * Flags record what was installed, and the destructor undoes just that.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

namespace app {

namespace {

QString programCatalogue(platform::Language language)
{
    return language == platform::Language::English ? QStringLiteral("quorvel_en") : QString();
}

QString toolkitCatalogue(platform::Language language)
{
    return language == platform::Language::Japanese ? QStringLiteral("qtbase_ja") : QString();
}

} // namespace

QStringList TranslationFolders(const QString &executableFolder)
{
    const QDir folder(executableFolder);
    // From /usr/bin this gives /usr/bin/translations and /usr/share/quorvel/translations.
    return {folder.filePath(QStringLiteral("translations")),
            QDir::cleanPath(folder.filePath(QStringLiteral("../share/quorvel/translations")))};
}

Translations::Translations(platform::Language language, const QStringList &folders)
{
    const QString program = programCatalogue(language);
    for (const QString &folder : folders) {
        // An empty name, as for Japanese, ends the search before any load; so does a catalogue
        // already installed.
        if (program.isEmpty() || m_programInstalled)
            break;
        m_programInstalled = m_program.load(program, folder) && QCoreApplication::installTranslator(&m_program);
    }
    const QString toolkit = toolkitCatalogue(language);
    // With no name, or after a failed load, nothing is installed and the flag stays false.
    m_toolkitInstalled = !toolkit.isEmpty()
        && m_toolkit.load(toolkit, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        && QCoreApplication::installTranslator(&m_toolkit);
}

Translations::~Translations()
{
    if (m_programInstalled)
        QCoreApplication::removeTranslator(&m_program);
    if (m_toolkitInstalled)
        QCoreApplication::removeTranslator(&m_toolkit);
}

} // namespace app
