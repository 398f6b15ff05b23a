#pragma once

#include <QByteArrayView>

namespace platform {

// The language of the program's texts. Japanese is the language they are
// written in; English comes from a catalogue.
enum class Language { Japanese, English };

// The language for the locale that the environment's values name: LC_ALL,
// else LC_MESSAGES, else LANG (the first that is set and not empty).
// Japanese for a Japanese locale (ja, ja_JP.UTF-8, ...), for C and POSIX
// (C.UTF-8 too) and when none is set; English for every other locale.
Language LanguageFor(QByteArrayView lcAll, QByteArrayView lcMessages, QByteArrayView lang);

// LanguageFor the process's own environment.
Language UserLanguage();

} // namespace platform
