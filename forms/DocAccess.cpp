#include "forms/DocAccess.h"

#include <type_traits>

#include "forms/FormServices.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace forms::doc {

namespace {

// Until the document store's members are part of the library the forms use
// interim versions of their own with the same results and messages.
template <class F, class = void>
struct HasStore : std::false_type {};
template <class F>
struct HasStore<F, std::void_t<decltype(&F::bFunSqlTemplateReadData)>> : std::true_type {};

template <class F>
std::string pathOf(F& f) {
    if constexpr (HasStore<F>::value) {
        return f.strFunGetTemplateFilePath();
    } else {
        std::string dir = f.strFunGetMainDirPath();
        if (dir.empty()) return std::string();
        std::string path = dir + "/ustawienia/szablony.sqset";
        if (!filesys::fileExists(path)) {
            f.bFunCreateDirWithAccess(dir + "/ustawienia");
            CppSQLite3DB db;
            db.OpenFile(path);
            db.CloseFile();
        }
        return path;
    }
}

template <class F>
bool read(F& f, const std::string& path, const std::string& table, RecordList<structDataRow>* out) {
    if constexpr (HasStore<F>::value) {
        return f.bFunSqlTemplateReadData(path, table, out);
    } else {
        if (!filesys::fileExists(path)) {
            f.vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path),
                           "bFunSqlTemplateReadData()");
            return false;
        }
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            if (!db.HasTable(table)) return true;
            CppSQLite3Query q = db.RunQuery("select id, comp_name, value from " + sqltext::ident(table) + ";");
            while (!q.AtEnd()) {
                auto row = std::make_unique<structDataRow>();
                row->id = q.StringAt(0, "");
                row->comp_name = q.StringAt(1, "");
                row->value = q.StringAt(2, "");
                out->push_back(std::move(row));
                q.Step();
            }
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("SqlException\n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "bFunSqlTemplateReadData()");
            return false;
        }
    }
}

template <class F>
bool write(F& f, const std::string& path, const std::string& table, RecordList<structDataRow>* rows) {
    if constexpr (HasStore<F>::value) {
        return f.bFunSqlTemplateWriteData(path, table, rows);
    } else {
        if (!filesys::fileExists(path)) {
            f.vFunSetError(textcodec::ansi("Plik nie istnieje.\n\n") + textcodec::pathText(path),
                           "bFunSqlTemplateWriteData()");
            return false;
        }
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            db.ExecuteStatement("begin transaction;");
            db.ExecuteStatement("drop table if exists " + sqltext::ident(table) + ";");
            db.ExecuteStatement("create table " + sqltext::ident(table) + " ( id TEXT, comp_name TEXT, value TEXT );");
            for (const auto& r : *rows)
                db.ExecuteStatement("insert into " + sqltext::ident(table) + " values (" + sqltext::literal(r->id) +
                                    ", " + sqltext::literal(r->comp_name) + ", " + sqltext::literal(r->value) + ");");
            db.ExecuteStatement("commit transaction;");
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("SqlException\n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "bFunSqlTemplateWriteData()");
            return false;
        }
    }
}

template <class F>
bool loadNames(F& f, const char* table, std::vector<std::string>* out) {
    if constexpr (HasStore<F>::value) {
        return std::string(table) == "city" ? f.bFunStudentDataLoadCityList(out)
                                            : f.bFunStudentDataLoadProvinceList(out);
    } else {
        std::string path = f.strFunGetSettingsFilePath(false);
        std::string tag = std::string(table) == "city" ? "bFunStudentDataLoadCityList()"
                                                       : "bFunStudentDataLoadProvinceList()";
        out->clear();
        if (path.empty() || !filesys::fileExists(path)) {
            f.vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
            return false;
        }
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            db.ExecuteStatement(std::string("create table if not exists ") + table + " ( name TEXT );");
            CppSQLite3Query q = db.RunQuery(std::string("select name from ") + table + " order by name asc;");
            while (!q.AtEnd()) {
                out->push_back(q.StringAt(0, ""));
                q.Step();
            }
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("Sql exception: " + std::string(CppSQLite3Exception::CodeName(e.Code())), tag);
            return false;
        }
    }
}

template <class F>
bool addName(F& f, const char* table, const std::string& name) {
    if constexpr (HasStore<F>::value) {
        return std::string(table) == "city" ? f.bFunStudentDataAddCity(name) : f.bFunStudentDataAddProvince(name);
    } else {
        std::string path = f.strFunGetSettingsFilePath(false);
        std::string tag = std::string(table) == "city" ? "bFunStudentDataAddCity()" : "bFunStudentDataAddProvince()";
        if (path.empty() || !filesys::fileExists(path)) {
            f.vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
            return false;
        }
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            db.ExecuteStatement(std::string("create table if not exists ") + table + " ( name TEXT );");
            if (db.ExecuteStatement(std::string("update ") + table + " set name = " + sqltext::literal(name) +
                                    " where name = " + sqltext::literal(name) + ";") == 0)
                db.ExecuteStatement(std::string("insert into ") + table + " (name) values (" + sqltext::literal(name) +
                                    ");");
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("Sql exception: " + std::string(CppSQLite3Exception::CodeName(e.Code())), tag);
            return false;
        }
    }
}

template <class F>
bool dropTable(F& f, const std::string& path, const std::string& table) {
    if constexpr (HasStore<F>::value) {
        return f.bFunDeleteTable(path, table);
    } else {
        if (!filesys::fileExists(path)) {
            f.vFunSetError(textcodec::ansi("Plik nie istnieje: \n") + textcodec::pathText(path), "bFunDeleteTable");
            return false;
        }
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            if (db.HasTable(table)) db.ExecuteStatement("drop table " + sqltext::ident(table) + ";");
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("SQL exception: \n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "bFunDeleteTable()");
            return false;
        }
    }
}

template <class F>
int exists(F& f, const std::string& path, const std::string& table, bool create) {
    if constexpr (HasStore<F>::value) {
        return f.iFunCheckIsStudentExists(path, table, create);
    } else {
        try {
            if (!filesys::fileExists(path) && create && !path.empty()) {
                CppSQLite3DB db;
                db.OpenFile(path);
                db.CloseFile();
            }
            if (!filesys::fileExists(path)) {
                f.vFunSetError(textcodec::ansi("Plik nie istnieje: \n") + textcodec::pathText(path),
                               "iFunCheckIsStudentExists");
                return -1;
            }
            CppSQLite3DB db;
            db.OpenFile(path);
            return db.HasTable(table) ? 1 : 0;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError("SQLite exception: \n" + std::string(CppSQLite3Exception::CodeName(e.Code())), "iFunCheckIsStudentExists");
            return -1;
        }
    }
}

}  // namespace

std::string templateFilePath() { return pathOf(lib()); }
bool templateRead(const std::string& p, const std::string& t, RecordList<structDataRow>* o) { return read(lib(), p, t, o); }
bool templateWrite(const std::string& p, const std::string& t, RecordList<structDataRow>* r) { return write(lib(), p, t, r); }
bool loadCityList(std::vector<std::string>* out) { return loadNames(lib(), "city", out); }
bool loadProvinceList(std::vector<std::string>* out) { return loadNames(lib(), "province", out); }
bool addCity(const std::string& name) { return addName(lib(), "city", name); }
bool addProvince(const std::string& name) { return addName(lib(), "province", name); }
bool deleteTable(const std::string& p, const std::string& t) { return dropTable(lib(), p, t); }
int checkStudentExists(const std::string& p, const std::string& t, bool c) { return exists(lib(), p, t, c); }

}  // namespace forms::doc
