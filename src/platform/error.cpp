#include "platform/error.h"

#include <cstring>

namespace platform {

void throwSystemError(const QString &operation, int errnum)
{
    throw Error(operation + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errnum)), errnum);
}

} // namespace platform
