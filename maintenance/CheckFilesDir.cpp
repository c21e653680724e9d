// Start-up installation of the data folder from the shipped catalogue
// "ustawienia/pliki_kat.sqset" of the program folder.
#include <sys/stat.h>
#include <sqlite3.h>
#include <unistd.h>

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

// The target already is what copying the source over it would leave: a file
// of its own, with the rights a copy gets and the source's bytes. Rewriting
// it would change nothing but cost a flush of the whole file at every start.
bool alreadyCopied(const std::string& source, const std::string& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 07777) != 0600 ||
        st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;
    return filesys::sameContents(source, target);
}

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
    // The working copy is scratch, replaced before every read and read by no
    // one else, so nothing of it has to survive a crash: it is not flushed.
    std::string copy = tmpDir + "/pliki_kat.sqset";
    if (!bFunCopyFile(catalogue, copy, false, false)) return false;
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
    // The marks of the rows handled before a failure stay, as they did when
    // each row was written on its own.
    auto closeAll = [&] {
        try {
            q.Release();
            if (db.Handle() && !sqlite3_get_autocommit(db.Handle())) db.ExecuteStatement("commit transaction;");
        } catch (...) {
        }
        try {
            db.CloseFile();
        } catch (...) {
        }
    };
    try {
        db.OpenFile(copy);
        // For the same reason its marks need no journal on disk nor flushing.
        // Only speed hangs on these: a file that refuses them fails at its
        // first query as it would without them.
        try {
            db.ExecuteStatement("pragma synchronous=OFF;");
            db.RunQuery("pragma journal_mode=MEMORY;");
        } catch (CppSQLite3Exception&) {
        }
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

        // The marks go in as one write instead of one each.
        statement = "begin transaction;";
        db.ExecuteStatement(statement);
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
            if (flag != 0) copied = alreadyCopied(source, target) || bFunCopyFile(source, target, false);
            else if (!filesys::fileExists(target)) copied = bFunCopyFile(source, target, true);
            if (!copied) {
                closeAll();
                return false;
            }
            statement = "update `files` set `update`='0' where `name`=" + sqltext::literal(raw);
            // Rows that already hold what the mark stores (as the column keeps it)
            // are left out, so a row already marked costs no write.
            db.ExecuteStatement(statement + " and `update` is not '0'");
            q.Step();
        }
        q.Release();
        statement = "commit transaction;";
        db.ExecuteStatement(statement);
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
