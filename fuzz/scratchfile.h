#pragma once

#include <QByteArray>

// A settings file of the fuzz target's own, in a private folder made once per
// process, so that runs on several cores do not meet.
QByteArray scratchFilePath();
void writeScratchFile(const QByteArray &path, const QByteArray &content);
QByteArray readScratchFile(const QByteArray &path);
