// Holds a table under the exclusive lock a program takes to keep it to itself, the way another
// workstation or the companion program would, until its standard input closes.
//   dbase_lockholder <table file>
// Prints "locked" once the lock is held; exits 1 when it cannot lock.
#include "dbase/filelock.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dbase_lockholder <table file>\n");
        return 2;
    }
    auto lock = dbase::FileLock::acquire(QString::fromLocal8Bit(argv[1]), dbase::FileLock::Mode::Exclusive);
    if (!lock) {
        std::fprintf(stderr, "%s\n", lock.error().message.toLocal8Bit().constData());
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) { }
    return 0;
}
