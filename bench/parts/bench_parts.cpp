// The prefix search through STOCK.NTX against the best answer without the index, a sequential scan
// of STOCK.DBF in large blocks that keeps the first matches in key order in a bounded heap, on the
// same parts file of 1,000,000 parts (generated with its index into a temporary folder). Three searches:
// the empty prefix with a budget of 2000, a prefix that about 2000 parts have, a prefix none has.
// The summary gives the pages each search read against the tree height plus the pages that hold
// the listed keys, and the scan's time over the search's (how many times faster the index is).
//   bench_parts [--parts=N] [Google Benchmark flags]
#include "parts/ntxsearch.h"
#include "parts/partssink.h"
#include "parts/stockfile.h"
#include "parts/stockindex.h"
#include "parts/stocklayout.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr quint32 seed = 2004;

class CountingSink final : public parts::PartsSink
{
public:
    void addLine(const QString &line) override
    {
        ++lines;
        last = line;
    }
    void clear() override { lines = 0; }
    int lines = 0;
    QString last;
};

QString headerText(int n)
{
    return n == 55 ? QStringLiteral("NUMBER") : n == 56 ? QStringLiteral("PRICE") : QStringLiteral("COST");
}

struct SearchCase
{
    std::string name;
    QString prefix;
    qint32 budget;
};

struct Outcome
{
    int lines = 0;
    int pagesRead = 0;
    int recordsRead = 0;
    int matches = 0; // parts whose number begins with the prefix
    int matchPages = 0; // pages that hold a listed key
    double indexSeconds = 0;
    double scanSeconds = 0;
};

QString g_directory;
int g_height = 0;
std::vector<SearchCase> g_cases;
std::vector<Outcome> g_outcomes;

