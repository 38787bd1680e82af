#pragma once

#include <cstddef>

// Builds a line in a caller's buffer without allocating or locking, so that
// it may run inside a signal handler. Text beyond the capacity is dropped;
// the buffer always stays NUL-terminated.
class KeyloomSignalSafeText
{
public:
    KeyloomSignalSafeText(char *buffer, std::size_t capacity);

    KeyloomSignalSafeText &text(const char *s);
    KeyloomSignalSafeText &decimal(unsigned long long value);
    // Zero-padded to at least width digits.
    KeyloomSignalSafeText &decimal(unsigned long long value, int width);
    // Upper-case hexadecimal, zero-padded to at least width digits.
    KeyloomSignalSafeText &hex(unsigned long long value, int width);

    const char *data() const { return m_buffer; }
    std::size_t size() const { return m_size; }
    bool truncated() const { return m_truncated; }

private:
    KeyloomSignalSafeText &digits(unsigned long long value, unsigned base, int width);
    void put(char c);

    char *m_buffer;
    std::size_t m_capacity;
    std::size_t m_size = 0;
    bool m_truncated = false;
};
