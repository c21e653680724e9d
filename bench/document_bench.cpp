// Document store figures, each beside bare SQLite doing the same rows in the
// same run: saving one learner (318 rows), listing the learners of a
// 1000-learner document, importing a 1000-learner ".wel" file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "storage/classFunction.h"

namespace {

// Each learner has 318 rows: the surname and first-name rows, then 316 fields for i = 2 to 317.
constexpr int kRows = 318;
constexpr int kLearners = 1000;

// One document row, matching the three TEXT columns (id, comp_name, value) of every learner table.
struct Row {
    std::string id, comp_name, value;
};

// A scratch folder, also the data folder's home, so no log lands elsewhere.
const std::string& scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/wel_docbench.XXXXXX";
        std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        ::setenv("XDG_DATA_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

// Only the surname carries n. Field i goes to section "WELMINENIE " + (1 + i % 9), so i = 2 lands
// in "WELMINENIE 3" and i = 9 in "WELMINENIE 1". Each field value holds two non-ASCII bytes and a
// single quote.
std::vector<Row> learner(int n) {
    std::vector<Row> rows;
    rows.push_back({"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Kowalski" + std::to_string(n)});
    rows.push_back({"DANE UCZNIA", "Imie_DATA_EDIT", "Jan"});
    for (int i = 2; i < kRows; ++i)
        rows.push_back({"WELMINENIE " + std::to_string(1 + i % 9), "ZMIENNA_Pole" + std::to_string(i) + "_STR1_DATA_EDIT",
                        "Warto\xB6\xE6 o'" + std::to_string(i)});
    return rows;
}

// Builds the table name from an 11-digit number offset by n, e.g. n = 7 gives "PESEL80010100007".
// Each n below kLearners gets its own name.
std::string table(int n) { return "PESEL" + std::to_string(80010100000LL + n); }

// ---- bare SQLite helpers ----------------------------------------------------------------
void exec(sqlite3* db, const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }

// Prepares the statement once, then binds, steps and resets it for each row. When fixedId is
// given, it replaces the id of every row.
void bareInsert(sqlite3* db, const std::string& t, const std::vector<Row>& rows, const char* fixedId = nullptr) {
    sqlite3_stmt* st = nullptr;
    std::string sql = "insert into `" + t + "`( id, comp_name, value ) values( ?, ?, ? )";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    for (const auto& r : rows) {
        // With fixedId set, this reference extends the life of a temporary that ends with the row.
        // SQLITE_TRANSIENT makes SQLite copy it. The other two columns stay SQLITE_STATIC because
        // the rows outlive the step.
        const std::string& id = fixedId ? std::string(fixedId) : r.id;
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, r.comp_name.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, r.value.c_str(), -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// With the 60-second busy timeout, a locked database is waited on rather than failing at once.
sqlite3* bareOpen(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 60000);
    return db;
}

// ---- saving one learner -----------------------------------------------------------------
void BM_SaveLearner_BareSqlite(benchmark::State& state) {
    // Each iteration opens the file, drops and recreates the table, inserts the 318 rows in one
    // transaction and closes. It is the bare counterpart of one save by the store.
    std::string path = scratch() + "/save_bare.sqwel";
    auto rows = learner(1);
    for (auto _ : state) {
        sqlite3* db = bareOpen(path);
        exec(db, "begin transaction;");
        exec(db, "drop table if exists `" + table(1) + "`");
        exec(db, "create table `" + table(1) + "`( id TEXT, comp_name TEXT, value TEXT )");
        bareInsert(db, table(1), rows);
        exec(db, "commit transaction;");
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SaveLearner_Store(benchmark::State& state) {
    classFunction fn;
    std::string path = scratch() + "/save_store.sqwel";
    fn.iFunCheckIsStudentExists(path, "x", true);
    RecordList<structDataRow> list;
    // The store takes its rows as owned pointers, so the same 318 rows are copied into a
    // RecordList once, outside the timed loop.
    for (const auto& r : learner(1)) list.push_back(std::make_unique<structDataRow>(structDataRow{r.id, r.comp_name, r.value}));
    for (auto _ : state) {
        // Every iteration replaces the same table with the same rows. A false return marks the run
        // skipped but the loop keeps going.
        if (!fn.bFunReplaceCertData(path, table(1), &list)) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// ---- listing 1000 learners ----------------------------------------------------------------
const std::string& bigDocument() {
    // Built once per process. Any old file is removed first so the CREATE TABLEs start on an empty
    // file. All 1000 tables of 318 rows go in one transaction.
    static std::string path = [] {
        std::string p = scratch() + "/big.sqwel";
        std::remove(p.c_str());
        sqlite3* db = bareOpen(p);
        exec(db, "begin transaction;");
        for (int n = 0; n < kLearners; ++n) {
            exec(db, "create table `" + table(n) + "`( id TEXT, comp_name TEXT, value TEXT )");
            bareInsert(db, table(n), learner(n));
        }
        exec(db, "commit transaction;");
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// Returns the value column of the first "DANE UCZNIA" row with the given comp_name. It returns ""
// when there is no such row or the value is NULL. The table name is spliced in between backticks,
// while comp is bound.
std::string firstValue(sqlite3* db, const std::string& t, const char* comp) {
    sqlite3_stmt* st = nullptr;
    std::string sql = "select * from `" + t + "` where `id`='DANE UCZNIA' and `comp_name`=?";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    sqlite3_bind_text(st, 1, comp, -1, SQLITE_STATIC);
    std::string v;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const unsigned char* t2 = sqlite3_column_text(st, 2);
        v = t2 ? reinterpret_cast<const char*>(t2) : "";
    }
    sqlite3_finalize(st);
    return v;
}

void BM_ListLearners_BareSqlite(benchmark::State& state) {
    const std::string& path = bigDocument();
    for (auto _ : state) {
        sqlite3* db = bareOpen(path);
        std::vector<std::string> names;
        sqlite3_stmt* st = nullptr;
        // Lists every user table, leaving out SQLite's internal "sqlite_" tables. Each table then
        // costs two lookups, building the pair ("surname first-name", table).
        sqlite3_prepare_v2(db, "select name from sqlite_master where type='table' and name not like 'sqlite_%'", -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& n : names)
            out.emplace_back(firstValue(db, n, "Nazwisko_DATA_EDIT") + " " + firstValue(db, n, "Imie_DATA_EDIT"), n);
        sqlite3_close(db);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kLearners);
}

void BM_ListLearners_Store(benchmark::State& state) {
    const std::string& path = bigDocument();
    classFunction fn;
    for (auto _ : state) {
        RecordList<structStudentListItem> out;
        // A list of any other length than kLearners counts as a failure, as does a false return.
        if (!fn.bFunGetStudentsList(path, &out) || out.size() != size_t(kLearners)) state.SkipWithError("list failed");
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kLearners);
}

// ---- importing a 1000-learner ".wel" file -------------------------------------------------
// Learner part: 9 fields; certificate part: the other rows in nine sections.
struct Learner {
    // own is the learner part, written under "DANE UCZNIA"; certs holds the certificate rows with
    // their section ids.
    std::vector<Row> own, certs;
};

// own starts with the PESEL digits, which are the same as table(n) without its prefix. Then come
// rows 0 to 7 with an empty id, nine fields in all. certs takes rows 9 to 317, which is 309 rows.
const std::vector<Learner>& welLearners() {
    static std::vector<Learner> all = [] {
        std::vector<Learner> v;
        for (int n = 0; n < kLearners; ++n) {
            Learner l;
            auto rows = learner(n);
            l.own.push_back({"", "PESEL_DATA_EDIT", std::to_string(80010100000LL + n)});
            for (int i = 0; i < 8; ++i) l.own.push_back({"", rows[i].comp_name, rows[i].value});
            for (int i = 9; i < kRows; ++i) l.certs.push_back(rows[i]);
            v.push_back(std::move(l));
        }
        return v;
    }();
    return all;
}

// Each learner's header carries the surname (own[1]). A section tag is written each time the id
// changes. Consecutive rows cycle through i % 9, so every row gets its own section block: row 9
// goes in "WELMINENIE 1", row 10 in "WELMINENIE 2".
const std::string& welFile() {
    static std::string path = [] {
        std::string p = scratch() + "/big.wel";
        std::ofstream out(p, std::ios::binary);
        for (const auto& l : welLearners()) {
            out << "<DANE WELMINEN DLA: " << l.own[1].value << ">\n<DANE UCZNIA>\n";
            for (const auto& r : l.own) out << "<" << r.comp_name << ">" << r.value << "\n";
            out << "</DANE UCZNIA>\n";
            std::string section;
            for (const auto& r : l.certs) {
                if (r.id != section) {
                    if (!section.empty()) out << "</" << section << ">\n";
                    section = r.id;
                    out << "<" << section << ">\n";
                }
                out << "<" << r.comp_name << ">" << r.value << "\n";
            }
            // certs is never empty, so section holds the last id here and its closing tag can be
            // written unconditionally.
            out << "</" << section << ">\n</KONIEC DANYCH WELMINEN>\n";
        }
        return p;
    }();
    return path;
}

// The physical limit of the import: the same tables and rows from memory in
// one transaction on one connection, written without synchronous commits and
// flushed once at the end.
void BM_ImportWel_BareSqlite(benchmark::State& state) {
    std::string path = scratch() + "/import_bare.sqtmp";
    const auto& learners = welLearners();
    for (auto _ : state) {
        // Removed each iteration so CREATE TABLE never meets a table from the previous run.
        std::remove(path.c_str());
        sqlite3* db = bareOpen(path);
        // Commits skip fsync and the journal stays in memory. Durability is paid for only by the
        // single fsync after close.
        exec(db, "PRAGMA synchronous=OFF;");
        exec(db, "PRAGMA journal_mode=MEMORY;");
        exec(db, "begin transaction;");
        for (const auto& l : learners) {
            // Same name as table(n), built from own[0], the PESEL field.
            std::string t = "PESEL" + l.own[0].value;
            exec(db, "create table `" + t + "`( id TEXT, comp_name TEXT, value TEXT )");
            // own rows carry an empty id, so the learner part is stored under "DANE UCZNIA",
            // matching the layout bigDocument reads.
            bareInsert(db, t, l.own, "DANE UCZNIA");
            bareInsert(db, t, l.certs);
        }
        exec(db, "commit transaction;");
        sqlite3_close(db);
        int fd = ::open(path.c_str(), O_RDONLY);
        ::fsync(fd);
        ::close(fd);
    }
    state.SetItemsProcessed(state.iterations() * kLearners);
}

void BM_ImportWel_Store(benchmark::State& state) {
    const std::string& source = welFile();
    std::string path = scratch() + "/import_store.sqtmp";
    classFunction fn;
    for (auto _ : state) {
        if (!fn.bFunImportDataFromFile(path, source)) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * kLearners);
}

}  // namespace

BENCHMARK(BM_SaveLearner_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLearner_Store)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLearners_BareSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLearners_Store)->Unit(benchmark::kMillisecond);
// Each iteration writes 1000 tables, so three iterations are run three times and only the
// aggregates are reported.
BENCHMARK(BM_ImportWel_BareSqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportWel_Store)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    // Called before any benchmark so that XDG_DATA_HOME points into the scratch folder before the
    // store first touches it.
    scratch();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Leave nothing behind in /tmp.
    std::string dir = scratch();
    for (const char* f : {"/save_bare.sqwel", "/save_store.sqwel", "/big.sqwel", "/big.wel", "/import_bare.sqtmp",
                          "/import_store.sqtmp"})
        std::remove((dir + f).c_str());
    return 0;
}
