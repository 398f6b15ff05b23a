#pragma once

#include "fakewindow.h"

#include <QByteArray>
#include <QMap>

// The state a saving child holds in a given generation: every key's value
// names the generation, so a test can tell old values from new ones.
inline constexpr int kGenerationHistory = 10;
inline constexpr long long kGenerationPositions = 10000;

inline void setGeneration(FakeWindow &window, long long generation)
{
    // A position on the screen, so that the save keeps it as it is.
    window.left = float(generation % kGenerationPositions);
    window.top = float(generation % kGenerationPositions);
    window.heldPath = QStringLiteral("/held/") + QString::number(generation);
    window.history.clear();
    for (int i = 0; i < kGenerationHistory; ++i)
        window.history += QStringLiteral("cmd %1 %2").arg(generation).arg(i);
}

// The settings file lines of a generation, key to value, LASTCPATH aside.
inline QMap<QByteArray, QByteArray> generationValues(long long generation)
{
    QMap<QByteArray, QByteArray> values;
    values.insert("XPOS", QByteArray::number(generation % kGenerationPositions));
    values.insert("YPOS", QByteArray::number(generation % kGenerationPositions));
    values.insert("SAVEPATH", "/held/" + QByteArray::number(generation));
    for (int i = 0; i < kGenerationHistory; ++i)
        values.insert("COMBO" + QByteArray::number(i), "cmd " + QByteArray::number(generation) + ' ' + QByteArray::number(i));
    values.insert("WIDTH", "5055");
    values.insert("HEIGHT", "3735");
    values.insert("PANEZOOM", "0");
    return values;
}
