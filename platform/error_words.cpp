/*
 * Looks up strerror's text and decodes it as local 8-bit.
 */
#include "platform/error_words.h"

#include <cstring>

QString KeyloomErrnoWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
