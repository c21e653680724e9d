// The program's function library: one object (the main window's objFunction)
// whose members are the stores of every data file, the paths, the file
// operations and the text conversions. A failing member empties ossError,
// writes its Polish message there, logs it and returns false / -1 / "".
//
// Worker threads never use the main window's object: each makes a
// classFunction of its own, so its ossError is never read half-written.
//
// Subsystems declare their members in the fragments included in the class
// body below; each fragment belongs to its own folder.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "storage/CppSQLite3.h"
#include "storage/RecordList.h"
#include "document/DocumentTypes.h"
#include "layout/LayoutTypes.h"

class QPicture;
class QPainter;

// One row of the error log as the log viewer gets it. The fields are whole
// texts; the log viewer shows them as they are.
struct structLogRecord {
    std::string datetime;
    std::string fun;
    std::string info;
};

class classFunction {
public:
    classFunction() = default;
    classFunction(const classFunction&) = delete;
    classFunction& operator=(const classFunction&) = delete;

    std::ostringstream ossError;

    // Page pictures of the certificate being drawn and their recording painters.
    QPicture* pMetafilePage1 = nullptr;
    QPicture* pMetafilePage2 = nullptr;
    QPainter* pMetafileCanvasPage1 = nullptr;
    QPainter* pMetafileCanvasPage2 = nullptr;
    bool bCalibrationMode = false;

    // Error convention in one call: ossError := text (Windows-1250), then a log
    // row under logTag unless it is empty.
    void vFunSetError(const std::string& text, const std::string& logTag);
    // Folding of a user name (Windows-1250 bytes): Polish letters to ASCII.
    std::string strFunFoldUserName(std::string name);

    // --- log store -------------------------------------------------------------------
    void vFunSqlWriteLog(std::string fun, int kind);
    bool bFunSqlGetLogsData(RecordList<structLogRecord>* list);

    // --- text conversions (Windows-1250 <-> wide) --------------------------------------
    std::string strFunWideToAnsi(std::wstring text);
    std::wstring wstrFunAnsiToWide(std::string text);
    std::wstring wstrFunStreamToWide(std::ostringstream& stream);
    int iFunSqlEscapeQuotes(std::string& text);
    void vFunStrReplaceAll(std::string& text, std::string pattern, std::string replacement);

    // --- data folder and paths (UTF-8 file-system bytes, "/" separators) ---------------
    std::string strFunGetMainDirPath();
    std::string strFunGetProgramDirPath();
    std::string strFunGetTmpFilePath();
    std::string strFunGetSettingsFilePath(bool inProgramDir);
    std::string strFunGetCalibFilePath(bool inProgramDir);
    bool bFunCreateDirWithAccess(std::string path);

    // --- access rights and file operations ---------------------------------------------
    void vFunSetFilePermissions(const std::string& path);
    bool bFunDeleteTmpFile();
    bool bFunSetFileAttrNormal(std::string path);
    // flush false: a scratch copy made anew before each use (see filesys::copyFileAtomic).
    bool bFunCopyFile(std::string source, std::string target, bool failIfExists, bool flush = true);

    // --- settings store ------------------------------------------------------------------
    bool bFunSqlSettingWriteValue(std::string name, int value);
    bool bFunSqlSettingWriteValue(std::string name, std::string value);
    bool bFunSqlGetSettingsValue(std::string name, int* value);
    bool bFunSqlGetSettingsValue(std::string name, std::string* value);

#include "document/DocumentMembers.inc"
#include "layout/LayoutMembers.inc"
#include "render/RenderMembers.inc"
#include "maintenance/MaintenanceMembers.inc"

private:
    // The data-folder lookup; quiet when made on behalf of the log writer, so a
    // folder that cannot be had ends after one attempt to log.
    std::string strFunMainDir(bool report);
    bool bFunCreateDir(const std::string& path, bool report);
};
