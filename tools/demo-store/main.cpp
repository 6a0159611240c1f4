/*
 * Turns the command line into either one call of buildServerFolder or a call of build that convert
 * may follow. Each step returns a Result, and the first failure ends the run with a line on
 * stderr. The exit status is 2 for a bad option value or a wrong number of folders, 1 when laying
 * out or converting fails, and 0 otherwise. Conversion works on the folder that build has just
 * filled, so it has to come last.
 */
#include "demostore.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

// demo-store <folder> [options]: lays out a demo store drive in <folder> (which must not exist or
// be empty) and prints how many price lists of each state it holds.
// demo-store <folder> --server <server folder>: lays out, for the store already in <folder>, the
// folder the stand-in transfer server serves.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Lays out a demo store drive."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("the drive's folder"));
    const QCommandLineOption lists(
        QStringLiteral("lists"), QStringLiteral("price lists (320)"), QStringLiteral("n"));
    const QCommandLineOption catalogues(
        QStringLiteral("catalogues"), QStringLiteral("catalogues (36)"), QStringLiteral("n"));
    const QCommandLineOption parts(
        QStringLiteral("parts"), QStringLiteral("parts in STOCK.DBF (50000)"), QStringLiteral("n"));
    const QCommandLineOption seed(
        QStringLiteral("seed"), QStringLiteral("seed of the invented content"), QStringLiteral("n"));
    const QCommandLineOption edition(
        QStringLiteral("edition"), QStringLiteral("1 French (default), 2 English"), QStringLiteral("n"));
    const QCommandLineOption today(QStringLiteral("today"), QStringLiteral("the day list dates are set from"),
        QStringLiteral("yyyy-mm-dd"));
    const QCommandLineOption companion(QStringLiteral("companion"),
        QStringLiteral("the companion program to copy into PRG (default: the "
                       "one built with this program; \"none\" for none)"),
        QStringLiteral("file"));
    const QCommandLineOption converted(QStringLiteral("converted"),
        QStringLiteral("convert the price-list table as the program's first start does"));
    const QCommandLineOption server(QStringLiteral("server"),
        QStringLiteral("lay out the transfer server's folder for the store already in <folder>"),
        QStringLiteral("folder"));
    parser.addOptions({ lists, catalogues, parts, seed, edition, today, companion, converted, server });
    // process ends the program itself on --help or an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);
    // showHelp exits and does not return, so the calls to first() below always find the one
    // folder.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    // This branch returns before the store options are read: --lists, --seed and the others have
    // no effect together with --server.
    if (parser.isSet(server)) {
        const auto served
            = demostore::buildServerFolder(parser.positionalArguments().first(), parser.value(server));
        if (!served) {
            std::fprintf(stderr, "demo-store: %s\n", qPrintable(served.error().message));
            return 1;
        }
        std::printf("transfer server's folder in %s: %d price lists, %d catalogues\n",
            qPrintable(parser.value(server)), served->lists, served->catalogues);
        return 0;
    }

    demostore::Options options;
    bool ok = true;
    // Leaves the target at its default from Options when the option is absent. A bad value clears
    // ok but does not stop the run, so several bad options are all reported at once. The upper
    // limit of 100,000,000 fits both int and quint32, so the cast to the target's type loses
    // nothing; "--parts -1" and "--parts abc" are both refused.
    const auto number = [&](const QCommandLineOption &option, auto &target) {
        if (!parser.isSet(option))
            return;
        bool read = false;
        const qlonglong value = parser.value(option).toLongLong(&read);
        if (!read || value < 0 || value > 100'000'000) {
            std::fprintf(stderr, "demo-store: bad value for --%s\n", qPrintable(option.names().first()));
            ok = false;
            return;
        }
        target = static_cast<std::remove_reference_t<decltype(target)>>(value);
    };
    number(lists, options.priceLists);
    number(catalogues, options.catalogues);
    number(parts, options.parts);
    number(seed, options.seed);
    number(edition, options.edition);
    if (parser.isSet(today)) {
        // An impossible day such as 2004-02-30 gives an invalid date and is refused like a
        // malformed one.
        options.today = QDate::fromString(parser.value(today), Qt::ISODate);
        if (!options.today.isValid()) {
            std::fprintf(stderr, "demo-store: --today takes yyyy-mm-dd\n");
            ok = false;
        }
    }
    if (!ok)
        return 2;
    // An absent option has an empty value, which differs from "none", so the path built in as
    // BUILT_COMPANION is taken. With "none", companionProgram stays empty and no copy is made.
    if (parser.value(companion) != QLatin1String("none")) {
        options.companionProgram
            = parser.isSet(companion) ? parser.value(companion) : QStringLiteral(BUILT_COMPANION);
    }

    const auto built = demostore::build(parser.positionalArguments().first(), options);
    if (!built) {
        std::fprintf(stderr, "demo-store: %s\n", qPrintable(built.error().message));
        return 1;
    }
    std::printf("demo store in %s: %d price lists (%d not activated, %d to come, %d to update, %d current), "
                "%d catalogues (%d activated), %d bulletins, %d parts\n",
        qPrintable(parser.positionalArguments().first()),
        built->notActivated + built->toCome + built->toUpdate + built->current, built->notActivated,
        built->toCome, built->toUpdate, built->current, built->catalogues, built->activatedCatalogues,
        built->bulletins, built->parts);
    // The summary is already printed at this point, so a failed conversion still exits with 1
    // after reporting a built store.
    if (parser.isSet(converted)) {
        if (const auto done = demostore::convert(parser.positionalArguments().first()); !done) {
            std::fprintf(stderr, "demo-store: %s\n", qPrintable(done.error().message));
            return 1;
        }
        std::printf("price-list table converted\n");
    }
    return 0;
}
