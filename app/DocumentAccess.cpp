#include "app/DocumentAccess.h"

#include <type_traits>

#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace app {

namespace {

// The document store's members of classFunction, found by their names: the
// main window builds on whichever library it is linked with.
template <class F, class = void>
struct HasDocumentStore : std::false_type {};
template <class F>
struct HasDocumentStore<F, std::void_t<decltype(&F::bFunGetStudentsList), decltype(&F::bFunReplaceCertData),
                                       decltype(&F::bFunLoadCertData), decltype(&F::bFunDeleteTable),
                                       decltype(&F::bFunImportDataFromFile)>> : std::true_type {};

template <class M>
struct ListItemOf;
template <class C, class R, class P, class T>
struct ListItemOf<R (C::*)(P, RecordList<T>*)> {
    using type = T;
};

template <class F>
bool unavailable(F& f) {
    f.vFunSetError(textcodec::ansi("Obsługa plików zaświadczeń nie jest dostępna w tej wersji programu."), "");
    return false;
}

template <class F>
bool listOf(F& f, const std::string& path, std::vector<LearnerEntry>* out) {
    if constexpr (HasDocumentStore<F>::value) {
        using Item = typename ListItemOf<decltype(&F::bFunGetStudentsList)>::type;
        RecordList<Item> items;
        bool ok = f.bFunGetStudentsList(path, &items);
        for (auto& it : items) out->push_back({it->display, it->table});
        return ok;
    } else {
        return unavailable(f);
    }
}

template <class F>
bool load(F& f, const std::string& path, const std::string& table, RecordList<structDataRow>* out) {
    if constexpr (HasDocumentStore<F>::value) return f.bFunLoadCertData(path, table, out);
    else return unavailable(f);
}

template <class F>
bool replace(F& f, const std::string& path, const std::string& table, RecordList<structDataRow>* rows) {
    if constexpr (HasDocumentStore<F>::value) return f.bFunReplaceCertData(path, table, rows);
    else return unavailable(f);
}

template <class F>
bool drop(F& f, const std::string& path, const std::string& table) {
    if constexpr (HasDocumentStore<F>::value) return f.bFunDeleteTable(path, table);
    else return unavailable(f);
}

template <class F>
bool import(F& f, const std::string& target, const std::string& source) {
    if constexpr (HasDocumentStore<F>::value) return f.bFunImportDataFromFile(target, source);
    else return unavailable(f);
}

class LibraryStore : public DocumentStore {
public:
    bool studentsList(classFunction& f, const std::string& path, std::vector<LearnerEntry>* out) override {
        return listOf(f, path, out);
    }
    bool loadCertData(classFunction& f, const std::string& path, const std::string& table,
                      RecordList<structDataRow>* out) override {
        return load(f, path, table, out);
    }
    bool replaceCertData(classFunction& f, const std::string& path, const std::string& table,
                         RecordList<structDataRow>* rows) override {
        return replace(f, path, table, rows);
    }
    bool deleteTable(classFunction& f, const std::string& path, const std::string& table) override {
        return drop(f, path, table);
    }
    bool importDataFromFile(classFunction& f, const std::string& target, const std::string& source) override {
        return import(f, target, source);
    }
};

LibraryStore libraryStore;
DocumentStore* installed = nullptr;

}  // namespace

DocumentStore& documentStore() { return installed ? *installed : libraryStore; }
void setDocumentStore(DocumentStore* store) { installed = store; }

}  // namespace app

namespace app {

namespace {
template <class F, class = void>
struct HasCalibTransfer : std::false_type {};
template <class F>
struct HasCalibTransfer<F, std::void_t<decltype(&F::bFunEksportujPlikKalibracji),
                                       decltype(&F::bFunImportujPlikKalibracji)>> : std::true_type {};
template <class F, class = void>
struct HasCalibUpgrade : std::false_type {};
template <class F>
struct HasCalibUpgrade<F, std::void_t<decltype(std::declval<F&>().bFunCalibCheckChanges(std::string(),
                                                                                         std::string()))>>
    : std::true_type {};

template <class F>
int exportOf(F& f, const std::string& target) {
    if constexpr (HasCalibTransfer<F>::value) return f.bFunEksportujPlikKalibracji(target) ? 1 : 0;
    else return -1;
}
template <class F>
int importOf(F& f, const std::string& source) {
    if constexpr (HasCalibTransfer<F>::value) return f.bFunImportujPlikKalibracji(source) ? 1 : 0;
    else return -1;
}
template <class F>
int upgradeOf(F& f, const std::string& programDir) {
    if constexpr (HasCalibUpgrade<F>::value)
        return f.bFunCalibCheckChanges(programDir + "/ustawienia/wel_kalibracja.sqset", f.strFunGetCalibFilePath(false))
                   ? 1
                   : 0;
    else
        return -1;
}
}  // namespace

int calibExport(classFunction& f, const std::string& target) { return exportOf(f, target); }
int calibImport(classFunction& f, const std::string& source) { return importOf(f, source); }
int calibCheckChanges(classFunction& f, const std::string& programDir) { return upgradeOf(f, programDir); }
bool libraryHasDocumentStore() { return HasDocumentStore<classFunction>::value; }

}  // namespace app
