#include "layout/LayoutStore.h"

#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace layoutstore {

bool fileThere(classFunction& f, const std::string& path, const char* tag, const char* missingText) {
    if (filesys::fileExists(path)) return true;
    f.vFunSetError(textcodec::ansi(missingText) + textcodec::pathText(path), tag);
    return false;
}

bool changeRows(classFunction& f, const std::string& path, const std::string& sql, const char* tag,
                const char* errorPrefix, const std::string& noChangeText) {
    if (!fileThere(f, path, tag)) return false;
    int changed = 0;
    if (!withFile(f, path, tag, errorPrefix, [&](CppSQLite3DB& db) { changed = db.ExecuteStatement(sql); }))
        return false;
    if (changed > 0) return true;
    f.vFunSetError(noChangeText, tag);
    return false;
}

}  // namespace layoutstore
