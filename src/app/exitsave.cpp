#include "app/exitsave.h"

#include "windows/form1.h"

#include <QCoreApplication>

#include <cstdlib>

namespace app {

namespace {

// Plain data, so it is still there when the exit handlers run.
windows::Form1 *watchedForm = nullptr;

void saveIfStillOpen()
{
    if (watchedForm && !watchedForm->isUnloading() && QCoreApplication::instance())
        watchedForm->SaveState();
}

} // namespace

SaveStateAtExit::SaveStateAtExit(windows::Form1 &form)
{
    static const bool registered = std::atexit(saveIfStillOpen) == 0;
    Q_UNUSED(registered);
    watchedForm = &form;
    QObject::connect(&form, &QObject::destroyed, &form, [] { watchedForm = nullptr; });
}

SaveStateAtExit::~SaveStateAtExit()
{
    watchedForm = nullptr;
}

} // namespace app
