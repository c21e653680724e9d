// What the user waits for, each action of the program measured from outside
// beside the bare work it must do, the two interleaved round by round in one
// run (medians and spread of the rounds):
//   learner save, the forms' OK, 1000-learner document
//                       vs  bare SQLite: drop + create + the same rows in one transaction;
//   the same save in a 10000-learner document
//                       vs  the save in the 1000-learner document;
//   periodic backup of a 1000-learner working file
//                       vs  copy_file_range + fsync of the same file;
//   open a 10000-learner document until the tree is filled
//                       vs  kernel copy + fsync + bare reads of the learner list;
//   older-file import through the menu command, progress window in place
//   (100 and 1000 learners)
//                       vs  the same import without a window (bFunImportDataFromFile).
// Counters: act_ms and lim_ms are medians of the rounds, *_min/*_max their
// spread; ratio is the median of the rounds' ratios.
// Run by hand: QT_QPA_PLATFORM=offscreen ./build/bench/userwait_bench
// (or on a real display). WEL_BENCH_ROUNDS sets the number of rounds (7).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "bench/BareWork.h"
#include "bench/BenchQt.h"
#include "bench/FormRows.h"
#include "forms/FormServices.h"
#include "forms/WelBase.h"
#include "maintenance/SQLImportUnit.h"
#include "maintenance/WaitUnit.h"
#include "platform/core/Progress.h"
#include "storage/CppSQLite3.h"
#include "storage/FileSys.h"

