// A save killed half-way, or failing half-way, leaves the old document whole.
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWinFixture.h"

using namespace mwtest;
using namespace testenv;

namespace {

class FaultSaveTest : public MainWindowTest {
protected:
    std::string doc;
    std::string saved;

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        doc = home.path("grupa.sqwel");
        addLearner("Nowak", "Anna", "70010112345");
        dialogs.queueFile(doc);
        ASSERT_TRUE(main->bFunSave());
        saved = readFile(doc);
        // A large working file, so the copy is cut well inside it.
        addLearner("Lis", "Ola", "72010112345");
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement("create table `PESEL99` as with recursive n(i) as (select 1 union all select i+1 from n "
                            "where i < 4000) select 'DANE UCZNIA' as id, 'Uwagi_DATA_EDIT' as comp_name, "
                            "hex(randomblob(500)) as value from n");
        db.CloseFile();
        ASSERT_GT(std::filesystem::file_size(tmpFile()), 4u << 20);
    }

    // Runs Save in a child process whose files may not grow beyond limit bytes.
    // killBySignal: the write kills the process (SIGXFSZ); else it fails (EFBIG).
    int saveInChild(bool killBySignal) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, killBySignal ? SIG_DFL : SIG_IGN);
            struct rlimit lim{1 << 20, 1 << 20};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            dialogs.clear();
            main->Zapisz1Click();
            // Only reached when the save did not end the process.
            ::_exit(main->bModified && texts().size() == 1 ? 10 : 11);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    void expectOldDocumentWhole() {
        EXPECT_EQ(readFile(doc), saved);
        CppSQLite3DB db;
        db.OpenFile(doc);
        CppSQLite3Query check = db.RunQuery("pragma integrity_check");
        EXPECT_STREQ(check.StringAt(0, ""), "ok");
        check.Release();
        EXPECT_TRUE(db.HasTable("PESEL70010112345"));
        EXPECT_FALSE(db.HasTable("PESEL72010112345"));
    }
};

TEST_F(FaultSaveTest, ProcessKilledHalfWayThroughTheSave) {
    int status = saveInChild(true);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    expectOldDocumentWhole();
    // The next save goes through and replaces it, and the killed save's
    // temporary copy (a whole document) does not outlive it.
    main->Zapisz1Click();
    EXPECT_EQ(readFile(doc), readFile(tmpFile()));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.root())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(FaultSaveTest, WriteFailingHalfWayReportsAndKeepsTheDocument) {
    int status = saveInChild(false);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 10);  // the message shown, the document still modified
    expectOldDocumentWhole();
    // A failed save leaves no temporary file beside the document.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(home.root())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

}  // namespace
