// Start-up installation of the data folder from the shipped catalogue
// "ustawienia/pliki_kat.sqset" of the program folder.
#include <string>

#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

const char* const kTag = "bFunCheckFilesDir()";
const char* const kCatalogue = "ustawienia/pliki_kat.sqset";

std::string catalogueError() { return textcodec::ansi("Błąd podczas próby sprawdzenia wymaganych plików / katalogów.\n"); }

// A catalogue name as a path below the data and program folders: "\" becomes
// "/"; an absolute name or a ".." part would reach outside them and is refused.
bool confinedName(std::string name, std::string& out) {
    for (char& c : name)
        if (c == '\\') c = '/';
    if (!name.empty() && name[0] == '/') return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    out = name;
    return true;
}

std::string joined(const std::string& dir, const std::string& name) { return name.empty() ? dir : dir + "/" + name; }

}  // namespace

bool classFunction::bFunCheckFilesDir() { return bFunCheckFilesDirIn(strFunGetProgramDirPath()); }

bool classFunction::bFunCheckFilesDirIn(const std::string& programDir) {
    // No data folder: nothing may be installed anywhere else (the path routine
    // has put its own message into ossError).
    std::string dataDir = strFunGetMainDirPath();
    if (dataDir.empty()) return false;

    std::string catalogue = programDir + "/" + kCatalogue;
    std::string tmpDir = dataDir + "/tmp";
    if (!bFunCreateDirWithAccess(tmpDir)) return false;
    std::string copy = tmpDir + "/pliki_kat.sqset";
    if (!bFunCopyFile(catalogue, copy, false)) return false;
    if (!filesys::fileExists(copy)) {
        vFunSetError(catalogueError() + textcodec::ansi("Plik nie istnieje: ") + textcodec::pathText(copy), kTag);
        return false;
    }

    auto refuse = [&](const std::string& name) {
        vFunSetError(catalogueError() + textcodec::ansi("Niedozwolona ścieżka w katalogu plików: ") +
                         textcodec::pathText(name),
                     kTag);
        return false;
    };

    CppSQLite3DB db;
    CppSQLite3Query q;
    std::string statement;
    auto closeAll = [&] {
        try {
            q.Release();
            db.CloseFile();
        } catch (...) {
        }
    };
    try {
        db.OpenFile(copy);
        statement = "select * from `dir`";
        q = db.RunQuery(statement);
        while (!q.AtEnd()) {
            std::string name;
            if (!confinedName(q.StringByName("name", ""), name)) {
                std::string raw = q.StringByName("name", "");
                closeAll();
                return refuse(raw);
            }
            if (!name.empty() && !bFunCreateDirWithAccess(joined(dataDir, name))) {
                closeAll();
                return false;
            }
            q.Step();
        }
        q.Release();

        statement = "select * from `files`";
        q = db.RunQuery(statement);
        while (!q.AtEnd()) {
            std::string raw = q.StringByName("name", "");
            int flag = q.IntByName("update", 0);
            std::string name;
            if (!confinedName(raw, name) || name.empty()) {
                closeAll();
                return refuse(raw);
            }
            std::string target = joined(dataDir, name);
            std::string source = joined(programDir, name);
            bool copied = true;
            if (flag != 0) copied = bFunCopyFile(source, target, false);
            else if (!filesys::fileExists(target)) copied = bFunCopyFile(source, target, true);
            if (!copied) {
                closeAll();
                return false;
            }
            statement = "update `files` set `update`='0' where `name`=" + sqltext::literal(raw);
            db.ExecuteStatement(statement);
            q.Step();
        }
        q.Release();
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        closeAll();
        vFunSetError(std::string("Sql exception: ") + CppSQLite3Exception::CodeName(e.Code()) + "\nQuery:\n" +
                         statement,
                     kTag);
        return false;
    } catch (...) {
        closeAll();
        vFunSetError("Sql unknown exception\n\nQuery:\n" + statement, kTag);
        return false;
    }
    return true;
}
