/*
 * Keeps the program's log database, logs.sqdb in the user's data folder. vFunSqlWriteLog adds one
 * row holding a UTC stamp, the caller's name and the current text of ossError to the "error" or
 * "info" table, making the table first when it is missing. bFunSqlGetLogsData reads every row of
 * "error" into a caller's list.
 */
#include <ctime>

#include "storage/FileSys.h"
#include "storage/LogStore.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace logstore {

std::string timeStamp(std::time_t when) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, hence the additions below.
    gmtime_r(&when, &t);
    std::ostringstream os;
    os << (t.tm_year + 1900) << '.' << (t.tm_mon + 1) << '.' << t.tm_mday << ' ' << t.tm_hour << ':' << t.tm_min
       << ':' << t.tm_sec;
    return os.str();
}

}  // namespace logstore

void classFunction::vFunSqlWriteLog(std::string fun, int kind) {
    // The folder is looked up without reporting, so a missing folder just skips the write.
    std::string dir = strFunMainDir(false);
    if (dir.empty()) return;
    std::string path = dir + "/logs.sqdb";
    std::string stamp = logstore::timeStamp(std::time(nullptr));
    try {
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        // Kind 0 goes to "error" and kind 1 to "info"; any other kind opens the file but writes
        // nothing.
        const char* table = kind == 0 ? "error" : kind == 1 ? "info" : nullptr;
        if (table) {
            if (!db.HasTable(table)) {
                std::string create = std::string("create table `") + table + "`( datetime TEXT, fun TEXT, info TEXT )";
                db.RunQuery(create);
            }
            std::string insert = std::string("insert into `") + table + "`(datetime, fun, info) values(" +
                                 sqltext::literal(stamp) + ", " + sqltext::literal(fun) + ", " +
                                 sqltext::literal(ossError.str()) + ")";
            db.RunQuery(insert);
            db.CloseFile();
        }
    } catch (CppSQLite3Exception& e) {
        // A failed write replaces ossError with the SQLite code's name, so the text meant for the
        // log is lost.
        ossError.str("");
        ossError << "SQL exception:\n" << CppSQLite3Exception::CodeName(e.Code());
    } catch (...) {
        ossError.str("");
        ossError << "SQL unknown exception";
    }
}

bool classFunction::bFunSqlGetLogsData(RecordList<structLogRecord>* list) {
    std::string dir = strFunGetMainDirPath();
    if (dir.empty()) return false;
    std::string path = dir + "/logs.sqdb";
    if (!filesys::fileExists(path)) return false;
    try {
        // Declared in here: an exception releases the cursor and closes the
        // file before it is reported.
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        // Only "error" rows are read; "info" rows never reach the list.
        CppSQLite3Query q = db.RunQuery("select * from `error`");
        while (!q.AtEnd()) {
            auto rec = std::make_unique<structLogRecord>();
            rec->datetime = q.StringByName("datetime", "");
            rec->fun = q.StringByName("fun", "");
            rec->info = q.StringByName("info", "");
            // Rows are appended after whatever the list already holds; it is not cleared first.
            list->push_back(std::move(rec));
            q.Step();
        }
        q.Release();
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        vFunSetError(std::string("Sql exception: ") + CppSQLite3Exception::CodeName(e.Code()),
                     "bFunSqlGetLogsData()");
        return false;
    }
}