// The fair peer without an index: STOCK.DBF read once in file order, in large blocks, keeping only
// the first `budget` matches in key order (part number, then record number) in a bounded heap whose
// top is the greatest kept; a match is copied only when it goes in. The kept records are then
// listed in key order.
int sequentialScan(const QString &directory, const QByteArray &prefix, qint32 budget)
{
    QFile dbf(QDir(directory).filePath(QStringLiteral("STOCK.DBF")));
    if (!dbf.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray header = dbf.read(32);
    const int headerLength = uchar(header[8]) | uchar(header[9]) << 8;
    const int recordLength = uchar(header[10]) | uchar(header[11]) << 8;
    if (budget <= 0 || recordLength <= 0)
        return 0;
    dbf.seek(headerLength);
    struct Match
    {
        QByteArray record;
        qint64 number;
    };
    constexpr int keyAt = parts::stock::partNumberOffset - 1; // in the record without its flag
    const auto before = [](const Match &a, const Match &b) {
        const int c = std::memcmp(
            a.record.constData() + keyAt, b.record.constData() + keyAt, parts::stock::partNumberLength);
        return c != 0 ? c < 0 : a.number < b.number;
    };
    std::vector<Match> kept; // a max-heap under `before`
    kept.reserve(size_t(budget));
    const qint64 blockRecords = std::max<qint64>(1, (4 << 20) / recordLength);
    qint64 recordNumber = 0;
    while (true) {
        const QByteArray block = dbf.read(blockRecords * recordLength);
        const qint64 count = block.size() / recordLength;
        if (count == 0)
            break;
        for (qint64 r = 0; r < count; ++r) {
            ++recordNumber;
            const char *record = block.constData() + r * recordLength;
            const char *key = record + parts::stock::partNumberOffset;
            if (std::memcmp(key, prefix.constData(), size_t(prefix.size())) != 0)
                continue;
            if (qint32(kept.size()) == budget) {
                // Later records lose ties, so only a smaller key can displace the greatest kept.
                if (std::memcmp(key, kept.front().record.constData() + keyAt, parts::stock::partNumberLength)
                    >= 0)
                    continue;
                std::pop_heap(kept.begin(), kept.end(), before);
                kept.pop_back();
            }
            kept.push_back({ QByteArray(record + 1, parts::stock::recordLength - 1), recordNumber });
            std::push_heap(kept.begin(), kept.end(), before);
        }
    }
    std::sort_heap(kept.begin(), kept.end(), before);
    for (const Match &match : kept)
        benchmark::DoNotOptimize(parts::NtxSearch::partLine(match.record));
    return int(kept.size());
}

qint32 int32At(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return qint32(quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24);
}

int int16At(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return qint16(quint16(p[0]) | quint16(p[1]) << 8);
}

// Every key of the index in key order with the page that holds it, and the tree's height.
struct IndexKey
{
    QByteArray key;
    qint32 page;
};

std::vector<IndexKey> indexKeys(const QByteArray &ntx, int &height)
{
    std::vector<IndexKey> keys;
    height = 0;
    std::function<void(qint32, int)> walk = [&](qint32 page, int depth) {
        height = std::max(height, depth);
        const int count = int16At(ntx, page);
        for (int i = 0; i <= count; ++i) {
            const qint64 item = page + int16At(ntx, page + 2 + 2 * i);
            if (const qint32 child = int32At(ntx, item))
                walk(child, depth + 1);
            if (i < count)
                keys.push_back({ ntx.mid(item + 8, parts::stock::partNumberLength), page });
        }
    };
    walk(int32At(ntx, 4), 1);
    return keys;
}

int pagesHoldingListedKeys(
    const std::vector<IndexKey> &keys, const QByteArray &prefix, qint32 budget, int &matches)
{
    std::set<qint32> pages;
    matches = 0;
    for (const IndexKey &k : keys) {
        if (!k.key.startsWith(prefix))
            continue;
        if (matches < budget)
            pages.insert(k.page);
        ++matches;
    }
    return int(pages.size());
}

// The prefix, of four to six characters, that the number of parts closest to 2000 begin with.
QString prefixOfAbout2000(int partCount)
{
    QHash<QString, int> counts;
    for (int i = 0; i < partCount; ++i) {
        const QString number = parts::generatedPartNumber(i, seed);
        for (int length = 4; length <= 6; ++length)
            ++counts[number.left(length)];
    }
    QString best;
    int bestDistance = INT_MAX;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int distance = std::abs(it.value() - 2000);
        if (distance < bestDistance || (distance == bestDistance && it.key() < best)) {
            best = it.key();
            bestDistance = distance;
        }
    }
    return best;
}

// The mean time of the timed part of each run, for the ratio printed at the end.
class RunClock
{
public:
    void start() { m_timer.start(); }
    void stop()
    {
        m_nanoseconds += m_timer.nsecsElapsed();
        ++m_runs;
    }
    double meanSeconds() const { return m_runs ? double(m_nanoseconds) / 1e9 / m_runs : 0; }

private:
    QElapsedTimer m_timer;
    qint64 m_nanoseconds = 0;
    int m_runs = 0;
};

void BM_IndexSearch(benchmark::State &state, size_t index)
{
    const SearchCase &c = g_cases[index];
    Outcome &outcome = g_outcomes[index];
    RunClock clock;
    for (auto _ : state) {
        CountingSink sink;
        parts::NtxSearch search(g_directory, sink, headerText);
        qint32 budget = c.budget;
        clock.start();
        const auto result = search.RechercheNTX(c.prefix, budget);
        clock.stop();
        if (!result) {
            state.SkipWithError("search failed");
            return;
        }
        outcome.lines = sink.lines - 1;
        outcome.pagesRead = search.statistics().pagesRead;
        outcome.recordsRead = search.statistics().recordsRead;
    }
    outcome.indexSeconds = clock.meanSeconds();
    state.counters["lines"] = outcome.lines;
    state.counters["pages"] = outcome.pagesRead;
    state.counters["records"] = outcome.recordsRead;
}

