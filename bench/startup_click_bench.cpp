// The two waits the user feels most, each beside its limit, in interleaved
// rounds (medians and spread of the rounds are reported as counters):
//   start-up: the built program started as a child process until its main
//     window's first paint  vs  a child process showing an empty QMainWindow of
//     the same size; both report their first paint through WEL_FIRST_PAINT_FD;
//     beside them, the program's main window alone (startup_window_only.cpp);
//   tree click: selecting certificate 1 of a learner of a 1000-learner document
//     until its preview is drawn (learners alternate, so every click loads
//     other texts)  vs  bare SQLite reading that learner's rows plus bare
//     QPainter drawing the same texts at the same places on a preview-sized picture.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen ./build/bench/startup_click_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "bench/BenchQt.h"
#include "bench/FormRows.h"
#include "storage/CppSQLite3.h"
#include "storage/TextCodec.h"

extern char** environ;

namespace {

using benchqt::median;
using benchqt::qapp;
using benchqt::quietDialogs;
using Clock = std::chrono::steady_clock;
std::string& benchRoot() { return benchqt::scratchRoot("wel_startup_click_bench"); }

// Per-round figures of the program and of its limit; medians, ratio and spread as counters.
struct Rounds {
    std::vector<double> program, limit;
    void report(benchmark::State& state) const {
        std::vector<double> ratios;
        for (std::size_t i = 0; i < program.size() && i < limit.size(); ++i)
            if (limit[i] > 0) ratios.push_back(program[i] / limit[i]);
        const double p = median(program), l = median(limit);
        state.counters["program_ms"] = p;
        state.counters["limit_ms"] = l;
        state.counters["ratio"] = l > 0 ? p / l : 0;
        if (!ratios.empty()) {
            state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
            state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
        }
        if (!program.empty()) {
            state.counters["program_min_ms"] = *std::min_element(program.begin(), program.end());
            state.counters["program_max_ms"] = *std::max_element(program.begin(), program.end());
        }
    }
};

// ---- start-up ----------------------------------------------------------------------------------

// Starts the executable with WEL_FIRST_PAINT_FD set and returns the seconds
// from the start until it reports its first paint; the child is then ended.
// Negative when it ended or hung without reporting.
double secondsToFirstPaint(const char* exe) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "WEL_FIRST_PAINT_FD=", 19) != 0) env.emplace_back(*e);
    env.push_back("WEL_FIRST_PAINT_FD=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(exe), nullptr};
    pid_t pid = -1;
    const auto start = Clock::now();
    const int spawned = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    double seconds = -1;
    if (spawned == 0) {
        pollfd p{fds[0], POLLIN, 0};
        char buf[16];
        if (::poll(&p, 1, 30000) == 1 && ::read(fds[0], buf, sizeof buf) > 0)
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return seconds;
}

void BM_StartUp_ProcessToFirstPaint(benchmark::State& state) {
    benchRoot();
    // The data folder as a user has it after the first start: installed, the
    // one-time notice about the changed data files shown and cleared.
    {
        classFunction f;
        if (!f.bFunCheckFilesDirIn(WEL_STAGE_DIR) || !f.bFunSqlSettingWriteValue("import_alert", 0)) {
            state.SkipWithError("data folder not installed");
            return;
        }
    }
    // The program, its limit, and the program's main window alone (built and
    // shown without the program's own start-up work): how much of the gap is
    // the window itself.
    const char* const children[] = {WEL_PROGRAM_PATH, WEL_BASELINE_PATH, WEL_WINDOW_ONLY_PATH};
    // A first start of each fills the system's caches; it is not a round.
    for (const char* child : children)
        if (secondsToFirstPaint(child) < 0) {
            state.SkipWithError("a child did not report its first paint");
            return;
        }
    Rounds r;
    std::vector<double> windowOnly;
    int first = 0;
    for (auto _ : state) {
        double seconds[3] = {-1, -1, -1};
        // Each takes its turn going first, so a drift of the machine's load hits all alike.
        for (int i = 0; i < 3; ++i) {
            const int child = (first + i) % 3;
            seconds[child] = secondsToFirstPaint(children[child]);
        }
        first = (first + 1) % 3;
        if (seconds[0] < 0 || seconds[1] < 0 || seconds[2] < 0) {
            state.SkipWithError("a child did not report its first paint");
            return;
        }
        state.SetIterationTime(seconds[0]);
        r.program.push_back(seconds[0] * 1000);
        r.limit.push_back(seconds[1] * 1000);
        windowOnly.push_back(seconds[2] * 1000);
    }
    r.report(state);
    const double window = median(windowOnly), limit = median(r.limit);
    state.counters["window_only_ms"] = window;
    state.counters["window_only_ratio"] = limit > 0 ? window / limit : 0;
}

// ---- tree click --------------------------------------------------------------------------------

constexpr int kLearners = 1000;

// The main window after start-up with the program's forms and a 1000-learner
// document open; every learner holds a text in every field.
TFGlowna& window() {
    static TFGlowna* w = [] {
        benchRoot();
        RecordList<structDataRow> rows;
        TFGlowna* m = benchforms::startedMainWindow(&rows);
        std::string doc = benchRoot() + "/grupa.sqwel";
        // Memos hold two lines, as a user's notes do.
        benchforms::writeDocument(doc, kLearners, [](const std::string& comp, int n) {
            return comp.find("_DATA_MEMO") != std::string::npos
                       ? "pierwszy wiersz " + std::to_string(n) + "\r\ndrugi wiersz"
                       : benchforms::learnerValue(comp, n);
        });
        bFunWczytajPlikSwiadectw(m, doc);
        return m;
    }();
    return *w;
}

// Certificate 1's node of the learner of this table, found as the program finds it.
QTreeWidgetItem* certificate1Of(TFGlowna& main, const std::string& table) {
    const QSignalBlocker quiet(main.TreeView);  // looking loads nothing
    for (int i = 0; i < main.TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = main.TreeView->topLevelItem(i);
        main.TreeView->setCurrentItem(node);
        if (main.strSelectedTable() == table) return node->child(0);
    }
    return nullptr;
}

// The limit: the learner's rows read with bare SQLite, and the texts of
// certificate 1's calibration entries drawn with bare QPainter onto two
// preview-sized pictures made once.
struct BareClick {
    struct Entry {
        std::string name;
        QFont font;
        QPoint at;
        int page;
    };
    std::vector<Entry> entries;
    QPixmap pages[2];
    std::string path;

    explicit BareClick(TFGlowna& main) : path(main.objFunction.strFunGetTmpFilePath()) {
        for (const auto& e : main.listCalibData) {  // type 1's entries, read by the last click
            QFont f(QString::fromLatin1(e->font_name.c_str()));
            f.setPixelSize(qRound(e->font_size * 96.0 / 72.0));
            f.setBold(e->font_style_bold != 0);
            f.setItalic(e->font_style_italic != 0);
            entries.push_back({e->name, f, QPoint(e->x1 + 74, e->y2 + 74 - 4),
                               e->name.find("STR2") != std::string::npos ? 1 : 0});
        }
        for (QPixmap& p : pages) {
            p = QPixmap(1031, 1462);
            p.fill(Qt::white);
        }
    }

    int run(const std::string& table) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* q = nullptr;
        const std::string sql = "select id, comp_name, value from \"" + table + "\"";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
        std::map<std::string, QString> values;
        while (sqlite3_step(q) == SQLITE_ROW)
            if (std::strcmp((const char*)sqlite3_column_text(q, 0), "WELMINENIE 1") == 0)
                values[(const char*)sqlite3_column_text(q, 1)] =
                    QString::fromStdWString(textcodec::cp1250ToWide((const char*)sqlite3_column_text(q, 2)));
        sqlite3_finalize(q);
        sqlite3_close(db);
        int drawn = 0;
        QPainter painters[2] = {QPainter(&pages[0]), QPainter(&pages[1])};
        for (const Entry& e : entries) {
            auto v = values.find(e.name);
            if (v == values.end() || v->second.isEmpty()) continue;
            QPainter& p = painters[e.page];
            p.setFont(e.font);
            p.drawText(e.at, v->second);
            ++drawn;
        }
        return drawn;
    }
};

