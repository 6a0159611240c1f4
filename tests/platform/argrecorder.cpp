// Stands in for a started program in the tests. Appends to the file named by TB_RECORD_FILE one
// line "start <folder it runs in>|<argument>|<argument>...", sleeps TB_RECORD_SLEEP_MS milliseconds
// when that is set, then appends "end". Without TB_RECORD_FILE it only sleeps.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

void append(const char *path, const std::string &line)
{
    if (!path)
        return;
    if (std::FILE *file = std::fopen(path, "a")) {
        std::fputs(line.c_str(), file);
        std::fclose(file);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const char *record = std::getenv("TB_RECORD_FILE");
    char folder[4096] = {};
    if (!getcwd(folder, sizeof folder))
        folder[0] = '\0';
    std::string line = std::string("start ") + folder;
    for (int i = 1; i < argc; ++i)
        line += std::string("|") + argv[i];
    append(record, line + "\n");
    if (const char *sleep = std::getenv("TB_RECORD_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleep)));
    append(record, "end\n");
    return 0;
}
