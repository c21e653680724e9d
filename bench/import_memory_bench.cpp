// Peak memory of the ".wel" import against the size of the file, for three
// files of about 101 MB: one whose first section is never closed (every line
// after it becomes a row of one learner), a realistic one of 5,484 learners,
// and one whose memo line runs to the end of the file without a line feed.
// Each import runs in a child process, whose peak resident size the parent
// takes from wait4(). The baseline, in the same run, is a child that streams
// the same file and inserts the same rows with bare SQLite in one
// transaction: the resident size any import of the file needs (it holds a
// line whole, so more for the one long line).
//
//   ./build/bench/import_memory_bench
//
// Counters: peak_MB (child's peak resident size), file_MB, peak_per_file.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "storage/classFunction.h"

namespace {

constexpr long kFileBytes = 101L << 20;
constexpr int kLearners = 5484;

const std::string& scratch() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/wel_membench.XXXXXX";
        std::string d = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        ::setenv("XDG_DATA_HOME", d.c_str(), 1);
        return d;
    }();
    return dir;
}

std::string field(long n) {
    return "<ZMIENNA_Pole" + std::to_string(n % 318) + "_STR1_DATA_EDIT>Warto\xB6\xE6 pola " + std::to_string(n) + "\n";
}

// Writes a file of about kFileBytes line by line; nothing of it stays in memory.
std::string makeFile(const char* name, const std::function<void(FILE*)>& fill) {
    std::string path = scratch() + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        fill(f);
        std::fclose(f);
    }
    return path;
}

const std::string& unclosedSection() {
    static std::string path = makeFile("niezamkniety.wel", [](FILE* f) {
        std::fputs("<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n</DANE UCZNIA>\n<WELMINENIE 1>\n", f);
        for (long n = 0; std::ftell(f) < kFileBytes; ++n) std::fputs(field(n).c_str(), f);
    });
    return path;
}

const std::string& realistic() {
    static std::string path = makeFile("realistyczny.wel", [](FILE* f) {
        const long perLearner = kFileBytes / kLearners;
        for (int l = 0; l < kLearners; ++l) {
            long start = std::ftell(f);
            std::fprintf(f,
                         "<DANE WELMINEN DLA: Kowalski %d>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>Jan\n"
                         "<Nazwisko_DATA_EDIT>Kowalski%d\n<PESEL_DATA_EDIT>%d\n</DANE UCZNIA>\n",
                         l, l, 80010100 + l);
            for (int s = 1; std::ftell(f) - start < perLearner - 64; ++s) {
                std::fprintf(f, "<WELMINENIE %d>\n", 1 + s % 9);
                for (int i = 0; i < 40 && std::ftell(f) - start < perLearner - 64; ++i)
                    std::fputs(field(i).c_str(), f);
                std::fprintf(f, "</WELMINENIE %d>\n", 1 + s % 9);
            }
            std::fputs("</KONIEC DANYCH WELMINEN>\n", f);
        }
    });
    return path;
}

const std::string& unbrokenLine() {
    static std::string path = makeFile("jedna_linia.wel", [](FILE* f) {
        std::fputs("<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n</DANE UCZNIA>\n<WELMINENIE 1>\n"
                   "<ZMIENNA_Uwagi_STR1_DATA_MEMO>",
                   f);
        const std::string chunk(1 << 20, 'a');
        while (std::ftell(f) < kFileBytes) std::fputs(chunk.c_str(), f);
    });
    return path;
}

// The bare import: every line holding ">" after the first group line becomes
// one row of one table, inserted by a prepared statement, one transaction.
int bareImport(const std::string& source, const std::string& target) {
    ::unlink(target.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(target.c_str(), &db) != SQLITE_OK) return 1;
    sqlite3_exec(db, "create table t( id TEXT, comp_name TEXT, value TEXT ); begin transaction;", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into t values( 'S', ?, ? )", -1, &st, nullptr);
    FILE* in = std::fopen(source.c_str(), "rb");
    if (!in) return 1;
    char* line = nullptr;
    size_t cap = 0;
    ssize_t n;
    while ((n = ::getline(&line, &cap, in)) > 0) {
        const char* gt = static_cast<const char*>(std::memchr(line, '>', size_t(n)));
        if (!gt) continue;
        sqlite3_bind_text(st, 1, line, int(gt - line), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, gt + 1, int(line + n - gt - 1), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    std::free(line);
    std::fclose(in);
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit transaction;", nullptr, nullptr, nullptr);
    return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}

int programImport(const std::string& source, const std::string& target) {
    classFunction f;
    return f.bFunImportDataFromFile(target, source) ? 0 : 1;
}

// Runs work in a child process; its peak resident size in bytes, or -1.
long childPeak(const std::function<int()>& work) {
    pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) ::_exit(work());
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss * 1024L;
}

void measure(benchmark::State& state, const std::string& source, bool bare) {
    std::string target = scratch() + (bare ? "/bare.sqtmp" : "/data_tmp.sqtmp");
    long peak = 0;
    for (auto _ : state) {
        peak = childPeak([&] { return bare ? bareImport(source, target) : programImport(source, target); });
        if (peak < 0) state.SkipWithError("the import failed");
    }
    long fileBytes = 0;
    if (FILE* f = std::fopen(source.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        fileBytes = std::ftell(f);
        std::fclose(f);
    }
    state.counters["peak_MB"] = double(peak) / (1 << 20);
    state.counters["file_MB"] = double(fileBytes) / (1 << 20);
    state.counters["peak_per_file"] = fileBytes ? double(peak) / double(fileBytes) : 0;
}

void BM_UnclosedSection_Bare(benchmark::State& s) { measure(s, unclosedSection(), true); }
void BM_UnclosedSection_Import(benchmark::State& s) { measure(s, unclosedSection(), false); }
void BM_Realistic_Bare(benchmark::State& s) { measure(s, realistic(), true); }
void BM_Realistic_Import(benchmark::State& s) { measure(s, realistic(), false); }
void BM_UnbrokenLine_Bare(benchmark::State& s) { measure(s, unbrokenLine(), true); }
void BM_UnbrokenLine_Import(benchmark::State& s) { measure(s, unbrokenLine(), false); }

BENCHMARK(BM_UnclosedSection_Bare)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UnclosedSection_Import)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Realistic_Bare)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_Realistic_Import)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UnbrokenLine_Bare)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UnbrokenLine_Import)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The files are large: nothing is left behind.
    std::filesystem::remove_all(scratch());
    return 0;
}
