// Fixture of the main-window tests: a fresh data folder, scripted dialogs, the
// main window with its passive windows and the program's document store, and
// stand-in data-entry forms (a few edits each, with the real forms' row ids
// and learner field names). A stand-in store with a trivial import format
// serves the import tests.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "app/Application.h"
#include "app/DataForms.h"
#include "app/DocumentAccess.h"
#include "app/GlownaUnit.h"
#include "forms/FormServices.h"
#include "maintenance/SQLImportUnit.h"
#include "maintenance/WaitUnit.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "support/TestEnv.h"

namespace mwtest {

inline QApplication& qapp() {
    static int argc = 1;
    static char* argv[] = {(char*)"t", nullptr};
    // Never destroyed: Qt's input devices outlive a static application object.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The permission bits of a file or folder, -1 when there is none.
inline int modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// A symbolic link a save may meet: where it points, whether another user
// owns it, and words of the refusal it gets (none for a sound link).
struct LinkCase {
    const char* what;
    std::string to;
    bool foreign;
    const char* why;
};
inline bool isLink(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
// Makes the case's link at path; false when it cannot be made here (only
// root can give a link to another user).
inline bool makeLink(const LinkCase& c, const std::string& path) {
    ::unlink(path.c_str());
    if (c.foreign && ::geteuid() != 0) return false;
    bool made = ::symlink(c.to.c_str(), path.c_str()) == 0 && (!c.foreign || ::lchown(path.c_str(), 65534, 65534) == 0);
    if (!made) ADD_FAILURE() << "cannot make the link " << path;
    return made;
}

// Runs work in a forked child and gives its wait status. With ordinaryUser,
// when the tests run as root (who may write any folder), the child is
// uid/gid 65534 and tree is handed to that user for the while; the tree is
// the parent's again afterwards.
inline int inChild(const std::string& tree, bool ordinaryUser, const std::function<bool()>& work) {
    bool drop = ordinaryUser && ::geteuid() == 0;
    auto handTo = [&](uid_t user, gid_t group) {
        for (auto& e : std::filesystem::recursive_directory_iterator(tree)) ::lchown(e.path().c_str(), user, group);
        ::lchown(tree.c_str(), user, group);
    };
    if (drop) handTo(65534, 65534);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (drop && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (drop) handTo(::geteuid(), ::getegid());
    return status;
}

// Runs the work under an ordinary user: in a child process when the tests
// run as root, whose exit code is the result; 0 when work returned true.
// A file marked unchangeable (root's chattr +i) while it lives, where the
// file system keeps the mark and the tests may set it (marked() says).
class Unchangeable {
public:
    explicit Unchangeable(std::string path) : path_(std::move(path)) { marked_ = set(true); }
    ~Unchangeable() {
        if (marked_) set(false);
    }
    Unchangeable(const Unchangeable&) = delete;
    Unchangeable& operator=(const Unchangeable&) = delete;
    bool marked() const { return marked_; }

private:
    bool set(bool on) {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        return done;
    }
    std::string path_;
    bool marked_ = false;
};

inline int asOrdinaryUser(const std::string& tree, const std::function<bool()>& work) {
    if (::geteuid() != 0) return work() ? 0 : 1;
    int status = inChild(tree, true, work);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// A stand-in form: named edits whose rows carry the form's id.
class StubForm : public QDialog {
public:
    StubForm(std::string rowId, std::vector<std::string> names) : id(std::move(rowId)) {
        for (auto& n : names) {
            auto* e = new QLineEdit(this);
            e->setObjectName(QString::fromStdString(n));
            edits.emplace_back(n, e);
        }
    }
    QLineEdit* edit(const std::string& name) {
        for (auto& e : edits)
            if (e.first == name) return e.second;
        return nullptr;
    }
    void clearForm() {
        for (auto& e : edits) e.second->clear();
    }
    void collect(RecordList<structDataRow>* rows) {
        for (auto& e : edits)
            rows->push_back(std::make_unique<structDataRow>(
                structDataRow{id, e.first, textcodec::wideToCp1250(e.second->text().toStdWString())}));
    }
    void load(RecordList<structDataRow>* rows) {
        clearForm();
        for (auto& r : *rows)
            if (r->id == id)
                if (QLineEdit* e = edit(r->comp_name)) e->setText(QString::fromStdWString(textcodec::cp1250ToWide(r->value)));
    }
    std::string id;
    std::vector<std::pair<std::string, QLineEdit*>> edits;
};

// The document store as the program keeps it: one table per learner.
class SqliteStore : public app::DocumentStore {
public:
    bool studentsList(classFunction& f, const std::string& path, std::vector<app::LearnerEntry>* out) override {
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            std::vector<std::string> tables;
            CppSQLite3Query q = db.RunQuery("select name from sqlite_master where type='table' and name not like 'sqlite_%'");
            for (; !q.AtEnd(); q.Step()) tables.push_back(q.StringAt(0, ""));
            q.Release();
            for (auto& t : tables) {
                auto value = [&](const char* comp) {
                    CppSQLite3Query v = db.RunQuery("select value from " + sqltext::ident(t) +
                                                    " where id='DANE UCZNIA' and comp_name=" + sqltext::literal(comp));
                    return v.AtEnd() ? std::string() : std::string(v.StringAt(0, ""));
                };
                out->push_back({value("Nazwisko_DATA_EDIT") + " " + value("Imie_DATA_EDIT"), t});
            }
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError(std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()), "");
            return false;
        }
    }
    bool loadCertData(classFunction& f, const std::string& path, const std::string& table,
                      RecordList<structDataRow>* out) override {
        try {
            CppSQLite3DB db;
            db.OpenFile(path);
            if (!db.HasTable(table)) {
                f.vFunSetError("Tablica nie istnieje: \n" + table, "");
                return false;
            }
            CppSQLite3Query q = db.RunQuery("select id, comp_name, value from " + sqltext::ident(table));
            for (; !q.AtEnd(); q.Step())
                out->push_back(std::make_unique<structDataRow>(
                    structDataRow{q.StringAt(0, ""), q.StringAt(1, ""), q.StringAt(2, "")}));
            ++loads;
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError(std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()), "");
            return false;
        }
    }
    bool replaceCertData(classFunction& f, const std::string& path, const std::string& table,
                         RecordList<structDataRow>* rows, const std::string* previousTable = nullptr) override {
        if (!filesys::fileExists(path)) {
            f.vFunSetError("Plik nie istnieje: \n" + path, "");
            return false;
        }
        CppSQLite3DB db;
        try {
            db.OpenFile(path);
            db.ExecuteStatement("begin transaction;");
            if (previousTable) db.ExecuteStatement("drop table if exists " + sqltext::ident(*previousTable));
            db.ExecuteStatement("drop table if exists " + sqltext::ident(table));
            db.ExecuteStatement("create table " + sqltext::ident(table) + "(id TEXT, comp_name TEXT, value TEXT)");
            for (auto& r : *rows) {
                db.ExecuteStatement("insert into " + sqltext::ident(table) + " values(" + sqltext::literal(r->id) +
                                    "," + sqltext::literal(r->comp_name) + "," + sqltext::literal(r->value) + ")");
                if (platform::Progress* p = platform::waitProgress()) p->step();
            }
            db.ExecuteStatement("commit transaction;");
            return true;
        } catch (CppSQLite3Exception& e) {
            f.vFunSetError(std::string("SQLite exception: ") + CppSQLite3Exception::CodeName(e.Code()), "");
            return false;
        }
    }
    bool deleteTable(classFunction& f, const std::string& path, const std::string& table) override {
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement("drop table if exists " + sqltext::ident(table));
        return true;
    }
    // Older text documents here: one learner a line, "surname;first name;pesel";
    // a line "BROKEN" fails the import after the lines before it were written.
    bool importDataFromFile(classFunction& f, const std::string& target, const std::string& source,
                            structHiddenGroups*) override {
        std::string text = testenv::readFile(source);
        std::istringstream in(text);
        std::string line;
        {
            CppSQLite3DB db;
            db.OpenFile(target);
        }
        while (std::getline(in, line)) {
            if (line == "BROKEN") {
                f.vFunSetError("Uszkodzony plik importu", "bFunImportDataFromFile");
                return false;
            }
            std::string s = line.substr(0, line.find(';'));
            std::string rest = line.substr(line.find(';') + 1);
            std::string n = rest.substr(0, rest.find(';'));
            std::string pesel = rest.substr(rest.find(';') + 1);
            RecordList<structDataRow> rows;
            rows.push_back(std::make_unique<structDataRow>(structDataRow{"DANE UCZNIA", "Nazwisko_DATA_EDIT", s}));
            rows.push_back(std::make_unique<structDataRow>(structDataRow{"DANE UCZNIA", "Imie_DATA_EDIT", n}));
            rows.push_back(std::make_unique<structDataRow>(structDataRow{"DANE UCZNIA", "NumerPesel_DATA_EDIT", pesel}));
            if (!replaceCertData(f, target, "PESEL" + pesel, &rows)) return false;
        }
        return true;
    }
    int loads = 0;
};

// What a shown form does: type, then OK (true) or cancel (false).
using FormScript = std::function<bool(StubForm&)>;

class MainWindowTest : public testenv::DataFolderTest {
protected:
    SqliteStore store;
    std::unique_ptr<TFGlowna> main;
    std::unique_ptr<StubForm> learner;
    std::vector<std::unique_ptr<StubForm>> certs;
    std::unique_ptr<TFWait> wait;
    std::unique_ptr<TFSQLImport> import;
    std::unique_ptr<WaitProgress> waitBar;
    std::deque<FormScript> scripts;  // consumed by the shown forms, in order
    std::vector<std::string> shownForms;
    int learnerFormSaves = 0;

    static std::string certId(int n) { return n == 6 ? "WELMINENIE 1" : "WELMINENIE " + std::to_string(n); }

    void SetUp() override {
        qapp();
        wait = std::make_unique<TFWait>();
        FWait = wait.get();
        waitBar = std::make_unique<WaitProgress>(FWait);
        platform::setWaitProgress(waitBar.get());
        import = std::make_unique<TFSQLImport>();
        FSQLImport = import.get();
        makeWindow();
    }

    void TearDown() override {
        app::dataForms() = app::FormSet{};
        main.reset();
        platform::setWaitProgress(nullptr);
        FWait = nullptr;
        FSQLImport = nullptr;
        app::setDocumentStore(nullptr);
        forms::saveStudentData = nullptr;
    }

    // A new main window with fresh forms, as a new start of the program.
    void makeWindow() {
        app::dataForms() = app::FormSet{};
        main.reset();
        main = std::make_unique<TFGlowna>();
        main->strProgramDir = WEL_STAGE_DIR;
        forms::setLib(&main->objFunction);
        forms::saveStudentData = [this] { return bFunSaveStudentData(main.get()); };
        learner = std::make_unique<StubForm>(
            "DANE UCZNIA", std::vector<std::string>{"Nazwisko_DATA_EDIT", "Imie_DATA_EDIT", "NumerPesel_DATA_EDIT"});
        app::FormSet& set = app::dataForms();
        set.learner = hooks(*learner, "learner");
        set.setLearnerMode = [this](bool edit, const std::string& table) {
            editMode = edit;
            if (edit) editedTable = table;
        };
        certs.clear();
        for (int n = 1; n <= 9; ++n) {
            std::string field = "ZMIENNA_Pole" + std::to_string(n) + "_STR1_DATA_EDIT";
            certs.push_back(std::make_unique<StubForm>(certId(n), std::vector<std::string>{field}));
            set.cert[n - 1] = hooks(*certs.back(), "wel" + std::to_string(n));
        }
        set.showSchool = [this] {
            shownForms.push_back("school");
            main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
            return 1;
        };
    }

    app::DataForm hooks(StubForm& f, std::string name) {
        app::DataForm d;
        d.dialog = &f;
        d.clear = [&f] { f.clearForm(); };
        d.collect = [&f](RecordList<structDataRow>* r) { f.collect(r); };
        d.load = [&f](RecordList<structDataRow>* r) { f.load(r); };
        d.showModal = [this, &f, name] {
            shownForms.push_back(name);
            if (scripts.empty()) return 0;
            FormScript s = scripts.front();
            scripts.pop_front();
            if (!s(f)) return 0;
            // The learner form makes the working file of a new document.
            if (&f == learner.get()) {
                std::string tmp = main->objFunction.strFunGetTmpFilePath();
                if (!filesys::fileExists(tmp)) {
                    CppSQLite3DB db;
                    db.OpenFile(tmp);
                }
            }
            return forms::saveStudentData() ? 1 : 0;
        };
        return d;
    }

    bool editMode = false;
    std::string editedTable;

    bool start() { return vFunInitMainWindow(main.get()); }

    // Queues the learner form's typing.
    void typeLearner(const char* surname, const char* name, const char* pesel, bool ok = true) {
        std::string s = surname, n = name, p = pesel;
        scripts.push_back([s, n, p, ok](StubForm& f) {
            f.edit("Nazwisko_DATA_EDIT")->setText(Q(s.c_str()));
            f.edit("Imie_DATA_EDIT")->setText(Q(n.c_str()));
            f.edit("NumerPesel_DATA_EDIT")->setText(Q(p.c_str()));
            return ok;
        });
    }
    void addLearner(const char* surname, const char* name, const char* pesel) {
        typeLearner(surname, name, pesel);
        main->DodajUczniaToolButtonClick();
    }

    QStringList treeTexts() {
        QStringList out;
        for (int i = 0; i < main->TreeView->topLevelItemCount(); ++i) out << main->TreeView->topLevelItem(i)->text(0);
        return out;
    }
    QTreeWidgetItem* learnerNode(const char* display, int nth = 0) {
        for (int i = 0; i < main->TreeView->topLevelItemCount(); ++i)
            if (main->TreeView->topLevelItem(i)->text(0) == Q(display) && nth-- == 0)
                return main->TreeView->topLevelItem(i);
        return nullptr;
    }
    // Selects a node as a click or a key press does.
    void select(QTreeWidgetItem* node) {
        main->TreeView->setCurrentItem(node);
        node->setSelected(true);
    }
    void selectCert(const char* display, int cert, int nth = 0) { select(learnerNode(display, nth)->child(cert - 1)); }

    std::vector<std::wstring> texts() { return dialogs.messageTexts(); }
    bool shown(const char* utf8) {
        std::wstring w = textcodec::utf8ToWide(utf8);
        for (auto& t : dialogs.messageTexts())
            if (t.find(w) != std::wstring::npos) return true;
        return false;
    }
    std::string tmpFile() { return main->objFunction.strFunGetTmpFilePath(); }
    std::vector<std::string> folderEntries(const std::string& dir) {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // An end the user confirms after the save asked for did not happen (its
    // name dialog cancelled): the changes are left unsaved.
    bool endWithUnsavedChanges() {
        dialogs.queueAnswer(platform::Answer::Yes);  // save changes? -> the name dialog is cancelled
        dialogs.queueAnswer(platform::Answer::Ok);   // not saved
        dialogs.queueAnswer(platform::Answer::Yes);  // end work?
        return main->FormClose();
    }
    // The rows of one learner table of a document file.
    std::map<std::string, std::string> rowsOf(const std::string& file, const std::string& table) {
        std::map<std::string, std::string> out;
        CppSQLite3DB db;
        db.OpenFile(file);
        if (!db.HasTable(table)) return out;
        CppSQLite3Query q = db.RunQuery("select id, comp_name, value from " + sqltext::ident(table));
        for (; !q.AtEnd(); q.Step()) out[std::string(q.StringAt(0, "")) + "/" + q.StringAt(1, "")] = q.StringAt(2, "");
        return out;
    }
};

}  // namespace mwtest
