/*
 * Each DocumentStore operation is passed straight to the matching classFunction member by a
 * private library store, which serves unless a test installs its own through setDocumentStore. The
 * calibration helpers forward to classFunction in the same way.
 */
#include "app/DocumentAccess.h"

#include "storage/classFunction.h"

namespace app {

namespace {

// The program's own store: the document store's members of classFunction.
class LibraryStore : public DocumentStore {
public:
    bool studentsList(classFunction& f, const std::string& path, std::vector<LearnerEntry>* out) override {
        RecordList<structStudentListItem> items;
        bool ok = f.bFunGetStudentsList(path, &items);
        // Rows read before a failure are still appended, and out is added to, never cleared.
        for (auto& it : items) out->push_back({it->display, it->table});
        return ok;
    }
    bool loadCertData(classFunction& f, const std::string& path, const std::string& table,
                      RecordList<structDataRow>* out) override {
        return f.bFunLoadCertData(path, table, out);
    }
    bool replaceCertData(classFunction& f, const std::string& path, const std::string& table,
                         RecordList<structDataRow>* rows, const std::string* previousTable) override {
        return f.bFunReplaceCertData(path, table, rows, previousTable);
    }
    bool deleteTable(classFunction& f, const std::string& path, const std::string& table) override {
        return f.bFunDeleteTable(path, table);
    }
    bool importDataFromFile(classFunction& f, const std::string& target, const std::string& source,
                            structHiddenGroups* hidden) override {
        return f.bFunImportDataFromFile(target, source, hidden);
    }
};

LibraryStore libraryStore;
// A null here means the library store serves, so setDocumentStore(nullptr) restores it.
DocumentStore* installed = nullptr;

}  // namespace

DocumentStore& documentStore() { return installed ? *installed : libraryStore; }
void setDocumentStore(DocumentStore* store) { installed = store; }

bool calibExport(classFunction& f, const std::string& target) { return f.bFunEksportujPlikKalibracji(target); }
bool calibImport(classFunction& f, const std::string& source) { return f.bFunImportujPlikKalibracji(source); }
bool calibCheckChanges(classFunction& f, const std::string& programDir) {
    // The copy under programDir's "ustawienia" folder is compared with the user's calibration
    // file, whose path classFunction gives.
    return f.bFunCalibCheckChanges(programDir + "/ustawienia/wel_kalibracja.sqset", f.strFunGetCalibFilePath(false));
}

}  // namespace app
