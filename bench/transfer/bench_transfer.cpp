// Receiving a large price list from the stand-in server over loopback, side by side with socat
// receiving the same bytes from the same server into a file, in the same run; then the client's CPU
// time while the server stalls in the middle of a file.
//
//   bench_transfer [megabytes=512] [rounds=3]
//
// Prints the best rate of each, their ratio (the client's aim: at least 0.9 of socat's), and the
// CPU time the client used during two seconds of stall.

#include "platform/drivemap.h"
#include "platform/prompter.h"
#include "platform/wait.h"
#include "resources/hiddenstrings.h"
#include "transfer/transfer.h"
#include "transfer/transferhost.h"
#include "transfer/transfermodel.h"
#include "transfer/transfersocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <unistd.h>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Answers the stop question with Yes; nothing else is asked in this run.
class YesPrompter final : public platform::Prompter
{
public:
    Answer message(const QString &, const QString &, Buttons, Icon) override { return Answer::Yes; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override
    {
        return std::nullopt;
    }
};

class BenchHost final : public transfer::TransferHost
{
public:
    transfer::TransferEnvironment environment() const override { return env; }
    bool pendingEdit() const override { return false; }
    bool SauveChange() override { return true; }
    void lockWindow(bool) override { }
    void unlockWindow(bool) override { }
    void enableDownloadChoices() override { }
    void reloadAfterTransfer() override { }
    void restoreIfMinimised() override { }
    void showReport(const QString &) override { }
    void waitForCompanion() override { }
    void setBusyCursor(bool) override { }

    transfer::TransferEnvironment env;
};

bool writePattern(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(4 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 31 + i / 4093) & 0xff);
    for (qint64 written = 0; written < size;) {
        const qint64 n = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), n) != n)
            return false;
        written += n;
    }
    return true;
}

// Seconds socat takes from its start to its end, receiving the raw port's file; nullopt on failure.
std::optional<double> socatRound(const QString &socat, quint16 rawPort, const QString &out, qint64 size)
{
    QFile::remove(out);
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    // Reads of 1 MB, as the client's; socat's default of 8 KB is several times slower here.
    process.start(socat,
        { QStringLiteral("-u"), QStringLiteral("-b"), QStringLiteral("1048576"),
            QStringLiteral("TCP:127.0.0.1:%1").arg(rawPort),
            QStringLiteral("OPEN:%1,creat,trunc").arg(out) });
    if (!process.waitForFinished(300000) || process.exitCode() != 0)
        return std::nullopt;
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (QFileInfo(out).size() != size)
        return std::nullopt;
    return seconds;
}

struct ClientRound
{
    double exchangeSeconds = 0; // from the request to the file in place
    double dataSeconds = 0; // from the file's first bytes to the file in place
    double tinySeconds = 0; // the same for a file of one byte: the cost of an exchange itself
    double stallCpuSeconds = -1; // CPU time over the stall (only measured when asked)
    double stallWallSeconds = 0;
    bool ok = false;
};

