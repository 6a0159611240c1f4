/*
 * Turns the command line into a ServerOptions, builds one TransferServer from it and runs Qt's
 * event loop until the program is ended. The order of the steps matters: the hidden strings are
 * loaded, the signing wrapper is installed and the transcript is connected before app.exec(), and
 * no connection is handled until then, so no message is missed. Bad options or an unusable key end
 * the program with 2, a port or transcript that cannot be opened with 1.
 */
#include "signedupdate.h"
#include "transferserver.h"

#include "resources/hiddenstrings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

// transfer-server --root FOLDER [--port N] [--start-at-3] [--fault KIND] [--fault-on REQUEST]
//                 [--fault-times N] [--transcript FILE] [--raw FILE --raw-port N] [--once]
//                 [--sign-key SECRETKEYFILE]
// See docs/protocol.md.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("transfer-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a folder over the transfer protocol on 127.0.0.1, for tests and the demo."));
    parser.addHelpOption();
    const QCommandLineOption root(
        QStringLiteral("root"), QStringLiteral("The served folder."), QStringLiteral("folder"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("The port (0: any free one)."),
        QStringLiteral("n"), QStringLiteral("2001"));
    const QCommandLineOption startAt3(
        QStringLiteral("start-at-3"), QStringLiteral("Open by asking for initial file 3 first."));
    const QCommandLineOption fault(QStringLiteral("fault"),
        QStringLiteral(
            "error | wrong-size:D | close-mid | reset-mid | stall | trickle:BYTES:MS | split-header | "
            "token-data | zero-size"),
        QStringLiteral("kind"));
    const QCommandLineOption faultOn(QStringLiteral("fault-on"),
        QStringLiteral("Only requests that begin with this text meet the fault."), QStringLiteral("request"));
    const QCommandLineOption faultTimes(QStringLiteral("fault-times"),
        QStringLiteral("The fault strikes this many times."), QStringLiteral("n"));
    const QCommandLineOption transcript(QStringLiteral("transcript"),
        QStringLiteral("Appends every message to this file."), QStringLiteral("file"));
    const QCommandLineOption raw(QStringLiteral("raw"),
        QStringLiteral("Also sends this file of the folder raw to whoever connects to --raw-port."),
        QStringLiteral("file"));
    const QCommandLineOption rawPort(QStringLiteral("raw-port"), QStringLiteral("The raw port (0: any)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption once(
        QStringLiteral("once"), QStringLiteral("Ends after the first conversation."));
    const QCommandLineOption signKey(QStringLiteral("sign-key"),
        QStringLiteral("Signs the update program it serves with this secret key (update-signer's key file)."),
        QStringLiteral("file"));
    parser.addOptions(
        { root, port, startAt3, fault, faultOn, faultTimes, transcript, raw, rawPort, once, signKey });
    // Ends the program by itself on --help or an unknown option, so the code below runs only with
    // a command line that parsed.
    parser.process(app);

    if (!parser.isSet(root)) {
        std::fprintf(stderr, "transfer-server: --root is required\n");
        return 2;
    }
    transferserver::ServerOptions options;
    options.root = parser.value(root);
    // toUShort clears ok for text that is no number and for values that do not fit 16 bits: 70000
    // is refused, while 0 passes and lets the system choose.
    bool ok = true;
    options.port = quint16(parser.value(port).toUShort(&ok));
    if (!ok) {
        std::fprintf(stderr, "transfer-server: --port takes a number\n");
        return 2;
    }
    options.startAtFile3 = parser.isSet(startAt3);
    // --fault-on and --fault-times are read only in here, so they have no effect without --fault.
    if (parser.isSet(fault)) {
        const std::optional<transferserver::Fault> parsed = transferserver::Fault::parse(parser.value(fault));
        if (!parsed) {
            std::fprintf(stderr, "transfer-server: unknown fault %s\n", qPrintable(parser.value(fault)));
            return 2;
        }
        options.fault = *parsed;
        // Without --fault-on this is an empty string, which every request begins with, so the
        // fault is not limited to some requests.
        options.fault.on = parser.value(faultOn);
        if (parser.isSet(faultTimes))
            options.fault.times = parser.value(faultTimes).toInt();
    }

    // Both come before the event loop because parseRequest builds some of its request words from
    // CustomString each time a request arrives.
    resources::loadCustomIndex();
    resources::loadCustomData();

    transferserver::TransferServer server(options);
    if (parser.isSet(signKey)) {
        const auto key = transferserver::readSecretKey(parser.value(signKey));
        if (!key) {
            std::fprintf(stderr, "transfer-server: %s: %s\n", qPrintable(parser.value(signKey)),
                qPrintable(key.error().message));
            return 2;
        }
        // The lambda refers to the server that will own it, which holds because both last until
        // main returns. It must call fileInFolder, not serveFile: serveFile would call this same
        // source again without end.
        server.setFileSource(transferserver::signingUpdates(
            [&server](const QString &request) { return server.fileInFolder(request); }, *key));
    }
    if (!server.listen()) {
        std::fprintf(stderr, "transfer-server: cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
        return 1;
    }
    if (parser.isSet(raw)
        && !server.listenRaw(parser.value(raw), quint16(parser.value(rawPort).toUShort()))) {
        std::fprintf(stderr, "transfer-server: cannot listen on the raw port\n");
        return 1;
    }

    // Must outlive app.exec(), since the lambda below holds it by reference. Without --transcript
    // it is never opened, and the isOpen() test then drops each line.
    QFile transcriptFile(parser.value(transcript));
    if (parser.isSet(transcript) && !transcriptFile.open(QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "transfer-server: cannot write %s\n", qPrintable(parser.value(transcript)));
        return 1;
    }
    QObject::connect(
        &server, &transferserver::TransferServer::recorded, &app, [&transcriptFile](const QString &line) {
            if (transcriptFile.isOpen()) {
                transcriptFile.write(line.toLatin1() + '\n');
                // Written out line by line, so another process can follow the conversation while
                // the server runs.
                transcriptFile.flush();
            }
        });
    // A raw sending emits conversationEnded too, so with --once it also ends the program.
    if (parser.isSet(once))
        QObject::connect(
            &server, &transferserver::TransferServer::conversationEnded, &app, &QCoreApplication::quit);

    // Prints the port really bound, which differs from options.port when that is 0. The flush
    // below is needed because stdout is buffered when it goes to a pipe, and a launcher waiting
    // for this line would otherwise not see it.
    std::printf("listening on 127.0.0.1:%u", unsigned(server.port()));
    if (server.rawPort())
        std::printf(" raw %u", unsigned(server.rawPort()));
    std::printf("\n");
    std::fflush(stdout);
    return app.exec();
}
