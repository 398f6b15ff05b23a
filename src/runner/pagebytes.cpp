/*
 * Keeps bytes in either an anonymous private mapping or a malloc block, chosen by the capacity
 * asked for. m_mapped records where m_data came from, so that release gives it back the matching
 * way. Filling goes through reserve, and moves hand the room on without copying a byte.
 */
#include "runner/pagebytes.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <utility>

namespace runner {

namespace {

// Smaller buffers come from the heap: a short command's output takes no
// system call.
constexpr qsizetype kOwnPagesFrom = qsizetype(64) << 10;

} // namespace

PageBytes::~PageBytes()
{
    release();
}

void PageBytes::release()
{
    // munmap needs the mapped length, so the fields are cleared only afterwards.
    if (m_mapped)
        ::munmap(m_data, size_t(m_capacity));
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
    m_mapped = false;
}

bool PageBytes::reserve(qsizetype capacity)
{
    // Room never shrinks here: after 100 KB, a request for 10 KB keeps the mapping, the content
    // and m_size.
    if (capacity <= m_capacity)
        return true;
    // The old room goes first, so a failure below leaves an empty buffer, not the old content.
    release();
    if (capacity >= kOwnPagesFrom) {
        // Its pages are taken at once: the buffer is about to be filled.
        void *pages = ::mmap(nullptr, size_t(capacity), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        m_mapped = pages != MAP_FAILED;
        if (m_mapped)
            m_data = static_cast<char *>(pages);
    }
    // Reached for small requests and also when mmap failed.
    if (!m_mapped)
        m_data = static_cast<char *>(std::malloc(size_t(capacity)));
    if (!m_data)
        return false;
    m_capacity = capacity;
    return true;
}

bool PageBytes::assign(QByteArrayView bytes)
{
    if (!reserve(bytes.size()))
        return false;
    // An empty view may carry a null pointer, which memcpy must not be given even for zero bytes.
    if (!bytes.isEmpty())
        std::memcpy(m_data, bytes.data(), size_t(bytes.size()));
    m_size = bytes.size();
    return true;
}

PageBytes::PageBytes(PageBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)), m_mapped(std::exchange(other.m_mapped, false))
{
}

PageBytes &PageBytes::operator=(PageBytes &&other) noexcept
{
    // The old room passes to other, whose destructor frees it.
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_mapped, other.m_mapped);
    return *this;
}

} // namespace runner