void BM_SequentialScan(benchmark::State &state, size_t index)
{
    const SearchCase &c = g_cases[index];
    Outcome &outcome = g_outcomes[index];
    RunClock clock;
    int lines = 0;
    for (auto _ : state) {
        clock.start();
        lines = sequentialScan(g_directory, c.prefix.toUpper().toLatin1(), c.budget);
        clock.stop();
    }
    outcome.scanSeconds = clock.meanSeconds();
    state.counters["lines"] = lines;
    if (lines != outcome.lines)
        state.SkipWithError("the scan lists another number of lines than the search");
}

} // namespace

int main(int argc, char **argv)
{
    int partCount = 1'000'000;
    std::vector<char *> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--parts=", 8) == 0)
            partCount = std::atoi(argv[i] + 8);
        else
            args.push_back(argv[i]);
    }
    int benchArgc = int(args.size());

    QTemporaryDir directory;
    g_directory = directory.path();
    const QString dbf = QDir(g_directory).filePath(QStringLiteral("STOCK.DBF"));
    const QString ntxPath = QDir(g_directory).filePath(QStringLiteral("STOCK.NTX"));
    QElapsedTimer timer;
    timer.start();
    if (auto made = parts::generateStockFile(dbf, partCount, seed); !made) {
        std::fprintf(stderr, "cannot lay out STOCK.DBF: %s\n", qPrintable(made.error().message));
        return 1;
    }
    const double generateSeconds = timer.nsecsElapsed() / 1e9;
    timer.restart();
    if (auto built = parts::buildStockIndex(dbf, ntxPath); !built) {
        std::fprintf(stderr, "cannot build STOCK.NTX: %s\n", qPrintable(built.error().message));
        return 1;
    }
    const double indexSeconds = timer.nsecsElapsed() / 1e9;
    QFile ntxFile(ntxPath);
    ntxFile.open(QIODevice::ReadOnly);
    const QByteArray ntx = ntxFile.readAll();
    const std::vector<IndexKey> keys = indexKeys(ntx, g_height);
    std::printf("%d parts: STOCK.DBF %.1f MB laid out in %.2f s, STOCK.NTX %.1f MB (%lld pages, height %d) "
                "built in %.2f s\n",
        partCount, QFileInfo(dbf).size() / 1e6, generateSeconds, ntx.size() / 1e6,
        qint64(ntx.size() / 1024 - 1), g_height, indexSeconds);

    g_cases = {
        { "empty prefix, budget 2000", QString(), 2000 },
        { "prefix " + prefixOfAbout2000(partCount).toStdString() + ", budget 2000",
            prefixOfAbout2000(partCount), 2000 },
        { "prefix QQ7 (none), budget 2000", QStringLiteral("QQ7"), 2000 },
    };
    g_outcomes.assign(g_cases.size(), {});
    for (size_t i = 0; i < g_cases.size(); ++i) {
        g_outcomes[i].matchPages = pagesHoldingListedKeys(
            keys, g_cases[i].prefix.toLatin1(), g_cases[i].budget, g_outcomes[i].matches);
        benchmark::RegisterBenchmark(("index/" + g_cases[i].name).c_str(), BM_IndexSearch, i)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(("scan/" + g_cases[i].name).c_str(), BM_SequentialScan, i)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    benchmark::Initialize(&benchArgc, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-40s %8s %6s %6s %6s %4s %10s %10s %9s\n", "search", "matches", "lines", "pages", "bound",
        "ok", "index ms", "scan ms", "scan/idx");
    for (size_t i = 0; i < g_cases.size(); ++i) {
        const Outcome &o = g_outcomes[i];
        const int bound = g_height + o.matchPages;
        std::printf("%-40s %8d %6d %6d %6d %4s %10.3f %10.1f %9.0f\n", g_cases[i].name.c_str(), o.matches,
            o.lines, o.pagesRead, bound, o.pagesRead <= bound ? "yes" : "NO", o.indexSeconds * 1e3,
            o.scanSeconds * 1e3, o.indexSeconds > 0 ? o.scanSeconds / o.indexSeconds : 0.0);
    }
    std::printf("bound: tree height (%d) + pages that hold the listed keys\n", g_height);
    return 0;
}
