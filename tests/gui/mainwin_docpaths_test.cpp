// The paths around the document store: a working file left by a crash with
// its journal, files that are no documents, imports without learners, saves
// through links and into closed folders, learner tables with unusual names,
// and the one-copy lock.
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWinFixture.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {

class DocPathsTest : public MainWindowTest {
protected:
    // Each test starts with a started window and an empty dialog record, so the message counts
    // below include only what the test itself causes. A failed start is fatal here, and the test
    // body is then skipped.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();
    }

    // A process killed in the middle of a transaction on the file. Spilled:
    // the uncommitted pages already written over the file, its journal hot
    // beside it. Otherwise (a learner save killed early) the journal is not
    // flushed yet: its header still blank, the file untouched.
    void killInsideTransaction(const std::string& file, bool spilled = true) {
        // The child opens the file and dies by SIGKILL in the middle of the transaction, so no
        // destructor, rollback or close runs. The journal and any pages already written stay
        // exactly as a real crash leaves them.
        pid_t pid = ::fork();
        if (pid == 0) {
            CppSQLite3DB db;
            db.OpenFile(file);
            // A cache of only 10 pages makes SQLite spill dirty pages into the database file
            // before any commit. The spilled case depends on this; with a larger cache the new
            // table could stay in memory.
            db.ExecuteStatement("pragma cache_size=10");
            db.ExecuteStatement("begin transaction;");
            // In the unspilled case only this delete is pending. The check after the kill confirms
            // that the journal's first 8 bytes are still zero.
            db.ExecuteStatement("delete from `PESEL70010112345`");
            if (spilled) {
                db.ExecuteStatement("drop table `PESEL72010112345`");
                // Each row carries 500 random bytes as 1000 hex characters, so 3000 rows come to
                // about 3,000,000 characters, hundreds of pages. That is far beyond the 10-page
                // cache, so the spill is forced.
                db.ExecuteStatement("create table `PESEL99` as with recursive n(i) as (select 1 union all select "
                                    "i+1 from n where i < 3000) select 'x' as id, 'y' as comp_name, "
                                    "hex(randomblob(500)) as value from n");
            }
            ::kill(::getpid(), SIGKILL);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // WIFSIGNALED confirms that the child ended by the kill. The journal must then hold at
        // least 8 bytes, which also keeps the substr below in range.
        ASSERT_TRUE(WIFSIGNALED(status));
        std::string journal = readFile(file + "-journal");
        ASSERT_GE(journal.size(), 8u);
        if (!spilled) {
            ASSERT_EQ(journal.substr(0, 8), std::string(8, '\0'));
        }
    }

    // A document of its own: table name -> (surname, first name, number row or none).
    struct Learner {
        std::string table, surname, name;
        // Null leaves out the NumerPesel_DATA_EDIT row (see makeDocument), as the empty-name case
        // below needs.
        const char* pesel;
    };
    // Builds one three-column table per learner, with every row under the id 'DANE UCZNIA'. rowsOf
    // later returns such a row under the key 'DANE UCZNIA/Imie_DATA_EDIT'. Table names and values
    // pass through sqltext::ident and sqltext::literal rather than being pasted in raw.
    void makeDocument(const std::string& path, const std::vector<Learner>& learners) {
        CppSQLite3DB db;
        db.OpenFile(path);
        for (const Learner& l : learners) {
            std::string t = sqltext::ident(l.table);
            db.ExecuteStatement("create table " + t + " (id TEXT, comp_name TEXT, value TEXT)");
            auto row = [&](const char* comp, const std::string& value) {
                db.ExecuteStatement("insert into " + t + " values('DANE UCZNIA', " + sqltext::literal(comp) + ", " +
                                    sqltext::literal(value) + ")");
            };
            row("Nazwisko_DATA_EDIT", l.surname);
            row("Imie_DATA_EDIT", l.name);
            if (l.pesel) row("NumerPesel_DATA_EDIT", l.pesel);
        }
    }

    std::string integrity(const std::string& file) {
        CppSQLite3DB db;
        db.OpenFile(file);
        // Only the first row is read: 'ok' when SQLite finds no fault, otherwise the first problem
        // it lists.
        CppSQLite3Query q = db.RunQuery("pragma integrity_check");
        std::string out = q.StringAt(0, "");
        q.Release();
        return out;
    }

    // These are the two tables the crash helper touches: it empties PESEL70010112345 and drops
    // PESEL72010112345.
    void twoLearners() {
        addLearner("Nowak", "Anna", "70010112345");
        addLearner("Lis", "Ola", "72010112345");
    }
};

TEST_F(DocPathsTest, CrashLeftoverIsRolledBackBeforeItIsKeptAndLeavesNoJournal) {
    twoLearners();
    // The rows are read before the crash, so the kept copy can be compared with the last committed
    // state.
    auto anna = rowsOf(tmpFile(), "PESEL70010112345");
    auto ola = rowsOf(tmpFile(), "PESEL72010112345");
    // With the spill the file itself holds uncommitted pages, so only a rollback from the hot
    // journal gives back these rows.
    killInsideTransaction(tmpFile());

    // The next start keeps the learners as they were last committed.
    makeWindow();
    // The new start moves the working file aside into the backup folder, so neither it nor its
    // journal stays under the working name.
    ASSERT_TRUE(start());
    EXPECT_FALSE(exists(tmpFile()));
    EXPECT_FALSE(exists(tmpFile() + "-journal"));
    std::vector<std::string> kept = folderEntries(dataDir() + "/backup");
    ASSERT_EQ(kept.size(), 1u);
    std::string copy = dataDir() + "/backup/" + kept[0];
    EXPECT_EQ(integrity(copy), "ok");
    EXPECT_EQ(rowsOf(copy, "PESEL70010112345"), anna);
    EXPECT_EQ(rowsOf(copy, "PESEL72010112345"), ola);
    // The table created inside the killed transaction must be absent. Equal rows and this empty
    // result together show the journal was played back before the copy was kept.
    EXPECT_TRUE(rowsOf(copy, "PESEL99").empty());
    EXPECT_EQ(folderEntries(dataDir() + "/backup").size(), 1u);  // no journal beside the copy

    // The caller learns where the copy went.
    twoLearners();
    killInsideTransaction(tmpFile());
    std::vector<KeptCopy> rescued;
    // Called directly, the rescue reports each copy it kept along with the reason; the crash here
    // gives exactly one, with the reason Crash.
    ASSERT_TRUE(bFunRescueTmpFile(main.get(), &rescued));
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(rescued[0].why, KeptWork::Crash);
    EXPECT_EQ(integrity(rescued[0].path), "ok");
    EXPECT_EQ(rowsOf(rescued[0].path, "PESEL72010112345"), ola);
    EXPECT_FALSE(exists(tmpFile() + "-journal"));
}

TEST_F(DocPathsTest, AJournalKilledBeforeItsFlushNeverReachesTheBackupFolder) {
    twoLearners();
    auto anna = rowsOf(tmpFile(), "PESEL70010112345");
    killInsideTransaction(tmpFile(), false);

    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());
    EXPECT_FALSE(exists(tmpFile()));
    EXPECT_FALSE(exists(tmpFile() + "-journal"));
    std::vector<std::string> kept = folderEntries(dataDir() + "/backup");
    ASSERT_EQ(kept.size(), 1u) << "no journal beside the kept copy";
    std::string copy = dataDir() + "/backup/" + kept[0];
    EXPECT_EQ(integrity(copy), "ok");
    EXPECT_EQ(rowsOf(copy, "PESEL70010112345"), anna);
    // The notice names it, and the list offers it.
    ASSERT_EQ(texts().size(), 1u);
    // kept[0] is the bare entry name, so the single notice must contain at least that name.
    EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(kept[0])), std::wstring::npos);
}

