/*
 * Words the reports of a save as translated sentences and prints them. The message functions only
 * return text, which SettingsWriteTarget can hand on as its notice; nothing appears until
 * SayOnStandardError gets it.
 */
#include "settings/settingsmessage.h"

#include "settings/applicationpath.h"

#include <QCoreApplication>
#include <cstdio>

namespace settings {

namespace {

QString hazardText(const platform::PathHazard &hazard)
{
    // With no default, a compiler can warn when a new kind has no text here; Unexamined leaves the
    // switch for the general sentence below.
    switch (hazard.kind) {
    case platform::PathHazard::OwnedByOther:
        return QCoreApplication::translate("settings", "%1 が他のユーザーのものです").arg(hazard.component);
    case platform::PathHazard::OpenToOthers:
        return QCoreApplication::translate("settings", "%1 に他のユーザーが書き込めます").arg(hazard.component);
    case platform::PathHazard::PlantedLink:
        return QCoreApplication::translate("settings", "%1 は他のユーザーが置いたシンボリックリンクです").arg(hazard.component);
    case platform::PathHazard::LinkLoop:
        return QCoreApplication::translate("settings", "%1 でシンボリックリンクが多すぎます").arg(hazard.component);
    case platform::PathHazard::Unexamined:
        break;
    }
    return QCoreApplication::translate("settings", "%1 を調べられません").arg(hazard.component);
}

} // namespace

void SayOnStandardError(const QString &text)
{
    const QByteArray line = (ExecutableBaseName() + QStringLiteral(": ") + text + QLatin1Char('\n')).toLocal8Bit();
    // The count is in encoded bytes, not characters, and a "%" in a path is printed as it is.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QString UnsafePathMessage(const QString &path, const platform::PathHazard &hazard)
{
    // One arg call fills both places in a single pass, so a path containing "%2" stays intact;
    // chained calls would replace it.
    return QCoreApplication::translate("settings", "設定を %1 に保存しません: %2").arg(path, hazardText(hazard));
}

QString SavedElsewhereMessage(const QString &designed, const QString &own)
{
    return QCoreApplication::translate("settings", "%1 を読めないため、そのままにして設定を %2 に保存します").arg(designed, own);
}

QString NotOwnDesignedFileMessage(const QString &designed, const QString &own, const platform::PathHazard &hazard)
{
    // Here the hazard is that of designed, not of own.
    return QCoreApplication::translate("settings", "%1 を使わず、そのままにして設定を %2 に保存します: %3").arg(designed, own, hazardText(hazard));
}

QString NotSavedMessage(const QString &path)
{
    return QCoreApplication::translate("settings", "設定を %1 に保存できませんでした").arg(path);
}

} // namespace settings
