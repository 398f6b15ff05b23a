#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace panetext {

// An array of plain values that grows at its end through realloc, so a large
// array grows by remapping its pages rather than by copying them, and the
// room reserved ahead costs no memory until it is written.
template <typename T>
class GrowingArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    ~GrowingArray() { std::free(m_data); }
    GrowingArray(const GrowingArray &) = delete;
    GrowingArray &operator=(const GrowingArray &) = delete;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T *data() const { return m_data; }
    T *data() { return m_data; }
    const T &operator[](qsizetype i) const { return m_data[i]; }
    T &operator[](qsizetype i) { return m_data[i]; }

    // Makes room for count more values; the capacity at least doubles.
    void reserveMore(qsizetype count)
    {
        if (m_size + count <= m_capacity)
            return;
        qsizetype capacity = std::max<qsizetype>(m_capacity * 2, 16);
        while (capacity < m_size + count)
            capacity *= 2;
        void *grown = std::realloc(m_data, size_t(capacity) * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T *>(grown);
        m_capacity = capacity;
    }
    // Exactly count more, for a size known in advance.
    void reserveExactly(qsizetype count)
    {
        if (m_size + count <= m_capacity)
            return;
        void *grown = std::realloc(m_data, size_t(m_size + count) * sizeof(T));
        if (!grown)
            throw std::bad_alloc();
        m_data = static_cast<T *>(grown);
        m_capacity = m_size + count;
    }
    // The caller wrote count values after the end, within the reserved room.
    void grewBy(qsizetype count) { m_size += count; }
    void append(const T &value)
    {
        reserveMore(1);
        m_data[m_size++] = value;
    }
    // Drops the values from index count on; the room stays reserved.
    void truncate(qsizetype count) { m_size = std::min(m_size, count); }
    void swap(GrowingArray &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    void clear()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = m_capacity = 0;
    }

private:
    T *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

} // namespace panetext
