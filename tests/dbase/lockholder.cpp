// Holds a table under the exclusive lock a program takes to keep it to itself, the way another
// workstation or the companion program would, until its standard input closes - or, given a
// time, until that time has passed.
//   dbase_lockholder <table file> [milliseconds]
// Prints "locked" once the lock is held; exits 1 when it cannot lock.
#include "dbase/filelock.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: dbase_lockholder <table file> [milliseconds]\n");
        return 2;
    }
    auto lock = dbase::FileLock::acquire(QString::fromLocal8Bit(argv[1]), dbase::FileLock::Mode::Exclusive);
    if (!lock) {
        std::fprintf(stderr, "%s\n", lock.error().message.toLocal8Bit().constData());
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    const int holdFor = argc == 3 ? std::atoi(argv[2]) : -1;
    // Blocks until standard input closes or the time is up.
    struct pollfd input = { STDIN_FILENO, POLLIN, 0 };
    char buffer[256];
    while (::poll(&input, 1, holdFor) > 0 && ::read(STDIN_FILENO, buffer, sizeof buffer) > 0) { }
    return 0;
}
