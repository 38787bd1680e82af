/*
 * Appends text and numbers to a caller's fixed buffer; each public appending call returns the
 * object, so calls chain. Every appended character passes through put(), which alone advances the
 * size, renews the terminator and records truncation.
 */
#include "platform/signal_safe_text.h"

KeyloomSignalSafeText::KeyloomSignalSafeText(char *buffer, std::size_t capacity)
    : m_buffer(buffer), m_capacity(capacity)
{
    if (m_capacity > 0)
        m_buffer[0] = '\0';
}

void KeyloomSignalSafeText::put(char c)
{
    // One byte stays reserved for the NUL: with a capacity of 4, three characters fit and the
    // fourth only sets the flag.
    if (m_size + 1 >= m_capacity) {
        m_truncated = true;
        return;
    }
    m_buffer[m_size++] = c;
    m_buffer[m_size] = '\0';
}

KeyloomSignalSafeText &KeyloomSignalSafeText::text(const char *s)
{
    for (; s != nullptr && *s != '\0'; ++s)
        put(*s);
    return *this;
}

KeyloomSignalSafeText &KeyloomSignalSafeText::digits(unsigned long long value, unsigned base, int width)
{
    char reversed[32];
    int n = 0;
    // Digits come out lowest first, so 255 in base 10 is stored as 5, 5, 2 and emitted backwards;
    // width 5 makes it 00255. Testing at the end gives zero its one digit.
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        reversed[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        value /= base;
    } while (value != 0 && n < static_cast<int>(sizeof reversed));
    for (int pad = n; pad < width; ++pad)
        put('0');
    while (n > 0)
        put(reversed[--n]);
    return *this;
}

KeyloomSignalSafeText &KeyloomSignalSafeText::decimal(unsigned long long value)
{
    return digits(value, 10, 1);
}

KeyloomSignalSafeText &KeyloomSignalSafeText::decimal(unsigned long long value, int width)
{
    return digits(value, 10, width);
}

KeyloomSignalSafeText &KeyloomSignalSafeText::hex(unsigned long long value, int width)
{
    return digits(value, 16, width);
}
