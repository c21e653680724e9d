// The main window's own costs, each beside a baseline in the same run:
//   start-up to the shown main window   vs  an empty Qt main window shown;
//   opening a 1000-learner document until the learner tree is filled
//                                       vs  a bare kernel-side copy of the file with
//                                           one flush plus bare SQLite reading the
//                                           same rows (the copy and the listing are
//                                           also measured apart);
//   loading one learner (every row of the ten forms) into all ten forms
//                                       vs  bare SQLite reading the same rows.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen ./build/bench/mainwin_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWindow>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/Application.h"
#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "forms/FormServices.h"
#include "maintenance/WaitUnit.h"
#include "bench/BareWork.h"
#include "bench/BenchQt.h"
#include "bench/FormRows.h"
#include "platform/core/Dialogs.h"
#include "storage/CppSQLite3.h"
#include "storage/FileSys.h"

namespace {

using benchbare::bareCopy;
using benchbare::bareReadLearnerNames;
using benchforms::learnerRows;
using benchforms::setUpForms;
using benchqt::qapp;
using benchqt::quietDialogs;
std::string& benchRoot() { return benchqt::scratchRoot("wel_mainwin_bench"); }

constexpr int kLearners = 1000;

// Runs the event loop until the window is on screen.
bool waitExposed(QWidget* w) {
    while (!(w->windowHandle() && w->windowHandle()->isExposed())) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}


// A 1000-learner document of 318 rows per learner, made once.
const std::string& document() {
    static std::string path = [] {
        std::string p = benchRoot() + "/grupa.sqwel";
        benchforms::writeDocument(p, kLearners);
        return p;
    }();
    return path;
}

TFGlowna& window() {
    static TFGlowna* w = [] {
        quietDialogs();
        auto* m = new TFGlowna;
        m->strProgramDir = WEL_STAGE_DIR;
        vFunInitMainWindow(m);
        return m;
    }();
    return *w;
}

// ---- start-up ----------------------------------------------------------------------------------

void BM_StartUpToShownMainWindow(benchmark::State& state) {
    qapp();
    benchRoot();
    quietDialogs();
    static TFWait* wait = new TFWait;
    FWait = wait;
    for (auto _ : state) {
        auto* main = new TFGlowna;
        main->strProgramDir = WEL_STAGE_DIR;
        vFunInitMainWindow(main);
        main->show();
        benchmark::DoNotOptimize(waitExposed(main));
        state.PauseTiming();
        delete main;
        state.ResumeTiming();
    }
}

void BM_Baseline_EmptyMainWindowShown(benchmark::State& state) {
    qapp();
    for (auto _ : state) {
        auto* w = new QMainWindow;
        w->resize(1280, 900);
        w->show();
        benchmark::DoNotOptimize(waitExposed(w));
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

// ---- opening a 1000-learner document -----------------------------------------------------------

void BM_OpenDocumentUntilTreeFilled(benchmark::State& state) {
    qapp();
    const std::string& doc = document();
    TFGlowna& main = window();
    for (auto _ : state) {
        bool ok = bFunWczytajPlikSwiadectw(&main, doc);
        if (!ok || main.TreeView->topLevelItemCount() != kLearners) state.SkipWithError("open failed");
    }
}

void BM_Baseline_BareSqliteReadsSameRows(benchmark::State& state) {
    qapp();
    const std::string& doc = document();
    for (auto _ : state) benchmark::DoNotOptimize(bareReadLearnerNames(doc));
}

void BM_Baseline_BareCopy(benchmark::State& state) {
    qapp();
    const std::string& doc = document();
    std::string to = benchRoot() + "/bare_copy.sqwel";
    for (auto _ : state) bareCopy(doc, to);
}

void BM_Baseline_BareCopyPlusReads(benchmark::State& state) {
    qapp();
    const std::string& doc = document();
    std::string to = benchRoot() + "/bare_copy.sqwel";
    for (auto _ : state) {
        bareCopy(doc, to);
        benchmark::DoNotOptimize(bareReadLearnerNames(to));
    }
}

// The copy Open makes of the document into the working file.
void BM_OpenCopyOnly(benchmark::State& state) {
    qapp();
    const std::string& doc = document();
    std::string to = benchRoot() + "/open_copy.sqwel";
    for (auto _ : state)
        if (!filesys::copyFileAtomic(doc, to, false)) state.SkipWithError("copy failed");
}

// The listing Open makes once the working file is there: learner list and tree.
void BM_OpenListingOnly(benchmark::State& state) {
    qapp();
    TFGlowna& main = window();
    bFunWczytajPlikSwiadectw(&main, document());
    for (auto _ : state) {
        bool ok = bFunRefreshStudentsList(&main);
        if (!ok || main.TreeView->topLevelItemCount() != kLearners) state.SkipWithError("listing failed");
    }
}

// ---- loading one learner into the ten forms ----------------------------------------------------

void BM_LoadLearnerIntoTenForms(benchmark::State& state) {
    qapp();
    TFGlowna& main = window();
    bFunWczytajPlikSwiadectw(&main, document());
    setUpForms();
    for (auto _ : state) {
        if (!bFunLoadStudentData(&main, benchforms::learnerTable(500))) state.SkipWithError("load failed");
    }
    state.SetItemsProcessed(state.iterations() * int64_t(learnerRows().size()));
}

void BM_Baseline_BareSqliteReadsLearnerRows(benchmark::State& state) {
    qapp();
    std::string tmp = window().objFunction.strFunGetTmpFilePath();
    bFunWczytajPlikSwiadectw(&window(), document());
    std::string sql = "select id, comp_name, value from `" + benchforms::learnerTable(500) + "`";
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(tmp.c_str(), &db);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
        std::vector<std::string> values;
        while (sqlite3_step(q) == SQLITE_ROW)
            for (int c = 0; c < 3; ++c) values.emplace_back((const char*)sqlite3_column_text(q, c));
        sqlite3_finalize(q);
        sqlite3_close(db);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(learnerRows().size()));
}

}  // namespace

BENCHMARK(BM_Baseline_EmptyMainWindowShown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareSqliteReadsSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCopyOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenListingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareCopyPlusReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocumentUntilTreeFilled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareSqliteReadsLearnerRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadLearnerIntoTenForms)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return benchqt::runBenchmarks(argc, argv, benchRoot); }
