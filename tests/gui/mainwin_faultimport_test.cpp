// An import killed half-way, or failing half-way, leaves the working file as
// it was: the learners go into a staging file written without flushes, which
// replaces the working file only when complete. A learner the import cannot
// take is named in the message.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWinFixture.h"
#include "maintenance/SQLImportUnit.h"
#include "platform/core/Progress.h"

using namespace mwtest;
using namespace testenv;

namespace {

class FaultImportTest : public MainWindowTest {
protected:
    std::string wel;
    std::string before;

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        addLearner("Nowak", "Anna", "70010112345");
        main->bModified = false;  // Import asks nothing
        before = readFile(tmpFile());
        // 300 learners of about 4 KB each: the staging file outgrows the limit well inside.
        wel = home.path("duzy.wel");
        std::ofstream out(wel, std::ios::binary);
        for (int n = 0; n < 300; ++n) {
            out << "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<Nazwisko_DATA_EDIT>Lis" << n
                << "\n<Imie_DATA_EDIT>Ola\n<PESEL_DATA_EDIT>" << 72010100000LL + n << "\n</DANE UCZNIA>\n<WELMINENIE 4>\n";
            for (int f = 0; f < 40; ++f) out << "<ZMIENNA_Pole" << f << "_STR1_DATA_EDIT>" << std::string(100, 'a') << "\n";
            out << "</WELMINENIE 4>\n</KONIEC DANYCH WELMINEN>\n";
        }
    }

    // Runs Import in a child process whose files may not grow beyond 256 KB.
    // killBySignal: the write kills the process (SIGXFSZ); else it fails (EFBIG).
    int importInChild(bool killBySignal) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, killBySignal ? SIG_DFL : SIG_IGN);
            struct rlimit lim{256 << 10, 256 << 10};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            // Threads do not survive fork(): Qt's painting threads would never
            // answer, so the child draws no progress window.
            FSQLImport = nullptr;
            platform::setImportProgress(nullptr);
            dialogs.clear();
            dialogs.queueFile(wel);
            main->Importuj1Click();
            // Only reached when the import did not end the process.
            ::_exit(texts().size() == 1 && treeTexts() == QStringList({Q("Nowak Anna")}) ? 10 : 11);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    void expectWorkingFileAsItWas() {
        EXPECT_EQ(readFile(tmpFile()), before);
        EXPECT_FALSE(exists(tmpFile() + "-journal"));
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        CppSQLite3Query check = db.RunQuery("pragma integrity_check");
        EXPECT_STREQ(check.StringAt(0, ""), "ok");
        check.Release();
        EXPECT_TRUE(db.HasTable("PESEL70010112345"));
        EXPECT_FALSE(db.HasTable("PESEL72010100000"));
    }
};

