// A stand-in for the main program in installer tests: it appends one line about
// itself to "<its own path>.record" (who and where it runs, its file's size,
// its argument count and whether SIGPIPE is ignored) and then lives for
// STANDIN_SLEEP_MS milliseconds.
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof(cwd)))
        cwd[0] = '\0';
    struct stat st
    {
    };
    stat(self, &st);
    struct sigaction pipeAction
    {
    };
    sigaction(SIGPIPE, nullptr, &pipeAction);
    const char *sigpipe = pipeAction.sa_handler == SIG_IGN ? "ignored" : "default";
    const std::string record = std::string(self) + ".record";
    if (FILE *file = std::fopen(record.c_str(), "a")) {
        std::fprintf(file, "uid=%u cwd=%s size=%lld args=%d sigpipe=%s\n", static_cast<unsigned>(getuid()),
                     cwd, static_cast<long long>(st.st_size), argc - 1, sigpipe);
        std::fclose(file);
    }
    const char *sleepText = std::getenv("STANDIN_SLEEP_MS");
    const int sleepMs = sleepText ? std::atoi(sleepText) : 0;
    if (sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return 0;
}
