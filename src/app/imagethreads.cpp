#include "app/imagethreads.h"

#include <QThreadPool>

namespace app {

void KeepImageWorkOnOneLastingThread()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Starting a task makes the thread; it then waits for the next one.
    pool->start([] {});
}

} // namespace app