TEST_F(DocPathsTest, AWorkingFileThatCannotBeMovedAsideStopsTheStart) {
    // ordinaryUser marks the case that runs under asOrdinaryUser, since a folder mode of 0500 does
    // not hold back a root process. In the journal case, a folder under the journal's name cannot
    // be read as a journal.
    struct Case {
        const char* what;
        bool ordinaryUser;
        std::function<void()> block, unblock;
    } cases[] = {
        {"journal that cannot be read", false,
         [&] { ::mkdir((tmpFile() + "-journal").c_str(), 0700); },
         [&] { ::rmdir((tmpFile() + "-journal").c_str()); }},
        {"backup folder that takes no new file", true,
         [&] { ::chmod((dataDir() + "/backup").c_str(), 0500); },
         [&] { ::chmod((dataDir() + "/backup").c_str(), 0700); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        twoLearners();
        std::string working = tmpFile();
        // The working file's bytes are captured before the failed start, to prove afterwards that
        // nothing of it was changed or moved.
        std::string before = readFile(working);
        auto failedStart = [&] {
            // Another user has a working file of its own: the same learners.
            std::string mine = tmpFile();
            if (mine != working) {
                makeWindow();
                // That start must succeed before the copy is made. The block is applied only after
                // it, so only the following start meets it.
                if (!start() || !filesys::copyFileAtomic(working, mine, false)) return false;
            }
            c.block();
            makeWindow();
            dialogs.clear();
            // All the checks are gathered into one bool, so the same lambda serves both the direct
            // call and asOrdinaryUser.
            bool ok = !start() && main->bCloseWithoutAsking && texts().size() == 1 &&
                      dialogs.shown[0].icon == platform::Icon::Error &&
                      texts()[0].find(textcodec::utf8ToWide(mine)) != std::wstring::npos &&
                      shown("Program zostanie zamknięty.") &&
                      // The program cannot know whether the session left anything unsaved.
                      shown("Plik roboczy przerwanej sesji (wraz z ewentualnymi niezapisanymi zmianami) "
                            "pozostaje na miejscu:") &&
                      // Nothing of the crashed session is lost or moved half.
                      readFile(mine) == before && std::filesystem::is_empty(dataDir() + "/backup");
            // Unblock runs whatever ok is, so the retry below can succeed and the next case starts
            // unblocked.
            c.unblock();
            return ok;
        };
        if (c.ordinaryUser) {
            EXPECT_EQ(asOrdinaryUser(home.root(), failedStart), 0);
        } else {
            EXPECT_TRUE(failedStart());
        }
        // Once the way is free, the next start keeps it in the backup folder.
        makeWindow();
        dialogs.clear();
        ASSERT_TRUE(start());
        EXPECT_FALSE(exists(tmpFile()));
        std::vector<std::string> kept = folderEntries(dataDir() + "/backup");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(dataDir() + "/backup/" + kept[0]), before);
        // Removing the kept copy leaves the backup folder empty, which the next case's is_empty
        // check and its single-entry count both depend on.
        std::filesystem::remove(dataDir() + "/backup/" + kept[0]);
    }
}

TEST_F(DocPathsTest, SaveFollowsOnlyTheUsersOwnLinkToAnExistingFile) {
    addLearner("Nowak", "Anna", "70010112345");
    std::string real = home.path("grupa.sqwel");
    std::string link = home.path("skrot.sqwel");
    ::mkdir(home.path("katalog").c_str(), 0700);
    // Each case gives a name, the link's target, whether the target is another user's, and the
    // phrase the refusal must contain.
    LinkCase cases[] = {
        {"dangling", home.path("brak.sqwel"), false, "do pliku, który nie istnieje"},
        {"dangling through a second link", home.path("posredni.sqwel"), false, "do pliku, który nie istnieje"},
        {"to a folder", home.path("katalog"), false, "nie wskazuje zwykłego pliku"},
        {"another user's", real, true, "nie należy do użytkownika"},
    };
    // This intermediate link points at brak.sqwel, which does not exist, so the chain dangles in
    // two steps.
    ASSERT_EQ(::symlink(home.path("brak.sqwel").c_str(), home.path("posredni.sqwel").c_str()), 0);
    for (const LinkCase& c : cases) {
        if (!makeLink(c, link)) continue;
        // Save as onto the link, and a save to it as the open document's path.
        for (bool saveAs : {true, false}) {
            // A save reaches only a link that leads to a file; any other goes to the name dialog.
            if (!saveAs && !c.foreign) continue;
            SCOPED_TRACE(std::string(c.what) + (saveAs ? ", save as" : ", save"));
            // The target is rewritten on each round, so any write through the link would show up
            // as changed content.
            writeFile(real, "dokument");
            // An empty status text means no document path for save as; with the link as the status
            // text, bFunSave aims at the link.
            main->SetStatusText(saveAs ? "" : QString::fromStdString(link));
            main->bModified = true;
            dialogs.clear();
            if (saveAs) dialogs.queueFile(link);
            // Zapiszjako1Click returns nothing, so the comma expression yields false for save as.
            // The refusal is then judged by the message and by the untouched files.
            bool saved = saveAs ? (main->Zapiszjako1Click(), false) : main->bFunSave();
            EXPECT_FALSE(saved);
            ASSERT_EQ(texts().size(), 1u);
            EXPECT_EQ(texts()[0].rfind(textcodec::utf8ToWide("Wybrany plik jest dowiązaniem symbolicznym"), 0), 0u);
            EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(c.why)), std::wstring::npos);
            EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(link + "\n\nDane nie zostały zapisane.")),
                      std::wstring::npos);
            EXPECT_EQ(readFile(real), "dokument");
            // A write through the dangling link would have created brak.sqwel.
            EXPECT_FALSE(exists(home.path("brak.sqwel")));
            EXPECT_TRUE(isLink(link));
            EXPECT_TRUE(main->bModified);
            EXPECT_EQ(main->StatusText(), saveAs ? QString() : QString::fromStdString(link));
            // The status text is cleared so the next round starts without a document path.
            main->SetStatusText("");
        }
    }
    // The user's own link to an existing file: asked, then written through.
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    dialogs.clear();
    dialogs.queueFile(link);
    dialogs.queueAnswer(Answer::Yes);
    main->Zapiszjako1Click();
    // The only message is the question, answered Yes; shown[1] is that question, after the file
    // dialog.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(dialogs.shown[1].caption, L"Zapisz");
    EXPECT_TRUE(readFile(real) == readFile(tmpFile()));
    EXPECT_TRUE(isLink(link));
    EXPECT_EQ(main->StatusText(), QString::fromStdString(link));
}