namespace {

using benchbare::bareCopy;
using benchbare::bareReadLearnerNames;
using benchforms::exec;
using benchforms::learnerRows;
using benchforms::learnerTable;
using benchforms::learnerValue;
using benchforms::setUpForms;
using benchqt::median;
using benchqt::qapp;
using benchqt::quietDialogs;
std::string& root() { return benchqt::scratchRoot("wel_userwait_bench"); }

int rounds() {
    const char* r = std::getenv("WEL_BENCH_ROUNDS");
    int n = r ? std::atoi(r) : 7;
    return n > 0 ? n : 7;
}

// ---- rounds --------------------------------------------------------------------------------

double ms(const std::function<void()>& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// One warm-up of each, then the rounds, the order of the two swapped every
// round so that neither always finds the caches the other left.
void interleave(benchmark::State& state, const std::function<void()>& action, const std::function<void()>& limit,
                int n = rounds()) {
    for (auto _ : state) {
        action();
        limit();
        std::vector<double> a, l, r;
        for (int i = 0; i < n; ++i) {
            double ta, tl;
            if (i % 2) {
                tl = ms(limit);
                ta = ms(action);
            } else {
                ta = ms(action);
                tl = ms(limit);
            }
            a.push_back(ta);
            l.push_back(tl);
            r.push_back(ta / tl);
        }
        state.SetIterationTime(median(a) / 1000);
        state.counters["act_ms"] = median(a);
        state.counters["act_min"] = *std::min_element(a.begin(), a.end());
        state.counters["act_max"] = *std::max_element(a.begin(), a.end());
        state.counters["lim_ms"] = median(l);
        state.counters["lim_min"] = *std::min_element(l.begin(), l.end());
        state.counters["lim_max"] = *std::max_element(l.begin(), l.end());
        state.counters["ratio"] = median(r);
        state.counters["ratio_min"] = *std::min_element(r.begin(), r.end());
        state.counters["ratio_max"] = *std::max_element(r.begin(), r.end());
    }
}

// ---- documents -----------------------------------------------------------------------------

// A document of n learners of the forms' rows each, made once per run.
std::string makeDocument(int learners) {
    std::string p = root() + "/grupa" + std::to_string(learners) + ".sqwel";
    if (!filesys::fileExists(p)) benchforms::writeDocument(p, learners);
    return p;
}

// ---- bare work -----------------------------------------------------------------------------

// The save's bare work: the learner's table dropped, created and filled in one transaction.
void bareSave(const std::string& doc, int n) {
    sqlite3* db = nullptr;
    sqlite3_open(doc.c_str(), &db);
    exec(db, "begin transaction;");
    benchforms::writeLearner(db, n);
    exec(db, "commit transaction;");
    sqlite3_close(db);
}

// ---- the program ---------------------------------------------------------------------------

// A main window of its own data folder (XDG_DATA_HOME is switched to it
// before each of its actions).
struct Desk {
    std::string home;
    TFGlowna* main = nullptr;
    explicit Desk(const std::string& name) : home(root() + "/" + name) {
        std::filesystem::create_directories(home);
        use();
        main = new TFGlowna;
        main->strProgramDir = WEL_STAGE_DIR;
        vFunInitMainWindow(main);
    }
    void use() {
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        FGlowna = main;
    }
};

void setUpProgram() {
    static bool done = false;
    if (done) return;
    done = true;
    qapp();
    root();
    quietDialogs();
    setUpForms();
    FWait = new TFWait;
    FSQLImport = new TFSQLImport;
    static WaitProgress waitBar(FWait);
    static ImportProgress importBar(FSQLImport);
    platform::setWaitProgress(&waitBar);
    platform::setImportProgress(&importBar);
    forms::saveStudentData = [] { return bFunSaveStudentData(FGlowna); };
}

// A desk with the document open and learner 500 in the forms, as a click on
// its certificate node leaves it.
Desk& deskWith(int learners) {
    static std::map<int, std::unique_ptr<Desk>> desks;
    auto& d = desks[learners];
    if (!d) {
        setUpProgram();
        std::string doc = makeDocument(learners);
        d = std::make_unique<Desk>("desk" + std::to_string(learners));
        d->use();
        if (!bFunWczytajPlikSwiadectw(d->main, doc)) std::abort();
    }
    return *d;
}

// The forms' OK: certificate form 1 saves the learner the forms hold.
void saveThroughOk(Desk& d) {
    d.use();
    if (!bFunLoadStudentData(d.main, learnerTable(500))) std::abort();
    d.main->editedLearner = {true, true, learnerTable(500)};
    auto* form = static_cast<forms::TFWelBase*>(app::dataForms().cert[0].dialog);
    int before = d.main->iSaveCount;
    form->OKButton->click();
    d.main->editedLearner = {};
    if (d.main->iSaveCount != before + 1) std::abort();
}

// ---- rows ----------------------------------------------------------------------------------

void BM_LearnerSave1000_vs_BareSqlite(benchmark::State& state) {
    Desk& d = deskWith(1000);
    std::string bare = root() + "/bare_save1000.sqwel";
    bareCopy(makeDocument(1000), bare);
    // Only the timed part: the forms hold the learner before each save.
    d.use();
    bFunLoadStudentData(d.main, learnerTable(500));
    auto save = [&] {
        d.main->editedLearner = {true, true, learnerTable(500)};
        static_cast<forms::TFWelBase*>(app::dataForms().cert[0].dialog)->OKButton->click();
        d.main->editedLearner = {};
    };
    interleave(state, save, [&] { bareSave(bare, 500); });
    saveThroughOk(d);
}

void BM_LearnerSave10000_vs_Save1000(benchmark::State& state) {
    Desk& small = deskWith(1000);
    Desk& big = deskWith(10000);
    auto saveIn = [](Desk& d) {
        d.use();
        d.main->editedLearner = {true, true, learnerTable(500)};
        static_cast<forms::TFWelBase*>(app::dataForms().cert[0].dialog)->OKButton->click();
        d.main->editedLearner = {};
    };
    small.use();
    bFunLoadStudentData(small.main, learnerTable(500));
    interleave(state, [&] { saveIn(big); }, [&] { saveIn(small); });
}

void BM_Backup1000_vs_KernelCopy(benchmark::State& state) {
    Desk& d = deskWith(1000);
    d.use();
    classFunction fn;
    std::string tmp = fn.strFunGetTmpFilePath();
    std::string plain = fn.strFunGetMainDirPath() + "/plain.sqwel";
    interleave(
        state,
        [&] {
            d.use();
            if (!fn.bFunBackupCopyFile()) std::abort();
        },
        [&] { bareCopy(tmp, plain); });
    std::remove(plain.c_str());
}

void BM_Open10000_vs_CopyAndReads(benchmark::State& state) {
    Desk& d = deskWith(10000);
    std::string doc = makeDocument(10000);
    std::string copy = root() + "/bare_open.sqwel";
    interleave(
        state,
        [&] {
            d.use();
            if (!bFunWczytajPlikSwiadectw(d.main, doc) || d.main->TreeView->topLevelItemCount() != 10000)
                std::abort();
        },
        [&] {
            bareCopy(doc, copy);
            benchmark::DoNotOptimize(bareReadLearnerNames(copy));
        },
        std::min(rounds(), 5));
    std::remove(copy.c_str());
}

// An older text document of n learners in the forms' rows.
std::string welFile(int learners) {
    std::string p = root() + "/stary" + std::to_string(learners) + ".wel";
    if (filesys::fileExists(p)) return p;
    std::ofstream out(p, std::ios::binary);
    for (int n = 0; n < learners; ++n) {
        out << "<DANE WELMINEN DLA: Nazwisko" << n << ">\n<DANE UCZNIA>\n";
        out << "<PESEL_DATA_EDIT>" << learnerTable(n).substr(5) << "\n";
        std::string section;
        for (const auto& r : learnerRows()) {
            if (r.first != "DANE UCZNIA") continue;
            if (r.second == "NumerPesel_DATA_EDIT") continue;
            out << "<" << r.second << ">" << learnerValue(r.second, n) << "\n";
        }
        out << "</DANE UCZNIA>\n";
        for (const auto& r : learnerRows()) {
            if (r.first == "DANE UCZNIA") continue;
            if (r.first != section) {
                if (!section.empty()) out << "</" << section << ">\n";
                section = r.first;
                out << "<" << section << ">\n";
            }
            out << "<" << r.second << ">" << learnerValue(r.second, n) << "\n";
        }
        out << "</" << section << ">\n</KONIEC DANYCH WELMINEN>\n";
    }
    return p;
}

void importRow(benchmark::State& state, int learners) {
    setUpProgram();
    static std::unique_ptr<Desk> d;
    if (!d) d = std::make_unique<Desk>("import");
    std::string source = welFile(learners);
    classFunction fn;
    d->use();
    std::string target = fn.strFunGetMainDirPath() + "/bare_import.sqtmp";
    interleave(
        state,
        [&] {
            d->use();
            d->main->bModified = false;
            quietDialogs().queueFile(source);
            d->main->Importuj1Click();
            if (d->main->TreeView->topLevelItemCount() != learners) std::abort();
        },
        [&] {
            // Without a window: nothing reports the progress.
            platform::Progress* bar = platform::importProgress();
            platform::setImportProgress(nullptr);
            bool ok = fn.bFunImportDataFromFile(target, source);
            platform::setImportProgress(bar);
            if (!ok) std::abort();
        });
    filesys::removeWithSideFiles(target);
}

void BM_ImportMenu100_vs_ImportAlone(benchmark::State& state) { importRow(state, 100); }
void BM_ImportMenu1000_vs_ImportAlone(benchmark::State& state) { importRow(state, 1000); }

}  // namespace

BENCHMARK(BM_LearnerSave1000_vs_BareSqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LearnerSave10000_vs_Save1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup1000_vs_KernelCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open10000_vs_CopyAndReads)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMenu100_vs_ImportAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMenu1000_vs_ImportAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchqt::runBenchmarks(argc, argv, root); }
