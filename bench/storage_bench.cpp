// Inserting one learner's 318 rows in one transaction: through the access
// layer (statement text built as the document store builds it) against bare
// SQLite calls with the same statements, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "storage/CppSQLite3.h"

namespace {

// Rows inserted per iteration; SetItemsProcessed multiplies it by the iterations, so both
// benchmarks report rows per second.
constexpr int kRows = 318;

std::string dbPath() {
    // Static, so both benchmarks and main share one file per process; the process id in the name
    // keeps two runs at once from sharing it.
    static std::string path = "/tmp/wel_bench_" + std::to_string(::getpid()) + ".sqlite";
    return path;
}

// Built once, before timing starts; the doubled quote in each value is SQL for one apostrophe, so
// row 3's value ends in o'3.
std::vector<std::string> inserts() {
    std::vector<std::string> out;
    for (int i = 0; i < kRows; ++i)
        out.push_back("insert into `PESEL80010112345`(id, comp_name, value) values('WELMINENIE 1', "
                      "'ZMIENNA_Pole" + std::to_string(i) + "_STR1_DATA_EDIT', 'Warto\xB6\xE6 o''" +
                      std::to_string(i) + "')");
    return out;
}

const char* kCreate = "create table `PESEL80010112345`( id TEXT, comp_name TEXT, value TEXT )";
const char* kDrop = "drop table if exists `PESEL80010112345`";

void BM_AccessLayer(benchmark::State& state) {
    auto rows = inserts();
    // Starts with no file left from an earlier run; inside the loop the drop makes every iteration
    // fill an empty table.
    std::remove(dbPath().c_str());
    for (auto _ : state) {
        CppSQLite3DB db;
        db.OpenFile(dbPath());
        db.ExecuteStatement(kDrop);
        db.ExecuteStatement(kCreate);
        db.ExecuteStatement("begin transaction;");
        // One RunQuery per statement, matching the prepare, step and finalize per row on the bare
        // side.
        for (const auto& sql : rows) db.RunQuery(sql);
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareSqlite(benchmark::State& state) {
    auto rows = inserts();
    std::remove(dbPath().c_str());
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(dbPath().c_str(), &db);
        // Waits up to 60 seconds on a locked database instead of failing at once.
        sqlite3_busy_timeout(db, 60000);
        sqlite3_exec(db, kDrop, nullptr, nullptr, nullptr);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin transaction;", nullptr, nullptr, nullptr);
        for (const auto& sql : rows) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_exec(db, "commit transaction;", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

// Registered first, so the bare figure is printed before the access layer's.
BENCHMARK(BM_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessLayer)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removed only after every benchmark has run.
    std::remove(dbPath().c_str());
    return 0;
}
