// The rebuild that follows every change to lists or catalogues: SetupCat then SetupList, over a
// store of n price lists and 100 catalogues, three catalogue codes in each activated list's CATNO.
// Runs offscreen; the summary prints the time per rebuild for 250 and 1,000 lists and their ratio
// (4 is linear growth).
//   bench_workspace [Google Benchmark flags]
#include "startup/appstate.h"
#include "storefixture.h"
#include "workspace/ui/frmmain.h"
#include "workspace/ui/workspacetree.h"
#include "workspace/workspacemodel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

constexpr int catalogueCount = 100;
constexpr int catnoEntries = 3;

struct Bench
{
    startup::AppState state;
    workspace::WorkspaceModel model;
    storefixture::Store store;
    std::unique_ptr<workspace::frmMain> window;
};

std::unique_ptr<Bench> makeBench(int lists)
{
    auto bench = std::make_unique<Bench>();
    bench->state.giLang = 1000;
    std::vector<storefixture::List> listRecords;
    std::vector<storefixture::Catalogue> catalogues;
    storefixture::generate(
        lists, catalogueCount, catnoEntries, QDate::currentDate(), &listRecords, &catalogues);
    QString error;
    if (!bench->store.write(listRecords, catalogues, &error) || !bench->store.open(bench->state, &error)) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        std::exit(1);
    }
    bench->window = std::make_unique<workspace::frmMain>(bench->state, bench->model);
    bench->window->resize(1200, 800);
    bench->window->show();
    return bench;
}

std::map<int, double> perRebuildMs;

void BM_Rebuild(benchmark::State &run)
{
    const int lists = int(run.range(0));
    const std::unique_ptr<Bench> bench = makeBench(lists);
    workspace::frmMain &window = *bench->window;
    window.SetupCat(); // the first rebuild, as the load does
    window.SetupList();
    double total = 0;
    for (auto _ : run) {
        const auto start = std::chrono::steady_clock::now();
        window.SetupCat();
        window.SetupList();
        window.repaint(); // what the trees do once the clerk sees them: lay out and paint
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    run.counters["nodes"] = double(window.tvwList(0)->nodeCount() + window.tvwList(3)->nodeCount());
    perRebuildMs[lists] = total / double(run.iterations());
}
BENCHMARK(BM_Rebuild)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (perRebuildMs.count(250) && perRebuildMs.count(1000)) {
        const double small = perRebuildMs[250];
        const double large = perRebuildMs[1000];
        std::printf("SetupCat + SetupList: 250 lists %.2f ms, 1,000 lists %.2f ms (target under 100 ms); "
                    "1,000 / 250 = %.2f (4 is linear)\n",
            small, large, large / small);
    }
    return 0;
}
