// Export and import of the user's calibration file as a whole. The menu
// commands ask for the file; these members do the rest, messages included.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "layout/CalibSchema.h"
#include "platform/core/Dialogs.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

struct Direction {
    const char* functionLine;
    const char* logName;
};
const Direction kExport = {"Funkcja: EksportujPlikKalibracji()\n\n", "EksportujPlikKalibracji()"};
const Direction kImport = {"Funkcja: ImportujPlikKalibracji()\n\n", "ImportujPlikKalibracji()"};

bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void removeJournals(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) ::unlink((path + suffix).c_str());
}

// True when the file is an undamaged SQLite database holding calibration tables
// (and at most their work tables) with every column the loader reads, and no
// views, triggers, virtual tables or computed columns. Leaves the file in rollback-journal mode, so nothing but
// the file itself is needed beside it.
bool isCalibFile(const std::string& path) {
    try {
        CppSQLite3DB db;
        db.OpenForeignFile(path);
        {
            CppSQLite3Query q = db.RunQuery("pragma quick_check");
            if (q.AtEnd() || std::string(q.StringAt(0, "")) != "ok") return false;
        }
        std::string kind, name;
        if (db.FindSchemaExtra(&kind, &name)) return false;
        std::vector<std::string> tables;
        {
            CppSQLite3Query q = db.RunQuery("select type, name from sqlite_master");
            for (; !q.AtEnd(); q.Step()) {
                std::string type = q.StringAt(0, "");
                std::string name = q.StringAt(1, "");
                if (type != "table" || name.compare(0, 7, "sqlite_") == 0) continue;
                if (!calibschema::isCalibTable(name) && !calibschema::isWorkTable(name)) return false;
                tables.push_back(name);
            }
        }
        bool anyCalibTable = false;
        for (const std::string& table : tables) {
            anyCalibTable = anyCalibTable || calibschema::isCalibTable(table);
            std::set<std::string> columns;
            CppSQLite3Query q = db.RunQuery("pragma table_info(" + sqltext::ident(table) + ")");
            for (; !q.AtEnd(); q.Step()) columns.insert(q.StringByName("name", ""));
            for (const auto& col : calibschema::kColumns) {
                if (std::string(col.name) == "version") continue;  // the loader does without it
                if (!columns.count(col.name)) return false;
            }
        }
        if (!anyCalibTable) return false;
        db.ExecuteStatement("pragma journal_mode=delete");
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception&) {
        return false;
    }
}

}  // namespace

namespace {

// Shared body of the two commands: source is copied over target; an import
// (check set) goes through a checked temporary copy beside the target.
bool transferCalibFile(classFunction& f, const std::string& source, const std::string& target, const Direction& d,
                       bool check) {
    auto copyFailed = [&](int code) {
        std::ostringstream msg;
        msg << textcodec::ansi(d.functionLine) << textcodec::ansi("Błąd podczas próby kopiowania pliku\nz\n")
            << textcodec::pathText(source) << "\ndo\n"
            << textcodec::pathText(target) << textcodec::ansi("\nKod błędu: ") << code
            << textcodec::ansi("\n\nDane nie zostały zapisane.");
        f.vFunSetError(msg.str(), d.logName);
        platform::dialogs().message(f.wstrFunStreamToWide(f.ossError), L"Atrybuty", platform::Icon::Warning,
                                    platform::Buttons::Ok);
        return false;
    };
    auto refused = [&](const std::string& text) {
        f.vFunSetError(text, d.logName);
        platform::showError(f.wstrFunStreamToWide(f.ossError));
        return false;
    };

    // No data folder: nothing is copied, and nothing lands at the root.
    if (source.empty() || target.empty()) return copyFailed(ENOENT);
    if (sameFile(source, target))
        return refused(textcodec::ansi("Nie można skopiować pliku kalibracji na niego samego:\n") +
                       textcodec::pathText(source) + textcodec::ansi("\n\nDane nie zostały zapisane."));
    if (!check) {
        if (!filesys::copyFileAtomic(source, target, false)) return copyFailed(errno);
        return true;
    }

    // The checked file is the very file that is put in place.
    bool ok = filesys::copyFileAtomic(source, target, false, [&](const std::string& tmp) {
        if (!isCalibFile(tmp)) {
            removeJournals(tmp);
            return false;
        }
        // A journal left by the old file would be played into the new one.
        removeJournals(target);
        return true;
    });
    if (ok) return true;
    if (errno != ECANCELED) return copyFailed(errno);
    return refused(textcodec::ansi("Wybrany plik nie jest plikiem kalibracji:\n") + textcodec::pathText(source) +
                   textcodec::ansi("\n\nPlik kalibracji nie został zmieniony."));
}

}  // namespace

bool classFunction::bFunEksportujPlikKalibracji(std::string targetPath) {
    return transferCalibFile(*this, strFunGetCalibFilePath(false), targetPath, kExport, false);
}

bool classFunction::bFunImportujPlikKalibracji(std::string sourcePath) {
    return transferCalibFile(*this, sourcePath, strFunGetCalibFilePath(false), kImport, true);
}
