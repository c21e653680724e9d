// The bare work the program's document actions are measured against: a
// kernel-side copy of a file with one flush, and SQLite reading the learner
// list's fields straight.
#pragma once

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace benchbare {

// One kernel-side copy and one flush.
inline void bareCopy(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    struct stat st;
    ::fstat(in, &st);
    off_t left = st.st_size;
    while (left > 0) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
        if (n <= 0) break;
        left -= n;
    }
    ::fsync(out);
    ::close(in);
    ::close(out);
}

// The learner list's bare reads: the catalogue, then both name fields of every table.
inline size_t bareReadLearnerNames(const std::string& doc) {
    sqlite3* db = nullptr;
    sqlite3_open(doc.c_str(), &db);
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &list, nullptr);
    std::vector<std::string> tables;
    while (sqlite3_step(list) == SQLITE_ROW) tables.emplace_back((const char*)sqlite3_column_text(list, 0));
    sqlite3_finalize(list);
    size_t bytes = 0;
    for (auto& t : tables) {
        std::string sql = "select value from `" + t +
                          "` where id='DANE UCZNIA' and comp_name in ('Nazwisko_DATA_EDIT','Imie_DATA_EDIT')";
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr);
        while (sqlite3_step(q) == SQLITE_ROW) bytes += size_t(sqlite3_column_bytes(q, 0));
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return bytes;
}

}  // namespace benchbare
