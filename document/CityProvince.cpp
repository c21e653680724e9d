// Town and province names typed into the learner form, remembered in the
// settings file (tables `city` and `province`, column `name`).
#include "document/DocumentInternal.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

// Sets *path to the settings file's path even when the file is missing, so the message can name
// it; false means the error is already set and logged under tag.
bool settingsFile(classFunction& f, const char* tag, std::string* path) {
    *path = f.strFunGetSettingsFilePath(false);
    if (filesys::fileExists(*path)) return true;
    docstore::setError(f, textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(*path), tag, "");
    return false;
}

// Reads every name of the given table, in ascending order, into items; a null items still reads
// the rows but hands nothing back.
bool loadNames(classFunction& f, const char* table, const char* tag, std::vector<std::string>* items) {
    std::string path;
    if (!settingsFile(f, tag, &path)) return false;
    CppSQLite3DB db;
    try {
        db.OpenFile(path);
        std::vector<std::string> names;
        docstore::readRows(db, std::string("select * from `") + table + "` order by `name` ASC",
                           [&](CppSQLite3Query& q) {
                               // The callback never stops early, so readRows' result is not
                               // needed; a row without a readable name is kept as the fallback "".
                               names.push_back(q.StringByName("name", ""));
                               return true;
                           });
        // Replaced only once every row is read: a failure keeps the old items.
        if (items) *items = std::move(names);
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(f, std::string("Sql exception: ") + CppSQLite3Exception::CodeName(e.Code()), tag, "");
        return false;
    }
}

// Keeps one row per name: the update of a name to itself only counts matching rows, so a name
// already stored is a success and no second row is added.
bool addName(classFunction& f, const char* table, const char* tag, const std::string& name) {
    std::string path;
    if (!settingsFile(f, tag, &path)) return false;
    CppSQLite3DB db;
    try {
        db.OpenFile(path);
        std::string literal = sqltext::literal(name);
        // The update tells whether the name is stored already.
        if (db.ExecuteStatement(std::string("update `") + table + "` set `name`=" + literal + " where `name`=" +
                                literal) > 0) {
            db.CloseFile();
            return true;
        }
        // Reached only when the update matched no row; the result is true only when the insert
        // added one.
        int changed = db.ExecuteStatement(std::string("insert into `") + table + "`( `name` ) values( " + literal +
                                          " )");
        db.CloseFile();
        return changed > 0;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(f, std::string("Sql exception: ") + CppSQLite3Exception::CodeName(e.Code()), tag, "");
        return false;
    }
}

}  // namespace

// The city and province callers differ only in the table and the log tag, so both lists share the
// same reading and error paths.
bool classFunction::bFunStudentDataLoadCityList(std::vector<std::string>* items) {
    return loadNames(*this, "city", "bFunStudentDataLoadCityList()", items);
}

bool classFunction::bFunStudentDataLoadProvinceList(std::vector<std::string>* items) {
    return loadNames(*this, "province", "bFunStudentDataLoadProvinceList()", items);
}

// Each add from the form goes through the update-then-insert check, so entering the same town or
// province again leaves one row.
bool classFunction::bFunStudentDataAddCity(std::string name) {
    return addName(*this, "city", "bFunStudentDataAddCity()", name);
}

bool classFunction::bFunStudentDataAddProvince(std::string name) {
    return addName(*this, "province", "bFunStudentDataAddProvince()", name);
}