void BM_TreeClick_Certificate1ToDrawnPreview(benchmark::State& state) {
    TFGlowna& main = window();
    const std::string tables[2] = {benchforms::learnerTable(400), benchforms::learnerTable(600)};
    QTreeWidgetItem* nodes[2] = {certificate1Of(main, tables[0]), certificate1Of(main, tables[1])};
    if (!nodes[0] || !nodes[1]) {
        state.SkipWithError("learner nodes not found");
        return;
    }
    // One click of each first: the forms are made and the calibration is known.
    for (QTreeWidgetItem* n : nodes) main.TreeView->setCurrentItem(n);
    BareClick bare(main);
    if (bare.run(tables[0]) == 0) {
        state.SkipWithError("the limit draws nothing");
        return;
    }
    constexpr int kClicks = 20;
    Rounds r;
    int shown = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kClicks; ++i) {
            main.TreeView->setCurrentItem(nodes[i % 2]);
            shown += main.Image1->pixmap().isNull() ? 0 : 1;
        }
        auto t1 = Clock::now();
        int drawn = 0;
        for (int i = 0; i < kClicks; ++i) drawn += bare.run(tables[i % 2]);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(drawn);
        const double program = std::chrono::duration<double>(t1 - t0).count() / kClicks;
        const double limit = std::chrono::duration<double>(t2 - t1).count() / kClicks;
        state.SetIterationTime(program);
        r.program.push_back(program * 1000);
        r.limit.push_back(limit * 1000);
    }
    if (shown != kClicks * int(state.iterations())) state.SkipWithError("no preview shown");
    r.report(state);
}

}  // namespace

BENCHMARK(BM_StartUp_ProcessToFirstPaint)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeClick_Certificate1ToDrawnPreview)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchqt::runBenchmarks(argc, argv, benchRoot); }
