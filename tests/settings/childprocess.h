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
};

inline constexpr int kCannotRunChild = 125;

// Runs settings_child with arguments in folder. As root with asOtherUser, the
// child first becomes the unprivileged user "nobody", so file modes bind it.
ChildRun runSettingsChild(const QStringList &arguments, const QString &folder, bool asOtherUser,
                          const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

QString settingsChildPath();
