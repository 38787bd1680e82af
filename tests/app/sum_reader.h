#pragma once

#include <QString>

#include <algorithm>
#include <cmath>

// The value of a filled-in sum of a result sheet or guide: numbers (a
// leading minus for a negative one), + - * / and brackets, and max(a, b) and
// min(a, b) where a figure is held within its bounds.
class SumReader
{
public:
    explicit SumReader(const QString &text) : m_text(QString(text).remove(QLatin1Char(' '))) {}
    bool read(double *value)
    {
        *value = sum();
        return m_ok && m_at == m_text.size();
    }

private:
    double sum()
    {
        double value = product();
        while (m_at < m_text.size() && (peek() == '+' || peek() == '-'))
            value = m_text.at(m_at++) == '+' ? value + product() : value - product();
        return value;
    }
    double product()
    {
        double value = factor();
        while (m_at < m_text.size() && (peek() == '*' || peek() == '/'))
            value = m_text.at(m_at++) == '*' ? value * factor() : value / factor();
        return value;
    }
    double factor()
    {
        if (peek() == '-') {
            ++m_at;
            return -factor();
        }
        for (const char *bound : {"max(", "min("}) {
            if (m_text.midRef(m_at).startsWith(QLatin1String(bound))) {
                m_at += 4;
                const double a = sum();
                expect(',');
                const double b = sum();
                expect(')');
                return bound[1] == 'a' ? std::max(a, b) : std::min(a, b);
            }
        }
        if (peek() == '(') {
            ++m_at;
            const double value = sum();
            expect(')');
            return value;
        }
        int end = m_at;
        while (end < m_text.size() && (m_text.at(end).isDigit() || m_text.at(end) == '.'))
            ++end;
        bool ok = false;
        const double value = m_text.mid(m_at, end - m_at).toDouble(&ok);
        m_ok = m_ok && ok;
        m_at = end;
        return value;
    }
    void expect(char c)
    {
        m_ok = m_ok && peek() == c;
        ++m_at;
    }
    char peek() const { return m_at < m_text.size() ? m_text.at(m_at).toLatin1() : '\0'; }

    QString m_text;
    int m_at = 0;
    bool m_ok = true;
};

// The value of a sum as the guides write its result: to the cent.
inline double read_sum(const QString &text, bool *ok)
{
    double value = 0;
    *ok = SumReader(QString(text)
                        .replace(QStringLiteral("&divide;"), QStringLiteral("/"))
                        .replace(QStringLiteral("&times;"), QStringLiteral("*")))
              .read(&value);
    return std::round(value * 100) / 100;
}
