/*
 * Lowers and later restores the calling thread's effective capabilities through the raw capget and
 * capset system calls. The constructor saves the effective words before it clears the two
 * bypassing bits. The destructor writes the saved words back, but only if the constructor really
 * changed them.
 */
#include "permissionchecks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kBypassingCapabilities = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool readCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

bool writeCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

PermissionChecksEnforced::PermissionChecksEnforced()
{
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    m_savedEffective[0] = data[0].effective;
    m_savedEffective[1] = data[1].effective;
    if ((data[0].effective & kBypassingCapabilities) == 0) {
        m_holds = true;
        return;
    }
    // Only the effective set loses the bits. The permitted set keeps them, which is what lets the
    // destructor raise them again.
    data[0].effective &= ~kBypassingCapabilities;
    m_dropped = writeCapabilities(data);
    m_holds = m_dropped;
}

PermissionChecksEnforced::~PermissionChecksEnforced()
{
    if (!m_dropped)
        return;
    __user_cap_data_struct data[2] = {};
    if (!readCapabilities(data))
        return;
    data[0].effective = m_savedEffective[0];
    data[1].effective = m_savedEffective[1];
    writeCapabilities(data);
}
