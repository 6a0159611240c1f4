#include "companion.h"

#include "resources/hiddenstrings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

// The companion program: started by the client with a mode, the edition code and, for the modes 5
// and 9, a record number; it runs from the working directory and is started in the program directory.
// Exit status 0 when the mode was carried out, 1 otherwise; one log line per run either way.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    resources::loadCustomIndex();
    resources::loadCustomData();

    companion::Run run;
    run.arguments = app.arguments().mid(1);
    run.workingDirectory = QCoreApplication::applicationDirPath();
    run.programDirectory = QDir::currentPath();

    const auto outcome = companion::perform(run);
    const QString line = companion::logLine(run.arguments, outcome);

    QFile log(companion::logFilePath(run.workingDirectory));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8() + '\n');
    else
        std::fprintf(stderr, "companion: cannot append to %s\n", qPrintable(log.fileName()));
    if (!outcome)
        std::fprintf(stderr, "companion: %s\n", qPrintable(outcome.error().message));
    return outcome ? 0 : 1;
}
