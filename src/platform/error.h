#pragma once

#include <QString>

#include <stdexcept>

namespace platform {

// A failed platform operation. Callers with an error trap catch it; the text is
// for diagnostics only, the program's own messages never show it.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &what, int errorNumber = 0)
        : std::runtime_error(what.toStdString()), m_errorNumber(errorNumber)
    {
    }
    // The errno of a failed system call (throwSystemError), else 0.
    int errorNumber() const { return m_errorNumber; }

private:
    int m_errorNumber = 0;
};

// Throws Error naming the operation and strerror(errnum).
[[noreturn]] void throwSystemError(const QString &operation, int errnum);

} // namespace platform
