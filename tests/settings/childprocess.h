#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QStringList>

// The outcome of one run of settings_child; exitCode is kCannotRunChild when
// it could not be run as asked.
struct ChildRun
{
    int exitCode = 0;
    QByteArray output;
    QByteArray errors; // what it wrote on standard error
};

inline constexpr int kCannotRunChild = 125;

// Runs settings_child with arguments in folder. With asOtherUser, the child
// first becomes the other user of otheruser.h, so file modes bind it; it then
// runs from a copy in a folder that user can reach (see
// setSettingsChildCopy).
ChildRun runSettingsChild(const QStringList &arguments, const QString &folder, bool asOtherUser,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

QString settingsChildPath();

// The copy of settings_child that runs as the other user.
void setSettingsChildCopy(const QString &path);
