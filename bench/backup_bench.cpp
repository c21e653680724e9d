// One backup run of a working file of 40 learners (about 12700 rows) against
// the physical limit of the same work: a plain flushed copy of the file into
// the same folder, renamed into place. Run by hand: ./build/bench/backup_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/FileSys.h"
#include "storage/classFunction.h"

namespace {

// A data folder of its own under /tmp, with a working file of 40 learners.
struct Fixture {
    std::string root;
    classFunction fn;
    Fixture() {
        char tmpl[] = "/tmp/wel_backup_bench.XXXXXX";
        root = ::mkdtemp(tmpl);
        ::setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        std::string tmp = fn.strFunGetTmpFilePath();
        CppSQLite3DB db;
        db.OpenFile(tmp);
        db.ExecuteStatement("begin");
        for (int l = 0; l < 40; ++l) {
            std::string t = "`PESEL800101" + std::to_string(10000 + l) + "`";
            db.ExecuteStatement("create table " + t + "(id TEXT, comp_name TEXT, value TEXT)");
            db.ExecuteStatement("insert into " + t +
                                " with recursive n(i) as (select 1 union all select i+1 from n where i < 318) "
                                "select 'WELMINENIE 1', 'ZMIENNA_Pole' || i || '_STR1_DATA_EDIT', "
                                "'Warto' || hex(randomblob(12)) from n");
        }
        db.ExecuteStatement("commit");
        db.CloseFile();
        ::mkdir((fn.strFunGetMainDirPath() + "/backup").c_str(), 0700);
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BackupRun(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        if (!f.fn.bFunBackupCopyFile()) state.SkipWithError("backup failed");
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(f.fn.strFunGetTmpFilePath()));
}

void BM_PlainFlushedCopy(benchmark::State& state) {
    Fixture& f = fixture();
    std::string source = f.fn.strFunGetTmpFilePath();
    std::string target = f.fn.strFunGetMainDirPath() + "/backup/plain.sqwel";
    for (auto _ : state)
        if (!filesys::copyFileAtomic(source, target, false)) state.SkipWithError("copy failed");
    state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(source));
}

BENCHMARK(BM_PlainFlushedCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
