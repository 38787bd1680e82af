/*
 * Repeats write() until the buffer is used up, advancing pointer and remaining count together; a
 * size of zero succeeds without a call.
 */
#include "platform/write_all.h"

#include <cerrno>
#include <unistd.h>

bool KeyloomWriteAll(int fd, const void *data, std::size_t size)
{
    const char *next = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, next, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero ends the loop too, since retrying without progress might never finish.
        if (n <= 0)
            return false;
        next += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