TEST_F(FaultImportTest, ProcessKilledHalfWayThroughTheImport) {
    int status = importInChild(true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    expectWorkingFileAsItWas();
    // The next import starts afresh over the leftover staging file and goes through.
    dialogs.clear();
    dialogs.queueFile(wel);
    main->Importuj1Click();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(main->TreeView->topLevelItemCount(), 300);
    EXPECT_FALSE(exists(tmpFile() + ".import"));
}

TEST_F(FaultImportTest, AKilledImportLeavesNothingPastTheNextStart) {
    int status = importInChild(true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    std::string staging = tmpFile() + ".import";
    ASSERT_TRUE(exists(staging));
    makeWindow();
    ASSERT_TRUE(start());
    EXPECT_FALSE(exists(staging));
    for (const char* side : filesys::kSqliteSideFiles) EXPECT_FALSE(exists(staging + side)) << side;
}

TEST_F(FaultImportTest, StartRemovesOnlyLeftoversOfTheProgramsOwnNaming) {
    std::string data = dataDir() + "/";
    std::string calib = data + "ustawienia/.wel_kalibracja.sqset.";
    std::string mine = home.path("moj.txt");
    writeFile(mine, "moje");
    const char* leftovers[] = {"data_tmp.sqtmp.import", "data_tmp.sqtmp.import-journal", ".data_tmp.sqtmp.~wel~Ab12Cd"};
    const char* calibLeftovers[] = {"~wel~Ab12Cd", "~wel~Ab12Cd-journal", "~wel~x9Y8z7"};
    const char* foreign[] = {"data_tmp.sqtmp.import2", ".data_tmp.sqtmp.~wel~Ab12", ".data_tmp.sqtmp.~wel~Ab12Cd.txt",
                             "data_tmp.sqtmp.~wel~Ab12Cd", ".data_tmp.sqtmp.Ab12Cd", "notatki.import"};
    for (const char* n : leftovers) writeFile(data + n, "stare");
    for (const char* n : calibLeftovers) writeFile(calib + n, "stare");
    for (const char* n : foreign) writeFile(data + n, "moje");
    // Named like leftovers, but no files of the program's own: a folder, and a link to the user's file.
    ::mkdir((calib + "~wel~Qq11Qq").c_str(), 0700);
    ASSERT_EQ(::symlink(mine.c_str(), (calib + "~wel~Ll22Ll").c_str()), 0);

    makeWindow();
    ASSERT_TRUE(start());
    for (const char* n : leftovers) EXPECT_FALSE(exists(data + n)) << n;
    for (const char* n : calibLeftovers) EXPECT_FALSE(exists(calib + n)) << n;
    for (const char* n : foreign) EXPECT_EQ(readFile(data + n), "moje") << n;
    EXPECT_TRUE(exists(calib + "~wel~Qq11Qq"));
    EXPECT_TRUE(exists(calib + "~wel~Ll22Ll"));
    EXPECT_EQ(readFile(mine), "moje");
    EXPECT_TRUE(filesys::fileExists(data + "ustawienia/wel_kalibracja.sqset"));
}

TEST_F(FaultImportTest, StartLeavesWhatHoldsTheImportNameButIsNoFileOfTheUsers) {
    std::string staging = tmpFile() + ".import";
    std::string mine = home.path("moj.sqwel");
    struct Case {
        const char* what;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
    };
    const Case cases[] = {
        {"a link to the user's file", [&](const std::string& p) { return ::symlink(mine.c_str(), p.c_str()) == 0; }},
        {"a link to nowhere", [&](const std::string& p) { return ::symlink(home.path("nic").c_str(), p.c_str()) == 0; }},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }},
        {"another owner's file",
         [](const std::string& p) {
             writeFile(p, "cudze");
             return ::geteuid() == 0 && ::chown(p.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(mine, "moje");
        std::filesystem::remove_all(staging);
        if (!c.make(staging)) continue;
        // Its journal beside it belongs to it and stays too.
        writeFile(staging + "-journal", "dziennik");
        makeWindow();
        ASSERT_TRUE(start());
        struct stat st;
        EXPECT_EQ(::lstat(staging.c_str(), &st), 0);
        EXPECT_TRUE(exists(staging + "-journal"));
        EXPECT_EQ(readFile(mine), "moje");
        std::filesystem::remove_all(staging);
        ::unlink((staging + "-journal").c_str());
    }
}

TEST_F(FaultImportTest, WriteFailingHalfWayReportsAndKeepsTheWorkingFile) {
    int status = importInChild(false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10);  // one message, the tree as it was
    expectWorkingFileAsItWas();
    EXPECT_FALSE(exists(tmpFile() + ".import"));
}

TEST_F(FaultImportTest, SecondLearnerOfOneTableNameIsNamedInPolishAndNothingChanges) {
    auto learner = [](const char* surname, const char* name, const char* pesel) {
        std::string block = std::string("<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<Nazwisko_DATA_EDIT>") + surname +
                            "\n<Imie_DATA_EDIT>" + name + "\n";
        if (pesel) block += std::string("<PESEL_DATA_EDIT>") + pesel + "\n";
        return block + "</DANE UCZNIA>\n<WELMINENIE 4>\n<ZMIENNA_Pole_STR1_DATA_EDIT>a\n</WELMINENIE 4>\n"
                       "</KONIEC DANYCH WELMINEN>\n";
    };
    struct Case {
        const char* what;
        std::string file;
        const char* learner;  // the second learner, as read
        const char* wrong;
    } cases[] = {
        {"same PESEL", learner("Ślusarz", "Jadwiga", "72010100000") + learner("Żółkiewska", "Łucja", "72010100000"),
         "Żółkiewska Łucja", "Numer PESEL 72010100000 ma w tym pliku także jeden z wcześniejszych słuchaczy."},
        {"no PESEL field", learner("Kłos", "Ewelina", nullptr) + learner("Kąkol", "Ewa", nullptr), "Kąkol Ewa",
         "Ten słuchacz nie ma w pliku numeru PESEL, tak samo jak jeden z wcześniejszych słuchaczy."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = home.path("zajęcia.wel");
        writeFile(source, A(c.file.c_str()));
        dialogs.clear();
        dialogs.queueFile(source);
        main->Importuj1Click();
        ASSERT_EQ(dialogs.shown.size(), 2u);  // the file dialog, then the box
        const auto& box = dialogs.shown[1];
        EXPECT_EQ(box.caption, L"B\u0142\u0105d");
        EXPECT_EQ(box.icon, platform::Icon::Error);
        const std::string text = textcodec::wideToUtf8(box.text);
        EXPECT_EQ(text.rfind("Import danych z pliku:\n" + source + "\nzostał przerwany na słuchaczu:\n" + c.learner +
                                 "\n\n" + c.wrong,
                             0),
                  0u)
            << text;
        // The store's own text follows on lines of its own.
        EXPECT_NE(text.find("\n\nSQLite exception: \nSQLITE_ERROR[1]: table "), std::string::npos) << text;
        // Nothing of the open document changed.
        EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
        EXPECT_FALSE(main->bModified);
        expectWorkingFileAsItWas();
        // The log names neither learner.
        for (const std::string& row : logRows())
            for (const char* value : {"72010100000", "Żółkiewska", "Łucja", "Kąkol"})
                EXPECT_EQ(row.find(A(value)), std::string::npos) << row;
    }
}

// Throws from inside the import once it has written this many rows.
class ThrowingProgress : public platform::Progress {
public:
    explicit ThrowingProgress(int rows) : rows_(rows) { platform::setImportProgress(this); }
    ~ThrowingProgress() override { platform::setImportProgress(nullptr); }
    void setRange(int, int) override {}
    void setPosition(int p) override {
        if (++written_ == rows_) throw std::runtime_error("przerwany import");
        pos_ = p;
    }
    int position() const override { return pos_; }
    void setLabel(const std::string&) override {}

private:
    int rows_, written_ = 0, pos_ = 0;
};

TEST_F(FaultImportTest, AnImportThatFailsLeavesNoStagingFile) {
    const std::string twice = home.path("dwa_razy.wel");
    // Every learner, then the first one again.
    const std::string all = readFile(wel);
    const std::string end = "</KONIEC DANYCH WELMINEN>\n";
    writeFile(twice, all + all.substr(0, all.find(end) + end.size()));
    struct Case {
        const char* what;
        std::string file;
        int throwAtRow;  // 0: the import ends on its own
    } cases[] = {
        {"an exception half-way", wel, 500},
        {"a learner the store refuses", twice, 0},
    };
    const std::string staging = tmpFile() + ".import";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        dialogs.queueFile(c.file);
        if (c.throwAtRow) {
            ThrowingProgress thrower(c.throwAtRow);
            EXPECT_THROW(main->Importuj1Click(), std::runtime_error);
        } else {
            main->Importuj1Click();
            EXPECT_EQ(texts().size(), 1u);
        }
        EXPECT_FALSE(exists(staging));
        for (const char* side : filesys::kSqliteSideFiles) EXPECT_FALSE(exists(staging + side)) << side;
        EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
        expectWorkingFileAsItWas();
    }
}

}  // namespace
