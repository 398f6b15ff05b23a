#include "platform/language.h"

#include <QByteArray>
#include <QtGlobal>

namespace platform {

namespace {

// The locale's name without its codeset (".UTF-8") and modifier ("@euro").
QByteArrayView localeName(QByteArrayView locale)
{
    const qsizetype end = [&] {
        for (qsizetype i = 0; i < locale.size(); ++i) {
            if (locale[i] == '.' || locale[i] == '@')
                return i;
        }
        return locale.size();
    }();
    return locale.first(end);
}

} // namespace

Language LanguageFor(QByteArrayView lcAll, QByteArrayView lcMessages, QByteArrayView lang)
{
    const QByteArrayView chosen = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    const QByteArrayView name = localeName(chosen);
    if (name.isEmpty() || name == "C" || name == "POSIX" || name == "ja" || name.startsWith("ja_"))
        return Language::Japanese;
    return Language::English;
}

Language UserLanguage()
{
    return LanguageFor(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
}

} // namespace platform