TEST_F(DocPathsTest, AnOldJournalNeverMeetsTheNextWorkingFile) {
    std::string doc = home.path("grupa.sqwel");
    makeDocument(doc, {{"PESEL1", "Kowalski", "Jan", "1"}});
    std::string wel = home.path("stary.wel");
    writeFile(wel, "Plik danych\n<DANE WELMINEN DLA: Kowalski Jan>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>Jan\n"
                   "<Nazwisko_DATA_EDIT>Kowalski\n<PESEL_DATA_EDIT>1\n</DANE UCZNIA>\n</KONIEC DANYCH WELMINEN>\n");
    struct Case {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"open", [&] {
             dialogs.queueFile(doc);
             main->OtworzPlikToolButtonClick();
         }},
        {"import", [&] {
             dialogs.queueFile(wel);
             main->Importuj1Click();
         }},
        {"new", [&] {
             main->NowyPlikToolButtonClick();
             addLearner("Kowalski", "Jan", "1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        twoLearners();
        // The kill leaves a hot journal beside the working file.
        killInsideTransaction(tmpFile());
        // The working file gone (as a crash copy taken away), its journal still there.
        ASSERT_EQ(::rename(tmpFile().c_str(), home.path("taken.sqtmp").c_str()), 0);
        main->bModified = false;
        dialogs.clear();
        c.run();
        EXPECT_TRUE(texts().empty());
        // A journal left under that name would be played back into whatever file next takes it.
        // The checks below show the new file holds only Kowalski Jan and none of the crashed
        // session's tables.
        EXPECT_FALSE(exists(tmpFile() + "-journal"));
        EXPECT_EQ(treeTexts(), QStringList({Q("Kowalski Jan")}));
        EXPECT_EQ(integrity(tmpFile()), "ok");
        EXPECT_EQ(rowsOf(tmpFile(), "PESEL1")["DANE UCZNIA/Imie_DATA_EDIT"], "Jan");
        EXPECT_TRUE(rowsOf(tmpFile(), "PESEL72010112345").empty());
        // bModified is cleared so the new file is made without a save question, and the next
        // case's twoLearners starts from an empty document.
        main->bModified = false;
        main->NowyPlikToolButtonClick();
    }
}

TEST_F(DocPathsTest, OpenRefusesWhatIsNoReadableDocumentAndChangesNothing) {
    std::string doc = home.path("grupa.sqwel");
    makeDocument(doc, {{"PESEL1", "Kowalski", "Jan", "1"}});
    dialogs.queueFile(doc);
    main->OtworzPlikToolButtonClick();
    ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan")}));
    // The working file's bytes are captured, so each refused open can be shown to have changed
    // nothing.
    const std::string working = readFile(tmpFile());

    std::string text = home.path("notatki.sqwel");
    writeFile(text, "to nie jest dokument\n");
    std::string fifo = home.path("kolejka.sqwel");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = home.path("folder.sqwel");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    std::string damaged = home.path("uszkodzony.sqwel");
    // The 16-byte SQLite header plus 4080 filler bytes make 4096 bytes in all: one page whose
    // header fields hold nothing valid.
    writeFile(damaged, std::string("SQLite format 3\0", 16) + std::string(4080, 'x'));
    for (const std::string& bad : {text, fifo, folder, damaged}) {
        SCOPED_TRACE(bad);
        dialogs.clear();
        dialogs.queueFile(bad);
        main->OtworzPlikToolButtonClick();
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_TRUE(shown(bad.c_str()));
        EXPECT_TRUE(shown("nie zostały wczytane"));
        EXPECT_EQ(main->StatusText().toStdString(), doc);
        EXPECT_TRUE(readFile(tmpFile()) == working);
        EXPECT_EQ(treeTexts(), QStringList({Q("Kowalski Jan")}));
    }

    // A database whose learner list cannot be read opens with an empty tree.
    std::string odd = home.path("inna.sqwel");
    {
        CppSQLite3DB db;
        db.OpenFile(odd);
        // The file is a valid database, but its only table lacks the id, comp_name and value
        // columns a learner list is read from.
        db.ExecuteStatement("create table `PESEL2` (x TEXT)");
    }
    dialogs.clear();
    dialogs.queueFile(odd);
    main->OtworzPlikToolButtonClick();
    EXPECT_TRUE(shown("listy"));
    EXPECT_EQ(main->TreeView->topLevelItemCount(), 0);
    EXPECT_TRUE(main->listStudents.empty());
}

TEST_F(DocPathsTest, ImportWithoutLearnerGroupsGivesAnEmptyDocument) {
    addLearner("Nowak", "Anna", "70010112345");
    main->bModified = false;
    std::string wel = home.path("pusty.wel");
    // Only a header line with no learner groups: the import must replace the document rather than
    // refuse it.
    writeFile(wel, "Plik danych zaświadczeń\n");
    dialogs.clear();
    dialogs.queueFile(wel);
    main->Importuj1Click();
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(exists(tmpFile()));
    EXPECT_EQ(integrity(tmpFile()), "ok");
    EXPECT_EQ(main->TreeView->topLevelItemCount(), 0);
    EXPECT_TRUE(rowsOf(tmpFile(), "PESEL70010112345").empty());
    // The empty result counts as an unsaved change, and no .import file is left beside the working
    // file.
    EXPECT_TRUE(main->bModified);
    EXPECT_FALSE(exists(tmpFile() + ".import"));
}

TEST_F(DocPathsTest, LearnersWithUnusualTableNamesOpenEditSaveAndDelete) {
    struct Case {
        const char* name;
        std::string table;        // as an older document or an import has it
        const char* pesel;        // the number row, when there is one
        // For the empty name the edit saves the learner under 'PESEL', not under '', so the later
        // lookups follow savedTable.
        std::string savedTable;   // the table after an edit in the learner form
    } cases[] = {
        {"Windows-1250 letters", A("PESELŁódź"), "\xa3\xf3" "d\x9f", A("PESELŁódź")},
        {"empty name", "", nullptr, "PESEL"},
    };
    main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index (0 or 1) gives stary0.sqwel and stary1.sqwel, so each case opens a
        // fresh document.
        std::string doc = home.path(std::string("stary") + std::to_string(&c - cases) + ".sqwel");
        // Kowalski Jan has an ordinary table beside the unusual one, so the checks show it is kept
        // through every step.
        makeDocument(doc, {{"PESEL1", "Kowalski", "Jan", "1"}, {c.table, A("Żak"), "Ewa", c.pesel}});
        dialogs.clear();
        dialogs.queueFile(doc);
        main->OtworzPlikToolButtonClick();
        ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan"), Q("Żak Ewa")}));

        // A click loads the learner.
        select(learnerNode("Żak Ewa"));
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Ewa"));

        // The learner form's edit.
        scripts.push_back([](StubForm& f) {
            f.edit("Imie_DATA_EDIT")->setText(Q("Ewelina"));
            return true;
        });
        main->EdytujDaneUczniaToolButtonClick();
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(rowsOf(tmpFile(), c.savedTable)["DANE UCZNIA/Imie_DATA_EDIT"], "Ewelina");
        ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan"), Q("Żak Ewelina")}));

        // A certificate's edit keeps the learner's table.
        selectCert("Żak Ewelina", 3);
        scripts.push_back([](StubForm& f) {
            f.edits[0].second->setText(Q("świadectwo"));
            return true;
        });
        main->EdytujSwiadectwoToolButtonClick();
        EXPECT_TRUE(texts().empty());
        EXPECT_EQ(rowsOf(tmpFile(), c.savedTable)["WELMINENIE 3/ZMIENNA_Pole3_STR1_DATA_EDIT"], A("świadectwo"));
        ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan"), Q("Żak Ewelina")}));

        // Delete.
        select(learnerNode("Żak Ewelina"));
        dialogs.queueAnswer(Answer::Yes);
        main->UsunUczniaToolButtonClick();
        // One message means the delete produced no error after its question.
        ASSERT_EQ(texts().size(), 1u);  // the question only
        EXPECT_EQ(treeTexts(), QStringList({Q("Kowalski Jan")}));
        EXPECT_EQ(main->listStudents.size(), 1u);
        // The modified flag is cleared so the new document starts without a save question for the
        // next case.
        main->bModified = false;
        main->NowyPlikToolButtonClick();
    }
}

// A store that removes nothing when asked to.
class StubbornStore : public SqliteStore {
public:
    // Reports success but leaves the table in place, so the window must check the result itself.
    bool deleteTable(classFunction&, const std::string&, const std::string&) override { return true; }
};

TEST_F(DocPathsTest, ADeleteThatRemovesNothingSaysSo) {
    addLearner("Nowak", "Anna", "70010112345");
    StubbornStore stubborn;
    app::setDocumentStore(&stubborn);
    select(learnerNode("Nowak Anna"));
    dialogs.clear();
    dialogs.queueAnswer(Answer::Yes);
    main->UsunUczniaToolButtonClick();
    // Two messages: the question, and the report that nothing was removed; the learner stays in
    // the tree.
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_TRUE(shown("nie zostały usunięte"));
    EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
}

TEST_F(DocPathsTest, SaveWritesThroughALinkAndIntoAFolderThatTakesNoNewFile) {
    // Through a symbolic link: the link stays, its target is the document.
    std::string realDir = home.path("dokumenty");
    ASSERT_EQ(::mkdir(realDir.c_str(), 0700), 0);
    std::string real = realDir + "/grupa.sqwel";
    std::string link = home.path("skrot.sqwel");
    addLearner("Nowak", "Anna", "70010112345");
    dialogs.queueFile(real);
    // With no document path, the save asks for a name and gets real.
    ASSERT_TRUE(main->bFunSave());
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    dialogs.queueFile(link);
    main->OtworzPlikToolButtonClick();
    addLearner("Lis", "Ola", "72010112345");
    dialogs.clear();
    ASSERT_TRUE(main->bFunSave());
    struct stat st;
    // lstat examines the link itself, not its target.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(readFile(real) == readFile(tmpFile()));
    // The only entry is the document, so the write through the link left no temporary beside the
    // target.
    EXPECT_EQ(folderEntries(realDir), std::vector<std::string>{"grupa.sqwel"});

    // A writable document in a folder that takes no new file is written in place.
    std::string shut = home.path("zamkniety");
    ASSERT_EQ(::mkdir(shut.c_str(), 0755), 0);
    std::string doc = shut + "/grupa.sqwel";
    dialogs.queueFile(doc);
    ASSERT_TRUE(bFunZapiszNowyPlikSwiadectw(main.get()));
    ASSERT_EQ(::chmod(doc.c_str(), 0644), 0);
    addLearner("Wrona", "Iga", "74010112345");
    // At 0555 the folder takes no new file, but the 0644 document can still be written in place.
    ASSERT_EQ(::chmod(shut.c_str(), 0555), 0);
    std::string working = tmpFile();
    dialogs.clear();
    int result = asOrdinaryUser(home.root(), [&] {
        // Another user has a working file of its own: the same learners.
        std::string mine = tmpFile();
        if (mine != working && !filesys::copyFileAtomic(working, mine, false)) return false;
        return main->bFunSave() && texts().empty();
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(readFile(doc) == readFile(working));
    EXPECT_EQ(folderEntries(shut), std::vector<std::string>{"grupa.sqwel"});
    ::chmod(shut.c_str(), 0755);
}

TEST_F(DocPathsTest, SavesRemoveOnlyTheirOwnLeftoverCopiesBesideTheDocument) {
    std::string doc = home.path("raport.sqwel");
    // The user's own hidden files and other tools' temporaries, named after the document.
    const char* users[] = {".raport.sqwel.backup",        ".raport.sqwel.kopia1",       ".raport.sqwel.Ab12Cd",
                           ".raport.sqwel.Ab12Cd-journal", ".raport.sqwel.Ab12Cd-wal",   ".raport.sqwel.Ab12Cd-shm",
                           ".raport.sqwel.~wel~Ab12",     ".raport.sqwel.~wel~Ab12Cd.txt", ".raport.sqwel~wel~Ab12Cd"};
    // What saves of the program's own, killed half-way, leave.
    const char* leftovers[] = {".raport.sqwel.~wel~Ab12Cd", ".raport.sqwel.~wel~Ab12Cd-journal",
                               ".raport.sqwel.~wel~x9Y8z7-wal", ".raport.sqwel.~wel~x9Y8z7-shm"};
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    // The order matters: the first case creates the document, the second saves to it through the
    // path the first set, and the third overwrites it after a Yes.
    const Case cases[] = {
        {"Zapisz jako, a new document", [&] {
             dialogs.queueFile(doc);
             main->Zapiszjako1Click();
         }},
        {"Zapisz", [&] { main->Zapisz1Click(); }},
        {"Zapisz jako, over the document", [&] {
             dialogs.queueFile(doc);
             dialogs.queueAnswer(Answer::Yes);  // replace it?
             main->Zapiszjako1Click();
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each round adds a learner with a new number (70010112340, 70010112341, 70010112342), so
        // each save has new content to write.
        addLearner("Nowak", "Anna", std::to_string(70010112340 + n++).c_str());
        // Both sets of files are rewritten on each round, because the previous save removed the
        // leftovers.
        for (const char* name : users) writeFile(home.path(name), "moje");
        for (const char* name : leftovers) writeFile(home.path(name), "stare");
        dialogs.clear();
        c.run();
        EXPECT_FALSE(shown("Dane nie zostały zapisane.")) << c.what;
        EXPECT_TRUE(readFile(doc) == readFile(tmpFile())) << c.what;
        for (const char* name : users) EXPECT_EQ(readFile(home.path(name)), "moje") << c.what << ": " << name;
        for (const char* name : leftovers) EXPECT_FALSE(exists(home.path(name))) << c.what << ": " << name;
    }
}

TEST_F(DocPathsTest, ALockThatCannotBeTakenStopsTheSecondStart) {
    // The lock file's name taken by a folder: no lock, so no start.
    ASSERT_EQ(::mkdir((dataDir() + "/welminenia.lock").c_str(), 0700), 0);
    app::InstanceLock lock;
    EXPECT_FALSE(lock.acquire(dataDir()));
    EXPECT_NE(lock.error(), 0);
    // The folder is removed so that first can take the lock normally.
    ASSERT_EQ(::rmdir((dataDir() + "/welminenia.lock").c_str()), 0);
    app::InstanceLock first;
    ASSERT_TRUE(first.acquire(dataDir()));
    app::InstanceLock second;
    EXPECT_FALSE(second.acquire(dataDir()));
    EXPECT_EQ(second.error(), 0);  // another copy runs
}

}  // namespace