// One transfer: the initial files, the large list, and optionally a stalled list that is stopped
// after two seconds.
ClientRound clientRound(BenchHost &host, qint64 size, bool measureStall)
{
    transfer::TransferModel model;
    YesPrompter prompter;
    transfer::Transfer client(model, host, prompter);
    ClientRound round;
    bool finished = false;
    QObject::connect(&client, &transfer::Transfer::initialFilesComplete, &client, [&]() {
        QElapsedTimer clock;
        clock.start();
        (void)client.requestFile(transfer::Transfer::FileRequest::priceList(QStringLiteral("TINY")));
        round.tinySeconds = double(clock.nsecsElapsed()) / 1e9;
        clock.restart();
        // The first progress shown comes with the first bytes of the file.
        qint64 firstBytesNs = -1;
        const QMetaObject::Connection first
            = QObject::connect(&model, &transfer::TransferModel::lblTransfertChanged, &client, [&]() {
                  if (firstBytesNs < 0)
                      firstBytesNs = clock.nsecsElapsed();
              });
        const auto got
            = client.requestFile(transfer::Transfer::FileRequest::priceList(QStringLiteral("BIG")));
        round.exchangeSeconds = double(clock.nsecsElapsed()) / 1e9;
        round.dataSeconds = double(clock.nsecsElapsed() - firstBytesNs) / 1e9;
        QObject::disconnect(first);
        round.ok = got.ok() && got->size == size;
        if (measureStall) {
            double cpuAtStart = 0;
            QElapsedTimer wall;
            QTimer::singleShot(300, &client, [&]() {
                cpuAtStart = cpuSeconds();
                wall.start();
            });
            QTimer::singleShot(2300, &client, [&]() {
                round.stallCpuSeconds = cpuSeconds() - cpuAtStart;
                round.stallWallSeconds = double(wall.nsecsElapsed()) / 1e9;
                client.cmdOK_Click(); // the stop button, answered Yes
            });
            (void)client.requestFile(transfer::Transfer::FileRequest::priceList(QStringLiteral("STALL")));
        }
        client.Deconnecte(false);
        finished = true;
    });
    client.cmdOK_Click();
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(600000);
    while (!finished && limit.isActive()) {
        platform::SignalWait wait;
        wait.on(&model, &transfer::TransferModel::transferRunningChanged);
        wait.exec(100);
    }
    if (!finished)
        round.ok = false;
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // ./run bench passes its own arguments to every benchmark: only numbers are taken here.
    const auto number = [&](int index, qint64 fallback) {
        bool ok = false;
        const qint64 value = index < argc ? QByteArray(argv[index]).toLongLong(&ok) : 0;
        return ok && value > 0 ? value : fallback;
    };
    const qint64 megabytes = number(1, 512);
    const int rounds = int(number(2, 3));
    const qint64 size = megabytes << 20;
    resources::loadCustomIndex();
    resources::loadCustomData();

    const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
    if (socat.isEmpty())
        std::printf("socat not found: the client's rate is shown alone\n");

    QTemporaryDir work;
    const QString root = work.filePath(QStringLiteral("served"));
    const QString drive = work.filePath(QStringLiteral("c"));
    for (const char *folder : { "PRG", "QDGL", "QDQD" })
        QDir().mkpath(drive + QLatin1Char('/') + QLatin1StringView(folder));
    if (!writePattern(root + QStringLiteral("/lists/BIG"), size)
        || !writePattern(root + QStringLiteral("/lists/STALL"), 8 << 20)
        || !writePattern(root + QStringLiteral("/lists/TINY"), 1)
        || !writePattern(root + QStringLiteral("/initial/1"), 1000)
        || !writePattern(root + QStringLiteral("/initial/2"), 1000)
        || !writePattern(root + QStringLiteral("/initial/3"), 1000)) {
        std::fprintf(stderr, "cannot write the served files under %s\n", qPrintable(work.path()));
        return 1;
    }

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(TRANSFER_SERVER_PATH),
        { QStringLiteral("--root"), root, QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--raw"), QStringLiteral("lists/BIG"), QStringLiteral("--fault"),
            QStringLiteral("stall"), QStringLiteral("--fault-on"), QStringLiteral("LISTESTALL") });
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the transfer server did not start\n");
        return 1;
    }
    // "listening on 127.0.0.1:<port> raw <port>"
    const QStringList words = QString::fromLatin1(server.readLine()).simplified().split(QLatin1Char(' '));
    const quint16 port = quint16(words.value(2).section(QLatin1Char(':'), 1).toUShort());
    const quint16 rawPort = quint16(words.value(4).toUShort());
    if (!port || !rawPort) {
        std::fprintf(stderr, "unexpected server output\n");
        return 1;
    }

    platform::DriveMap map;
    map.setDrive(QLatin1Char('C'), drive);
    BenchHost host;
    host.env.folders = { QStringLiteral("C:\\PRG\\"), QStringLiteral("C:\\QDGL\\"),
        QStringLiteral("C:\\QDQD\\"), work.filePath(QStringLiteral("program")) };
    host.env.driveMap = &map;
    host.env.giLang = 2000;
    host.env.gsIP = QStringLiteral("127.0.0.1");
    host.env.giPort = port;

    double bestSocat = 0, bestClient = 0;
    std::vector<double> ratios; // client / socat within each round
    ClientRound stall;
    // Each run starts with the last run's file gone and its pages written back, and the two take
    // turns at going first, so neither pays for the other's writes.
    const auto settleDisk = [&]() {
        QFile::remove(work.filePath(QStringLiteral("socat.out")));
        QFile::remove(drive + QStringLiteral("/PRG/QDLISTE.DBF"));
        ::sync();
    };
    for (int r = 0; r < rounds; ++r) {
        double socatRate = 0;
        const auto runSocat = [&]() -> bool {
            if (socat.isEmpty())
                return true;
            settleDisk();
            const std::optional<double> seconds
                = socatRound(socat, rawPort, work.filePath(QStringLiteral("socat.out")), size);
            if (!seconds)
                return false;
            socatRate = double(size) / *seconds;
            bestSocat = std::max(bestSocat, socatRate);
            return true;
        };
        ClientRound round;
        const auto runClient = [&]() {
            settleDisk();
            round = clientRound(host, size, r == rounds - 1);
            return round.ok;
        };
        const bool clientFirst = r % 2 == 1;
        const bool ran = clientFirst ? runClient() && runSocat() : runSocat() && runClient();
        if (!ran) {
            std::fprintf(stderr, "%s\n",
                round.ok || !clientFirst ? "socat failed" : "the client did not receive the file whole");
            return 1;
        }
        const double clientRate = double(size) / round.exchangeSeconds;
        bestClient = std::max(bestClient, clientRate);
        if (round.stallCpuSeconds >= 0)
            stall = round;
        std::printf("round %d (%s first): client %.0f MB/s (its data alone %.0f MB/s)", r + 1,
            clientFirst ? "client" : "socat", clientRate / 1e6, double(size) / round.dataSeconds / 1e6);
        if (socatRate > 0) {
            std::printf(", socat %.0f MB/s, ratio %.2f", socatRate / 1e6, clientRate / socatRate);
            ratios.push_back(clientRate / socatRate);
        }
        std::printf("\n");
    }
    settleDisk();

    std::printf("%lld MB over 127.0.0.1, best of %d\n", megabytes, rounds);
    std::printf("  client (request to file in place): %8.0f MB/s\n", bestClient / 1e6);
    if (!socat.isEmpty()) {
        std::printf("  socat -b 1048576 (start to end):   %8.0f MB/s\n", bestSocat / 1e6);
        std::sort(ratios.begin(), ratios.end());
        std::printf("  ratio client / socat: best to best %.2f, median of rounds %.2f (aim: at least 0.90)\n",
            bestClient / bestSocat, ratios[ratios.size() / 2]);
    }
    std::printf("  one exchange of a one-byte file: %.1f ms\n", stall.tinySeconds * 1000);
    std::printf("  client CPU time during a %.1f s stall: %.3f s (%.1f%%)\n", stall.stallWallSeconds,
        stall.stallCpuSeconds,
        stall.stallWallSeconds > 0 ? 100.0 * stall.stallCpuSeconds / stall.stallWallSeconds : 0.0);

    server.terminate();
    server.waitForFinished(5000);
    return 0;
}
