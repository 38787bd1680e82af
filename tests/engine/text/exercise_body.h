#pragma once

#include "tests/support/test_files.h"

#include <QString>

// The body of an exercise source: everything after its title line; empty
// when the file cannot be read.
inline QString exercise_body(const QString &path)
{
    const QString text = QString::fromUtf8(readFile(path));
    return text.mid(text.indexOf(QLatin1Char('\n')) + 1).trimmed();
}
