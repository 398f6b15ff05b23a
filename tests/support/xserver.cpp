/*
 * Starts a virtual X server and waits for the display number it picks, and looks up single values
 * in settings text.
 */
#include "xserver.h"

namespace testfiles {

QString startXServer(QProcess &server)
{
    // With -displayfd 1 the server picks a free display and writes its number to standard output,
    // so "99\n" becomes ":99".
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1024x768x24")});
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(30000))
        number += server.readAllStandardOutput();
    return number.trimmed().isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number.trimmed());
}

QByteArray settingsValue(const QByteArray &settings, const QByteArray &key)
{
    for (const QByteArray &line : settings.split('\n')) {
        // The '=' belongs to the match, so key "Font" does not pick up a line "FontSize=9".
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return {};
}

} // namespace testfiles
