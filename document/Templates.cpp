// The school-data templates file: one table of rows per template.
#include <sqlite3.h>

#include "document/DocumentInternal.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

// Builds the template file's path under the "ustawienia" folder of the data folder, making that
// folder when it is missing and making an empty file when none exists yet. The path is still
// returned when the folder cannot be made, so the writer or reader reports the missing file.
std::string classFunction::strFunGetTemplateFilePath() {
    std::string dir = strFunGetMainDirPath();
    // No data folder: no path, so nothing is ever made at the file-system root.
    if (dir.empty()) return "";
    std::string settingsDir = dir + "/ustawienia";
    std::string path = settingsDir + "/szablony.sqset";
    if (!filesys::dirExists(settingsDir) && !bFunCreateDirWithAccess(settingsDir)) return path;
    if (!filesys::fileExists(path)) {
        // A failure here is met again, with its own message, by the writer or reader.
        CppSQLite3DB db;
        try {
            // The file is opened and closed with no statement in between, only so that the file
            // exists for the existence checks in the writer and reader.
            db.OpenFile(path);
            db.CloseFile();
        } catch (CppSQLite3Exception&) {
            docstore::abandon(db);
        }
    }
    return path;
}

// Replaces the whole table named table with the given rows. With null rows it leaves an empty
// table. It returns false, without touching the file, when the file is missing.
bool classFunction::bFunSqlTemplateWriteData(std::string path, std::string table, RecordList<structDataRow>* rows) {
    const char* tag = "bFunSqlTemplateWriteData()";
    if (!filesys::fileExists(path)) {
        docstore::setError(*this, textcodec::ansi("Plik nie istnieje.\n\n") + textcodec::pathText(path), tag, "");
        return false;
    }
    CppSQLite3DB db;
    // Set only while the drop statement runs, so that the catch block can tell a failed drop from
    // other failures.
    bool dropping = false;
    try {
        db.OpenFile(path);
        // Drop, creation and rows commit together: a failed write keeps the
        // previous template whole.
        db.ExecuteStatement("begin transaction;");
        dropping = true;
        db.ExecuteStatement("drop table if exists " + sqltext::ident(table));
        dropping = false;
        db.ExecuteStatement(docstore::createRowTable(table));
        if (rows) {
            for (const auto& row : *rows) {
                std::string insert = docstore::insertRow(table, row->id, row->comp_name, row->value);
                // A result of 0 from an insert counts as a failed row. The open transaction is
                // given up through docstore::abandon before the report, so none of the new rows
                // stay.
                if (db.ExecuteStatement(insert) == 0) {
                    docstore::abandon(db);
                    // The statement is shown; the log row names only the step and the table.
                    std::string text = textcodec::ansi("Błąd zapisu danych.\n\n");
                    docstore::report(*this, text + insert, text + "insert into " + sqltext::ident(table), tag);
                    return false;
                }
            }
        }
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        // SQLITE_TOOBIG from any step after the drop is reported as school data that is too long.
        if (e.Code() == SQLITE_TOOBIG && !dropping)
            docstore::setError(*this, docstore::tooLongText("DANE SZKOLY"), tag, "");
        else if (dropping)
            docstore::setError(*this, textcodec::ansi("Błąd podczas próby kasowania tablicy \"") + table + "\"", tag,
                               "");
        else
            docstore::setError(*this, std::string("SqlException\n") + CppSQLite3Exception::CodeName(e.Code()), tag,
                               "");
        return false;
    }
}

// Fills out with the table's rows. The list is cleared only after the file check, so a missing
// file leaves out as it was. A file without the table gives an empty list and true.
bool classFunction::bFunSqlTemplateReadData(std::string path, std::string table, RecordList<structDataRow>* out) {
    const char* tag = "bFunSqlTemplateReadData()";
    if (!filesys::fileExists(path)) {
        docstore::setError(*this, textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag, "");
        return false;
    }
    vFunClearList(out);
    CppSQLite3DB db;
    try {
        db.OpenFile(path);
        if (db.HasTable(table)) {
            docstore::readRows(db, "select * from " + sqltext::ident(table), [&](CppSQLite3Query& q) {
                auto row = std::make_unique<structDataRow>();
                // Each column is read by name, with "" when it is empty. When out is null, the
                // rows are read and then dropped.
                row->id = q.StringByName("id", "");
                row->comp_name = q.StringByName("comp_name", "");
                row->value = q.StringByName("value", "");
                if (out) out->push_back(std::move(row));
                return true;
            });
        }
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        // Rows read before the exception stay in out.
        docstore::abandon(db);
        docstore::setError(*this, std::string("SqlException\n") + CppSQLite3Exception::CodeName(e.Code()), tag, "");
        return false;
    }
}
