#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

namespace testfiles {

// Starts an X server of the test's own (Xvfb, 1024x768, no TCP) in server;
// returns its display (":N"), or an empty text when it did not start.
QString startXServer(QProcess &server);

// The value of key in a settings file's text, as the program writes it
// (KEY=value at the start of a line), or a null array.
QByteArray settingsValue(const QByteArray &settings, const QByteArray &key);

} // namespace testfiles
