#pragma once

// Qt's notes on fonts that lack the OpenType tables of a script.
namespace app {

// Keeps Qt's "OpenType support missing for ..." notes, which binary output
// prints by the hundred, off standard error: they belong to the logging
// category qt.text.font.db, whose warnings the program turns off. The
// user's own rules (QT_LOGGING_RULES, QT_LOGGING_CONF) come after the
// program's and can turn them on again. Every other message passes as
// before. Call before the application object is made.
void KeepFontNotesQuiet();

} // namespace app
