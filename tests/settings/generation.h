#pragma once

#include "fakewindow.h"

#include <QByteArray>
#include <QMap>

// The state a saving child holds in a given generation: every key's value
// names the generation, so a test can tell old values from new ones.
inline constexpr int kGenerationHistory = 10;

inline void setGeneration(FakeWindow &window, long long generation)
{
    window.left = float(generation);
    window.top = float(-generation);
    window.heldPath = QStringLiteral("/held/") + QString::number(generation);
    window.history.clear();
    for (int i = 0; i < kGenerationHistory; ++i)
        window.history += QStringLiteral("cmd %1 %2").arg(generation).arg(i);
}

// The settings file lines of a generation, key to value, LASTCPATH aside.
inline QMap<QByteArray, QByteArray> generationValues(long long generation)
{
    QMap<QByteArray, QByteArray> values;
    values.insert("XPOS", QByteArray::number(generation));
    values.insert("YPOS", generation == 0 ? QByteArray("0") : QByteArray::number(-generation));
    values.insert("SAVEPATH", "/held/" + QByteArray::number(generation));
    for (int i = 0; i < kGenerationHistory; ++i)
        values.insert("COMBO" + QByteArray::number(i), "cmd " + QByteArray::number(generation) + ' ' + QByteArray::number(i));
    return values;
}
