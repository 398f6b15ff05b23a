#pragma once

#include "platform/language.h"

#include <QStringList>
#include <QTranslator>

namespace app {

// The folders the program's catalogues are looked for in, in order: the
// folder "translations" beside the executable (the build folder, a portable
// copy), then the installed ../share/quorvel/translations.
QStringList TranslationFolders(const QString &executableFolder);

// The translators of the program's texts and of Qt's own for a language,
// installed in the application while this lives. Japanese needs no
// catalogue of the program's (its texts are written in it) but Qt's
// Japanese one for the toolkit's dialogs and menus; English takes the
// program's English catalogue from the first of folders that has it, and
// nothing of Qt's, whose texts are English.
class Translations
{
public:
    Translations(platform::Language language, const QStringList &folders);
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

private:
    QTranslator m_program;
    QTranslator m_toolkit;
    bool m_programInstalled = false;
    bool m_toolkitInstalled = false;
};

} // namespace app
