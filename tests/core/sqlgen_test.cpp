// The build-time generator of the shipped data files.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include "storage/CppSQLite3.h"
#include "support/TestEnv.h"

extern char** environ;

namespace {

using testenv::A;

// Exit status of sqlgen run with the arguments; -1 when it cannot be started.
int runSqlgen(std::vector<std::string> args) {
    std::string exe = testenv::stagedFile("tools/sqlgen/sqlgen");
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(Sqlgen, WritesPolishTextAsWindows1250AndRefusesTextTheCodePageLacks) {
    testenv::TempDataHome home;
    const std::string out = home.path("out.sqset");
    testenv::writeFile(home.path("a.sql"), "create table `t`( name TEXT );\n"
                                           "insert into `t` values('Zażółć gęślą jaźń');\n");
    ASSERT_EQ(runSqlgen({out, home.path("a.sql")}), 0);
    {
        CppSQLite3DB db;
        db.OpenFile(out);
        CppSQLite3Query q = db.RunQuery("select name from t");
        ASSERT_FALSE(q.AtEnd());
        EXPECT_EQ(std::string(q.StringAt(0, "")), A("Zażółć gęślą jaźń"));
    }

    // A Cyrillic letter would be shipped as "?": the file is not made at all.
    const std::string bad = home.path("bad.sqset");
    testenv::writeFile(home.path("b.sql"), "create table `t`( name TEXT );\ninsert into `t` values('Жук');\n");
    EXPECT_EQ(runSqlgen({bad, home.path("a.sql"), home.path("b.sql")}), 1);
    EXPECT_FALSE(testenv::exists(bad));
    EXPECT_FALSE(testenv::exists(bad + ".tmp"));

    EXPECT_EQ(runSqlgen({bad, home.path("missing.sql")}), 1);
    EXPECT_FALSE(testenv::exists(bad + ".tmp"));
}

}  // namespace
