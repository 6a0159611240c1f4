#include <QCoreApplication>

#include <gtest/gtest.h>

// The main of the core libraries' tests: an event loop for waits, signals and processes, no windows.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
