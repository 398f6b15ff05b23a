#pragma once

#include <QByteArrayView>

namespace runner {

// A byte buffer that takes pages of its own when it is large, so they go
// back to the system when it goes and what waited between the drain and the
// window leaves nothing behind in the heap. It can be filled again, reusing
// its room.
class PageBytes
{
public:
    PageBytes() = default;
    ~PageBytes();
    PageBytes(PageBytes &&other) noexcept;
    PageBytes &operator=(PageBytes &&other) noexcept;
    PageBytes(const PageBytes &) = delete;
    PageBytes &operator=(const PageBytes &) = delete;

    // Room for capacity bytes; what the buffer held is dropped when it has
    // to grow. False when no room could be had.
    bool reserve(qsizetype capacity);
    // Makes the buffer a copy of bytes. False when no room could be had.
    bool assign(QByteArrayView bytes);
    // The first size bytes of the room are the content.
    void setSize(qsizetype size) { m_size = size; }

    char *data() { return m_data; }
    QByteArrayView view() const { return {m_data, m_size}; }
    qsizetype size() const { return m_size; }

private:
    void release();

    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    bool m_mapped = false;
};

} // namespace runner
