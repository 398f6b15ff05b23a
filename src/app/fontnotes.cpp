#include "app/fontnotes.h"

#include <QLoggingCategory>
#include <QString>

namespace app {

namespace {

Q_LOGGING_CATEGORY(fontDatabase, "qt.text.font.db")

QtMessageHandler passOn = nullptr;

// Qt 6.4 writes these notes in the default category, though they are the
// font database's: they are judged by its category.
bool isFontNote(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.trimmed().startsWith(QLatin1String("OpenType support missing for "));
}

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isFontNote(type, message) && !fontDatabase().isWarningEnabled())
        return;
    if (passOn)
        passOn(type, context, message);
}

} // namespace

void KeepFontNotesQuiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.text.font.db.warning=false"));
    passOn = qInstallMessageHandler(filterMessage);
}

} // namespace app
