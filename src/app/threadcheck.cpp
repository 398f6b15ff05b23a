/*
 * Tests whether the process can still make threads by making one that returns at once and joining
 * it, and words the message for when it cannot.
 */
#include "app/threadcheck.h"

#include <QCoreApplication>

#include <pthread.h>

namespace app {

namespace {

void *doNothing(void *)
{
    return nullptr;
}

} // namespace

bool ThreadsCanBeMade()
{
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, doNothing, nullptr) != 0)
        return false;
    ::pthread_join(thread, nullptr);
    return true;
}

QString NoThreadMessage()
{
    return QCoreApplication::translate("app", "スレッドを作成できないため起動できません (プロセス数の上限 ulimit -u に達しています)");
}

} // namespace app
