#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

// Update the key's rows, insert one when none changed. The value is already
// an SQL literal.
bool writeSetting(classFunction& f, const std::string& name, const char* column, const std::string& literal) {
    std::string path = f.strFunGetSettingsFilePath(false);
    if (!filesys::fileExists(path)) {
        f.vFunSetError(textcodec::ansi("Plik nie istnieje.\n\n") + textcodec::pathText(path),
                       "bFunSqlSettingWriteValue()");
        return false;
    }
    CppSQLite3DB db;
    try {
        db.OpenFile(path.c_str());
        std::string update = std::string("update `settings` set `") + column + "`=" + literal +
                             " where `name`=" + sqltext::literal(name);
        if (db.ExecuteStatement(update) > 0) {
            db.CloseFile();
            return true;
        }
        std::string insert = std::string("insert into `settings`(`name`, `") + column + "`) values( " +
                             sqltext::literal(name) + ", " + literal + ")";
        int changed = db.ExecuteStatement(insert);
        db.CloseFile();
        return changed > 0;
    } catch (CppSQLite3Exception& e) {
        f.vFunSetError(std::string("SQLite exception: ") + CppSQLite3Exception::CodeName(e.Code()), "");
        return false;
    }
}

// Reads the first row of the key; read(query) takes the value out.
template <typename Read>
bool readSetting(classFunction& f, const std::string& name, Read read) {
    const char* tag = "bFunSqlGetSettingsValue()";
    std::string path = f.strFunGetSettingsFilePath(false);
    if (!filesys::fileExists(path)) {
        f.vFunSetError(textcodec::ansi("Plik nie istnieje:\n") + textcodec::pathText(path), tag);
        return false;
    }
    try {
        // Declared in here: an exception releases the cursor and closes the
        // file before it is reported.
        CppSQLite3DB db;
        db.OpenFile(path.c_str());
        CppSQLite3Query q = db.RunQuery("select * from `settings` where `name`=" + sqltext::literal(name));
        read(q);
        q.Release();
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        f.vFunSetError(std::string("SqlException:\n\n") + CppSQLite3Exception::CodeName(e.Code()), tag);
        return false;
    }
}

}  // namespace

bool classFunction::bFunSqlSettingWriteValue(std::string name, int value) {
    return writeSetting(*this, name, "int_value", sqltext::literal(std::to_string(value)));
}

bool classFunction::bFunSqlSettingWriteValue(std::string name, std::string value) {
    return writeSetting(*this, name, "text_value", sqltext::literal(value));
}

bool classFunction::bFunSqlGetSettingsValue(std::string name, int* value) {
    return readSetting(*this, name, [&](CppSQLite3Query& q) {
        // A missing row reads as 0, like a NULL value (a finished statement's
        // columns are NULL); the column is looked up all the same.
        *value = q.IntByName("int_value", 0);
    });
}

bool classFunction::bFunSqlGetSettingsValue(std::string name, std::string* value) {
    return readSetting(*this, name, [&](CppSQLite3Query& q) {
        const char* t = q.ValueByName("text_value");
        *value = t ? t : "";
    });
}
