#pragma once

#include <QtGlobal>

// The reliability tests run a short form in CI and a long form when
// QUORVEL_LONG=1 is set (tests/reliability/long.sh sets it).
inline int repetitions(int shortForm, int longForm)
{
    return qEnvironmentVariableIntValue("QUORVEL_LONG") == 1 ? longForm : shortForm;
}
