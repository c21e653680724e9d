// What the main window uses of the document store, in one place: the learner
// list, a learner's rows, the one-transaction replace of a learner, the drop
// and the import of an older text document.
#pragma once

#include <string>
#include <vector>

#include "storage/RecordList.h"
#include "document/DocumentTypes.h"

class classFunction;

namespace app {

struct LearnerEntry {
    std::string display;  // "surname first-name", Windows-1250
    std::string table;    // "PESEL..." table of the working file
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;
    virtual bool studentsList(classFunction& f, const std::string& path, std::vector<LearnerEntry>* out) = 0;
    virtual bool loadCertData(classFunction& f, const std::string& path, const std::string& table,
                              RecordList<structDataRow>* out) = 0;
    // Drops the learner's table (and previousTable, when given) and writes it
    // anew with the rows, in one transaction.
    virtual bool replaceCertData(classFunction& f, const std::string& path, const std::string& table,
                                 RecordList<structDataRow>* rows, const std::string* previousTable) = 0;
    virtual bool deleteTable(classFunction& f, const std::string& path, const std::string& table) = 0;
    // hidden receives the learner groups the file's damage hid inside another
    // learner's data, whatever the result.
    virtual bool importDataFromFile(classFunction& f, const std::string& target, const std::string& source,
                                    structHiddenGroups* hidden) = 0;
};

// The installed store: the program's document store, or a test's.
DocumentStore& documentStore();
void setDocumentStore(DocumentStore* store);

}  // namespace app

namespace app {
// The layout store's operations the main window calls; each reports its own failure.
bool calibExport(classFunction& f, const std::string& target);
bool calibImport(classFunction& f, const std::string& source);
// The upgrade of the user's calibration from the copy in programDir (message in ossError).
bool calibCheckChanges(classFunction& f, const std::string& programDir);
}  // namespace app
