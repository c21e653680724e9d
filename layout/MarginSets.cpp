// Named margin sets of the print dialog, table `margin` of the settings file.
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

const struct {
    const char* name;
    int structMarginData::*field;
} kMarginColumns[] = {
    {"Page1X1", &structMarginData::Page1X1}, {"Page1Y1", &structMarginData::Page1Y1},
    {"Page1X2", &structMarginData::Page1X2}, {"Page1Y2", &structMarginData::Page1Y2},
    {"Page2X1", &structMarginData::Page2X1}, {"Page2Y1", &structMarginData::Page2Y1},
    {"Page2X2", &structMarginData::Page2X2}, {"Page2Y2", &structMarginData::Page2Y2},
};

std::string insertStatement(const structMarginData& set) {
    std::string columns = "`name`";
    std::string values = sqltext::literal(set.name);
    for (const auto& col : kMarginColumns) {
        columns += std::string(", ") + sqltext::ident(col.name);
        values += ", " + sqltext::literal(std::to_string(set.*col.field));
    }
    return "insert into `margin`(" + columns + ") values(" + values + ")";
}

structMarginData readRow(CppSQLite3Query& q) {
    structMarginData set;
    set.name = q.StringByName("name", "");
    for (const auto& col : kMarginColumns) set.*col.field = q.IntByName(col.name, 0);
    return set;
}

}  // namespace

bool classFunction::bFunMarginReadData(std::string path, RecordList<structMarginData>* list) {
    const char* tag = "bFunMarginReadData()";
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
        return false;
    }
    vFunClearList(list);
    int failure = -1;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        CppSQLite3Query q = db.RunQuery("select * from `margin`");
        while (!q.AtEnd()) {
            list->push_back(std::make_unique<structMarginData>(readRow(q)));
            q.Step();
        }
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("SqlException\n") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    return true;
}

bool classFunction::bFunMarginWriteNewSettings(std::string path, structMarginData* set) {
    const char* tag = "bFunMarginWriteNewSettings()";
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
        return false;
    }
    int changed = 0;
    int failure = -1;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        changed = db.ExecuteStatement(insertStatement(*set));
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("Sql exception: ") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    if (changed < 1) {
        vFunSetError(textcodec::ansi("Bład podczas próby dodania wpisu."), tag);
        return false;
    }
    return true;
}

bool classFunction::bFunMarginDeleteSettings(std::string path, std::string name) {
    const char* tag = "bFunMarginDeleteSettings()";
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
        return false;
    }
    int changed = 0;
    int failure = -1;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        changed = db.ExecuteStatement("delete from `margin` where `name`=" + sqltext::literal(name));
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("SqlException\n") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    if (changed < 1) {
        vFunSetError(textcodec::ansi("Błąd podczas próby skasowania ustawień ") + name, tag);
        return false;
    }
    return true;
}

bool classFunction::bFunMarginRestoreOriginal(std::string shippedPath, std::string userPath) {
    const char* tag = "bFunMarginRestoreOriginal()";
    for (const std::string* path : {&shippedPath, &userPath}) {
        if (!filesys::fileExists(*path)) {
            vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(*path), tag);
            return false;
        }
    }
    int failure = -1;
    try {
        CppSQLite3DB shipped;
        CppSQLite3DB user;
        shipped.OpenFile(shippedPath);
        user.OpenFile(userPath);
        user.ExecuteStatement("begin transaction;");
        user.ExecuteStatement("delete from `margin` where 1");
        {
            CppSQLite3Query q = shipped.RunQuery("select * from `margin`");
            while (!q.AtEnd()) {
                user.ExecuteStatement(insertStatement(readRow(q)));
                q.Step();
            }
        }
        // Closing without this commit discards the delete and the inserts.
        user.ExecuteStatement("commit transaction;");
        shipped.CloseFile();
        user.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("Sql exception: ") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    return true;
}
