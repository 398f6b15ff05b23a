#pragma once

#include <cstdint>

// While it lives, the calling thread is held to file permissions even when it
// runs as root: the capabilities that pass over them are dropped from its
// effective set, and given back at the end. Other threads keep theirs.
class PermissionChecksEnforced
{
public:
    PermissionChecksEnforced();
    ~PermissionChecksEnforced();
    PermissionChecksEnforced(const PermissionChecksEnforced &) = delete;
    PermissionChecksEnforced &operator=(const PermissionChecksEnforced &) = delete;

    // False when the capabilities could not be dropped.
    bool holds() const { return m_holds; }

private:
    std::uint32_t m_savedEffective[2] = {0, 0};
    bool m_dropped = false;
    bool m_holds = false;
};
