#pragma once

#include "platform/tempfile.h"

// While the object lives, output files are made under a name, as on a file
// system that cannot make a file without one (for the tests of that case).
class NamedFilesOnly
{
public:
    NamedFilesOnly() : m_allowed(platform::SetNamelessFilesForTesting(false)) {}
    ~NamedFilesOnly() { platform::SetNamelessFilesForTesting(m_allowed); }
    NamedFilesOnly(const NamedFilesOnly &) = delete;
    NamedFilesOnly &operator=(const NamedFilesOnly &) = delete;

private:
    bool m_allowed;
};
