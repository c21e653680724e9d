// Import of the older line-based "*.wel" documents.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "core/document_support.h"
#include "storage/TextCodec.h"
#include "support/WelText.h"

using namespace doctest;
using testenv::A;

namespace {

// Two learners as the older program wrote them (UTF-8 here, 1250 on disk).
const char* const kTwoLearners =
    "Plik danych zaświadczeń\n"
    "<DANE WELMINEN DLA: Kowalski Jan>\n"
    "opis\n"
    "<DANE UCZNIA>\n"
    "<Imie_DATA_EDIT>Jan\n"
    "<Nazwisko_DATA_EDIT>O'Kowalski\n"
    "<PESEL_DATA_EDIT>80010112345\n"
    "<Uwagi_DATA_MEMO>linia 1\n"
    "<Uwagi_DATA_MEMO>linia 2 \n"
    "<Uwagi_DATA_MEMO>\n"
    "<Inne_DATA_MEMO>x\n"
    "linia bez znacznika\n"
    "</DANE UCZNIA>\n"
    "<WELMINENIE 1>\n"
    "<ZMIENNA_ImieNazwisko_STR1_DATA_EDIT>Jan Kowalski\n"
    "<A_DATA_MEMO>a1\n"
    "<A_DATA_MEMO>a2\n"
    "bez pola\n"
    "<B_DATA_MEMO>b1\n"
    "</WELMINENIE 1>\n"
    "<WELMINENIE 2>\n"
    "<A_DATA_MEMO>a3\n"
    "x>y<z>w\n"
    "A>b>c\n"
    "</WELMINENIE 2>\n"
    "</KONIEC DANYCH WELMINEN>\n"
    "śmieci między grupami\n"
    "<DANE WELMINEN DLA: Żółkiewska Łucja>\n"
    "<DANE UCZNIA>\n"
    "<Imie_DATA_EDIT>Łucja\n"
    "<Nazwisko_DATA_EDIT>Żółkiewska\n"
    "<PESEL_DATA_EDIT>90020254321\n"
    "</DANE UCZNIA>\n"
    "<WELMINENIE 3>\n"
    "<ZMIENNA_Pole_STR1_DATA_EDIT>ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ 'cytat'\n"
    "</WELMINENIE 3>\n"
    "</KONIEC DANYCH WELMINEN>\n";

Rows firstLearner() {
    return {{"DANE UCZNIA", "Imie_DATA_EDIT", "Jan"},
            {"DANE UCZNIA", "Nazwisko_DATA_EDIT", "O'Kowalski"},
            {"DANE UCZNIA", "PESEL_DATA_EDIT", "80010112345"},
            {"DANE UCZNIA", "Uwagi_DATA_MEMO", "linia 1\nlinia 2 \n"},
            {"DANE UCZNIA", "Inne_DATA_MEMO", "x"},
            {"WELMINENIE 1", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Jan Kowalski"},
            {"WELMINENIE 1", "A_DATA_MEMO01", "a1"},
            {"WELMINENIE 1", "A_DATA_MEMO02", "a2"},
            {"WELMINENIE 1", "B_DATA_MEMO01", "b1"},
            {"WELMINENIE 2", "A_DATA_MEMO01", "a3"},
            {"WELMINENIE 2", "z", "y<z>w"},
            {"WELMINENIE 2", "A", "b>c"}};
}

Rows secondLearner() {
    return {{"DANE UCZNIA", "Imie_DATA_EDIT", A("Łucja")},
            {"DANE UCZNIA", "Nazwisko_DATA_EDIT", A("Żółkiewska")},
            {"DANE UCZNIA", "PESEL_DATA_EDIT", "90020254321"},
            {"WELMINENIE 3", "ZMIENNA_Pole_STR1_DATA_EDIT", A("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ 'cytat'")}};
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class WelImport : public testenv::DataFolderTest {
protected:
    std::string target() { return dataDir() + "/data_tmp.sqtmp"; }
    std::string source(const std::string& utf8Text, const std::string& name = "stary.wel") {
        std::string path = home.path(name);
        testenv::writeFile(path, A(utf8Text.c_str()));
        return path;
    }
    // A working file that must survive a failed import.
    std::string oldTarget() {
        std::string path = target();
        EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL", true), 0);
        auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Stary"}});
        EXPECT_TRUE(fn.bFunSaveCertData(path, "PESEL1", &rows));
        return path;
    }
    std::string error() { return fn.ossError.str(); }
};

TEST_F(WelImport, TwoLearnersBecomeTwoTablesWithProgress) {
    oldTarget();
    RecordingProgress bar(RecordingProgress::Import);
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(kTwoLearners))) << error();

    EXPECT_EQ(fn.iFunCheckIsStudentExists(target(), "PESEL1", false), 0);  // the old content is replaced
    EXPECT_EQ(storedRows(target(), "PESEL80010112345"), firstLearner());
    EXPECT_EQ(storedRows(target(), "PESEL90020254321"), secondLearner());

    RecordList<structStudentListItem> learners;
    ASSERT_TRUE(fn.bFunGetStudentsList(target(), &learners));
    ASSERT_EQ(learners.size(), 2u);
    EXPECT_EQ(learners[0]->display, "O'Kowalski Jan");
    EXPECT_EQ(learners[1]->display, A("Żółkiewska Łucja"));

    EXPECT_EQ(bar.events, (std::vector<std::string>{
                              "label importuje dane ucznia...", "range 0..7",
                              "label " + A("importuje świadectwa dla ") + "PESEL80010112345", "range 0..7",
                              "label importuje dane ucznia...", "range 0..3",
                              "label " + A("importuje świadectwa dla ") + "PESEL90020254321", "range 0..1"}));
    EXPECT_EQ(bar.pos, 1);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(WelImport, CrLfFileImportsTheSameRowsAsItsLfTwin) {
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(crlf(kTwoLearners), "crlf.wel"))) << error();
    EXPECT_EQ(storedRows(target(), "PESEL80010112345"), firstLearner());
    EXPECT_EQ(storedRows(target(), "PESEL90020254321"), secondLearner());
}

TEST_F(WelImport, SourceProblemsLeaveTheWorkingFile) {
    std::string path = oldTarget();
    std::string before = testenv::readFile(path);

    std::string missing = home.path("brak.wel");
    EXPECT_FALSE(fn.bFunImportDataFromFile(path, missing));
    std::string message = A("Plik źródłowy nie istnieje: \n") + textcodec::pathText(missing);
    EXPECT_EQ(error(), message);
    EXPECT_EQ(logRows().back(), "bFunImportDataFromFile|" + message);
    EXPECT_EQ(testenv::readFile(path), before);

    // A file that exists but cannot be read (root reads any mode, so then a
    // regular file whose reading fails).
    std::string unreadable = source(kTwoLearners, "zablokowany.wel");
    if (::geteuid() == 0) unreadable = "/proc/self/mem";
    else ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    EXPECT_FALSE(fn.bFunImportDataFromFile(path, unreadable));
    message = A("Błąd otwarcia pliku: \n") + textcodec::pathText(unreadable);
    EXPECT_EQ(error(), message);
    EXPECT_EQ(logRows().back(), "bFunImportDataFromFile|" + message);
    EXPECT_EQ(testenv::readFile(path), before);

    // A working file that cannot be deleted (an immutable file: root only).
    if (::geteuid() == 0) {
        ReadOnlyFile locked(path);
        if (!locked.ok()) GTEST_SKIP() << "the file could not be made immutable";
        EXPECT_FALSE(fn.bFunImportDataFromFile(path, source(kTwoLearners)));
        message = A("Błąd kasowania pliku: \n") + textcodec::pathText(path);
        EXPECT_EQ(error(), message);
        EXPECT_EQ(logRows().back(), "bFunImportDataFromFile|" + message);
    }
    EXPECT_EQ(testenv::readFile(path), before);
}

TEST_F(WelImport, AFifoAsSourceReturnsAtOnceAndLeavesTheWorkingFile) {
    std::string path = oldTarget();
    std::string before = testenv::readFile(path);
    std::string fifo = home.path("potok.wel");
    bool result = true;
    EXPECT_TRUE(testenv::endsAtOnceWithFifo(fifo, [&] { result = fn.bFunImportDataFromFile(path, fifo); }));
    EXPECT_FALSE(result);
    EXPECT_EQ(error(), A("Błąd otwarcia pliku: \n") + textcodec::pathText(fifo));
    EXPECT_EQ(testenv::readFile(path), before);
}

TEST_F(WelImport, TextEndsAtANulByteOrTheLongestValueAndTheImportGoesOn) {
    std::string text = std::string("<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n") +
                       std::string("<Nazwisko_DATA_EDIT>Ko\0walski\n", 30) + std::string("<Im\0ie>Jan\n", 12) +
                       "</DANE UCZNIA>\n" + std::string("<S\0 1>\n<A_DATA_EDIT>'a\0'\n</S>\n", 30) +
                       "<T>\n<B_DATA_EDIT>b\n<C_DATA_EDIT>" + std::string(CppSQLite3DB::kForeignValueLimit + 9, 'c') +
                       "\n</T>\n</KONIEC DANYCH WELMINEN>\n"
                       "<DANE WELMINEN DLA: y>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>2\n</DANE UCZNIA>\n";
    std::string path = home.path("nul.wel");
    testenv::writeFile(path, text);
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), path)) << error();
    // The whole row, section and name too, within what a document is written with.
    const std::string longest(
        CppSQLite3DB::kForeignValueLimit - CppSQLite3DB::kRecordHeaderBytes - std::strlen("T" "C_DATA_EDIT"), 'c');
    EXPECT_TRUE(storedRows(target(), "PESEL1") == (Rows{{"DANE UCZNIA", "PESEL_DATA_EDIT", "1"},
                                                        {"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Ko"},
                                                        {"DANE UCZNIA", "Im", "Jan"},
                                                        {"S", "A_DATA_EDIT", "'a"},
                                                        {"T", "B_DATA_EDIT", "b"},
                                                        {"T", "C_DATA_EDIT", longest}}));
    // The learner loads again: no value is past what a document is read with.
    RecordList<structDataRow> rows;
    EXPECT_TRUE(fn.bFunLoadCertData(target(), "PESEL1", &rows)) << error();
    EXPECT_EQ(storedRows(target(), "PESEL2"), (Rows{{"DANE UCZNIA", "PESEL_DATA_EDIT", "2"}}));
}

TEST_F(WelImport, AVeryLargeLearnerIsWrittenInPartsWithTheSameRows) {
    // Values of 100 KB: a learner block and a certificate part of a few
    // times the size a learner is written in at once.
    const std::string big(100 * 1024, 'v');
    std::string text = "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n";
    Rows expected = {{"DANE UCZNIA", "PESEL_DATA_EDIT", "1"}};
    for (int i = 0; i < 70; ++i) {
        std::string name = "E" + std::to_string(i) + "_DATA_EDIT";
        text += "<" + name + ">" + big + "\n";
        expected.push_back({"DANE UCZNIA", name, big});
    }
    // A memo run across the place where the first part ends is still one row.
    std::string memo;
    for (int i = 0; i < 40; ++i) {
        text += "<U_DATA_MEMO>" + big + std::to_string(i) + "\n";
        memo += (i ? "\n" : "") + big + std::to_string(i);
    }
    // Cut so that the whole row is stored within what a document is read and written with.
    memo.resize(CppSQLite3DB::kForeignValueLimit - CppSQLite3DB::kRecordHeaderBytes -
                std::strlen("DANE UCZNIA" "U_DATA_MEMO"));
    expected.push_back({"DANE UCZNIA", "U_DATA_MEMO", memo});
    text += "<U_DATA_EDIT>po\n</DANE UCZNIA>\n<S>\n";
    expected.push_back({"DANE UCZNIA", "U_DATA_EDIT", "po"});
    // A certificate part of 20 MB, and the lines of a memo numbered on across
    // the place where its first part ends.
    auto edits = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            std::string name = "A" + std::to_string(i) + "_DATA_EDIT";
            text += "<" + name + ">" + big + "\n";
            expected.push_back({"S", name, big});
        }
    };
    edits(0, 78);
    for (int i = 0; i < 9; ++i) {
        text += "<A_DATA_MEMO>" + big + "\n";
        char number[8];
        std::snprintf(number, sizeof number, "%02d", i + 1);
        expected.push_back({"S", std::string("A_DATA_MEMO") + number, big});
    }
    edits(78, 200);
    text += "</S>\n</KONIEC DANYCH WELMINEN>\n";
    std::string path = home.path("duzy.wel");
    testenv::writeFile(path, text);
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), path)) << error();
    Rows stored = storedRows(target(), "PESEL1");
    ASSERT_EQ(stored.size(), expected.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stored[i][0], expected[i][0]);
        EXPECT_EQ(stored[i][1], expected[i][1]);
        EXPECT_TRUE(stored[i][2] == expected[i][2]) << stored[i][2].size() << " bytes";
    }
}

TEST_F(WelImport, FileWithoutGroupsLeavesNoWorkingFile) {
    for (const char* text : {"", "tylko tekst\n<DANE UCZNIA>\n<a>b\n"}) {
        oldTarget();
        EXPECT_TRUE(fn.bFunImportDataFromFile(target(), source(text)));
        EXPECT_FALSE(testenv::exists(target()));
    }
}

TEST_F(WelImport, SecondLearnerOfTheSameNameStopsTheImport) {
    std::string text = std::string(kTwoLearners) + kTwoLearners;
    const std::string path = source(text);
    EXPECT_FALSE(fn.bFunImportDataFromFile(target(), path));
    // Which file, which learner, what is wrong; then the store's own text.
    const std::string stopped = A("Import danych z pliku:\n") + path + A("\nzostał przerwany");
    EXPECT_EQ(error(), stopped + A(" na słuchaczu:\nO'Kowalski Jan\n\n"
                                   "Numer PESEL 80010112345 ma w tym pliku także jeden z wcześniejszych słuchaczy. "
                                   "Każdy słuchacz musi mieć inny numer PESEL.\n\n") +
                         "SQLite exception: \nSQLITE_ERROR[1]: table `PESEL80010112345` already exists");
    EXPECT_EQ(logRows().back(), "bFunWriteStudentDataToDB()|" + stopped +
                                    A(": dwóch słuchaczy o tym samym numerze PESEL lub bez numeru PESEL.\n") +
                                    "SQLite exception: \nSQLITE_ERROR");
    EXPECT_EQ(storedRows(target(), "PESEL80010112345"), firstLearner());
    EXPECT_EQ(storedRows(target(), "PESEL90020254321"), secondLearner());

    // Learners without a PESEL field share the table with the empty name.
    const char* noPesel =
        "<DANE WELMINEN DLA: a>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>A\n</DANE UCZNIA>\n</KONIEC DANYCH WELMINEN>\n"
        "<DANE WELMINEN DLA: b>\n</DANE UCZNIA>\n";
    EXPECT_FALSE(fn.bFunImportDataFromFile(target(), source(noPesel)));
    EXPECT_NE(error().find(A("na słuchaczu:\n(bez nazwiska i imienia)\n\nTen słuchacz nie ma w pliku numeru PESEL")),
              std::string::npos)
        << error();
    EXPECT_EQ(storedRows(target(), ""), (Rows{{"DANE UCZNIA", "Imie_DATA_EDIT", "A"}}));
    for (const auto& row : logRows()) EXPECT_EQ(row.find("80010112345"), std::string::npos) << row;
}

TEST_F(WelImport, OddMarkersAndNames) {
    // A backquote in the PESEL value stays inside one identifier; a section
    // never closed takes the following lines, later groups included; a group
    // without its end marker still ends the import well.
    const char* text =
        "<DANE WELMINEN DLA: x>\n"
        "<DANE UCZNIA>\n"
        "<PESEL_DATA_EDIT>1`2\n"
        "</DANE UCZNIA>\n"
        "<S> otwarcie </S> nie zamyka\n"
        "<P_DATA_EDIT>1\n"
        "</S>\n"
        "\n"
        "<Q_DATA_EDIT>2\n"
        "<DANE WELMINEN DLA: y>\n"
        "<Imie_DATA_EDIT>3\n";
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(text))) << error();
    EXPECT_EQ(storedRows(target(), "PESEL1`2"),
              (Rows{{"DANE UCZNIA", "PESEL_DATA_EDIT", "1`2"},
                    {"S", "P_DATA_EDIT", "1"},
                    {"", "Q_DATA_EDIT", "2"},
                    {"", "DANE WELMINEN DLA: y", ""},
                    {"", "Imie_DATA_EDIT", "3"}}));
}

TEST_F(WelImport, WritersOnEmptyLists) {
    std::string path = target();
    RecordingProgress bar(RecordingProgress::Import);
    RecordList<structDataRow> none;
    ASSERT_TRUE(fn.bFunWriteStudentDataToDB("PESEL9", &none, path));
    EXPECT_EQ(bar.max, 0);
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL9", false), 1);
    ASSERT_TRUE(fn.bFunSqlImportWriteCertDataToDB("PESEL9", &none, path));

    // The writers take the list over, whatever the result.
    auto rows = toList({{"", "A_DATA_EDIT", "1"}});
    EXPECT_FALSE(fn.bFunWriteStudentDataToDB("PESEL9", &rows, path));
    EXPECT_TRUE(rows.empty());
    auto certRows = toList({{"S", "A_DATA_EDIT", "1"}});
    EXPECT_FALSE(fn.bFunSqlImportWriteCertDataToDB("PESEL404", &certRows, path));
    EXPECT_EQ(error(), "SQLite exception: \nSQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunSqlImportWriteCertDataToDB()|SQLite exception: \nSQLITE_ERROR");
    EXPECT_TRUE(certRows.empty());
}

}  // namespace

namespace {

TEST_F(WelImport, JoinedMemoLinesStayWithinWhatADocumentMayHold) {
    // Three lines of 600 KB make one value of 1.8 MB once joined: more than a
    // document's connection reads, so the learner could never load again.
    std::string text = "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n";
    for (int i = 0; i < 3; ++i) text += "<Uwagi_DATA_MEMO>" + std::string(600 << 10, 'a') + "\n";
    text += "</DANE UCZNIA>\n";
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(text))) << error();
    RecordList<structDataRow> rows;
    ASSERT_TRUE(fn.bFunLoadCertData(target(), "PESEL1", &rows)) << error();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1]->comp_name, "Uwagi_DATA_MEMO");
    EXPECT_EQ(rows[1]->value.size(),
              CppSQLite3DB::kForeignValueLimit - CppSQLite3DB::kRecordHeaderBytes -
                  std::strlen("DANE UCZNIA" "Uwagi_DATA_MEMO"));
}

}  // namespace

namespace {

const std::size_t kLimit = std::size_t(CppSQLite3DB::kForeignValueLimit);

// Learner blocks and certificate parts of files no realistic school wrote,
// each of a shape whose cut rows were once stored too long to be saved again,
// or to be read at all.
TEST_F(WelImport, EveryLearnerOfAnOversizedFileLoadsAndSavesAgain) {
    struct Case {
        const char* what;
        std::string file;
        std::string table;
        std::string id, name, value;  // the row that is cut, and all the file gave it
    };
    auto block = [](const std::string& pesel, const std::string& fields, const std::string& sections) {
        return "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>" + pesel + "\n" + fields +
               "</DANE UCZNIA>\n" + sections + "</KONIEC DANYCH WELMINEN>\n";
    };
    std::vector<Case> cases;
    {
        // Eight values of about 1 MB fill the first part of the learner; the
        // memo that opens the second one goes on over five lines of 400 KB.
        std::string fields, memo;
        for (int i = 0; i < 8; ++i)
            fields += "<E" + std::to_string(i) + "_DATA_EDIT>" + std::string(1000000, 'e') + "\n";
        for (int i = 0; i < 5; ++i) {
            std::string line(400000, char('a' + i));
            fields += "<Uwagi_DATA_MEMO>" + line + "\n";
            memo += (i ? "\n" : "") + line;
        }
        cases.push_back({"memo going on after the learner is split",
                         block("1", fields, "<WELMINENIE 1>\n</WELMINENIE 1>\n"), "PESEL1", "DANE UCZNIA",
                         "Uwagi_DATA_MEMO", memo});
    }
    {
        const std::string value(kLimit + 9, 'c');
        cases.push_back({"certificate value past the longest",
                         block("2", "", "<T>\n<C_DATA_EDIT>" + value + "\n</T>\n"), "PESEL2", "T", "C_DATA_EDIT",
                         value});
        cases.push_back({"learner value past the longest", block("3", "<Nazwisko_DATA_EDIT>" + value + "\n", ""),
                         "PESEL3", "DANE UCZNIA", "Nazwisko_DATA_EDIT", value});
    }
    {
        const std::string line(3 << 19, 'x');  // 1.5 MiB, not one blank
        const std::string section = "<WELMINENIE 1>\n<ZMIENNA_Uwagi_STR1_DATA_MEMO>" + line + "\n</WELMINENIE 1>\n";
        cases.push_back({"memo of one unbroken 1.5 MiB line", block("4", "", section), "PESEL4", "WELMINENIE 1",
                         "ZMIENNA_Uwagi_STR1_DATA_MEMO01", line});
    }
    for (const Case& c : cases) [&] {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(c.file))) << error();
        RecordList<structDataRow> loaded;
        ASSERT_TRUE(fn.bFunLoadCertData(target(), c.table, &loaded)) << error();
        const Rows rows = fromList(loaded);
        auto cut = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r[0] == c.id && r[1] == c.name; });
        ASSERT_NE(cut, rows.end());
        // Cut as the import cuts, at the end, and no more than the whole row needs.
        const std::string& value = (*cut)[2];
        EXPECT_TRUE(c.value.compare(0, value.size(), value) == 0);
        EXPECT_GE(c.id.size() + c.name.size() + value.size(), kLimit - CppSQLite3DB::kRecordHeaderBytes);
        // The learner window's save of the rows as loaded, and its next load.
        ASSERT_TRUE(fn.bFunReplaceCertData(target(), c.table, &loaded, nullptr)) << error();
        RecordList<structDataRow> again;
        ASSERT_TRUE(fn.bFunLoadCertData(target(), c.table, &again)) << error();
        EXPECT_TRUE(fromList(again) == rows);
    }();
}

// The peak is bounded by a limit on the child's address space: a line held
// whole would take several times its length.
TEST_F(WelImport, ALineOfTensOfMegabytesImportsInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own reservations take any limit on the address space";
#endif
    const std::string path = home.path("linia.wel");
    {
        std::ofstream out(path, std::ios::binary);
        out << "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>1\n</DANE UCZNIA>\n<S>\n<A_DATA_MEMO>";
        const std::string chunk(1 << 20, 'a');
        for (int i = 0; i < 64; ++i) out << chunk;  // and no line feed to the end
    }
    const std::string into = target();
    pid_t pid = ::fork();
    if (pid == 0) {
        long sizeKb = -1;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) sizeKb = std::atol(line.c_str() + 7);
        if (sizeKb <= 0) ::_exit(3);
        const rlim_t limit = rlim_t(sizeKb) * 1024 + (48u << 20);
        struct rlimit lim{limit, limit};
        if (::setrlimit(RLIMIT_AS, &lim) != 0) ::_exit(3);
        try {
            classFunction f;
            RecordList<structDataRow> rows;
            if (!f.bFunImportDataFromFile(into, path) || !f.bFunLoadCertData(into, "PESEL1", &rows)) ::_exit(1);
            ::_exit(rows.size() == 2 && rows[1]->comp_name == "A_DATA_MEMO01" && rows[1]->value.size() > kLimit / 2 &&
                            rows[1]->value.find_first_not_of('a') == std::string::npos
                        ? 0
                        : 4);
        } catch (...) {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: failed, 2: an exception (out of memory), 3: no limit set, "
                                         "4: the line's row lost or wrong";
}

}  // namespace

namespace {

using testenv::welLearnerGroup;

// Every learner table of a file with its rows, in catalogue order.
std::vector<std::pair<std::string, Rows>> allTables(const std::string& path) {
    std::vector<std::string> names;
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        CppSQLite3Query q = db.RunQuery("select name from sqlite_master where type='table'");
        for (; !q.AtEnd(); q.Step()) names.push_back(q.StringAt(0, ""));
    }
    std::vector<std::pair<std::string, Rows>> out;
    for (const auto& name : names) out.emplace_back(name, storedRows(path, name));
    return out;
}

// A hidden group as expected: line, description; the line and description of
// the learner whose data took it.
struct Hidden {
    long line;
    const char* description;
    long ownerLine;
    const char* ownerDescription;
};

TEST_F(WelImport, LearnerGroupsADamagedFileHidesAreNamedWithTheLearnerThatTookThem) {
    const std::string kowalski = "<DANE WELMINEN DLA: Kowalski Jan>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>80010112345\n";
    const std::string rest =
        welLearnerGroup("Żółkiewska Łucja", "90020254321") + welLearnerGroup("Nowak Anna", "70010112345");
    struct Case {
        const char* what;
        std::string text;
        bool result;
        std::vector<Hidden> hidden;
    };
    const Case cases[] = {
        {"an empty line between two sections",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 1>\n<A_DATA_EDIT>a\n</WELMINENIE 1>\n\n<WELMINENIE 2>\n"
                    "<A_DATA_EDIT>b\n</WELMINENIE 2>\n</KONIEC DANYCH WELMINEN>\n" + rest,
         true,
         {{13, "Żółkiewska Łucja", 1, "Kowalski Jan"}, {22, "Nowak Anna", 1, "Kowalski Jan"}}},
        {"a section without its closing marker",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 4>\n<A_DATA_EDIT>a\n</KONIEC DANYCH WELMINEN>\n" + rest,
         true,
         {{8, "Żółkiewska Łucja", 1, "Kowalski Jan"}, {17, "Nowak Anna", 1, "Kowalski Jan"}}},
        // The next group's "</DANE UCZNIA>" closes the block: the group after it is a learner again.
        {"a learner block never closed", kowalski + "<A_DATA_EDIT>a\n" + rest, true,
         {{5, "Żółkiewska Łucja", 1, "Kowalski Jan"}}},
        // A later group's own section closes the open one; a group without its
        // end marker makes the next group line a section that is never closed.
        {"two damaged places",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 4>\n<A_DATA_EDIT>a\n" +
             welLearnerGroup("Żółkiewska Łucja", "90020254321", "WELMINENIE 4") +
             "<DANE WELMINEN DLA: Nowak Anna>\n<DANE UCZNIA>\n<PESEL_DATA_EDIT>70010112345\n</DANE UCZNIA>\n" +
             welLearnerGroup("Lis Ola", "72010100000") + welLearnerGroup("Wójcik Piotr", "72010100001"),
         true,
         {{7, "Żółkiewska Łucja", 1, "Kowalski Jan"},
          {20, "Lis Ola", 16, "Nowak Anna"},
          {29, "Wójcik Piotr", 16, "Nowak Anna"}}},
        // The learner writer stops the import at the second "Kowalski".
        {"an import that fails afterwards",
         kowalski + "</DANE UCZNIA>\n<WELMINENIE 4>\n" +
             welLearnerGroup("Żółkiewska Łucja", "90020254321", "WELMINENIE 4") +
             welLearnerGroup("Kowalski Jan", "80010112345"),
         false,
         {{6, "Żółkiewska Łucja", 1, "Kowalski Jan"}}},
        {"a well-formed file", kTwoLearners, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = source(c.text);
        structHiddenGroups hidden;
        hidden.add({{99, "z poprzedniego importu"}, {}});
        EXPECT_EQ(fn.bFunImportDataFromFile(target(), path, &hidden), c.result) << error();
        ASSERT_EQ(hidden.count(), c.hidden.size());
        ASSERT_EQ(hidden.named().size(), c.hidden.size());
        for (std::size_t i = 0; i < c.hidden.size(); ++i) {
            const structHiddenGroup& h = hidden.named()[i];
            EXPECT_EQ(h.group.line, c.hidden[i].line) << i;
            EXPECT_EQ(h.group.description, A(c.hidden[i].description)) << i;
            EXPECT_EQ(h.owner.line, c.hidden[i].ownerLine) << i;
            EXPECT_EQ(h.owner.description, A(c.hidden[i].ownerDescription)) << i;
        }
        // Noting changes no row: the same file imported without notes.
        const auto noted = allTables(target());
        EXPECT_EQ(fn.bFunImportDataFromFile(target(), path), c.result);
        EXPECT_EQ(allTables(target()), noted);
    }
}

TEST_F(WelImport, ManyHiddenGroupsAreCountedAndTheFirstTenKept) {
    // A section never closed, then 25 lines naming a group.
    std::string text = "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n</DANE UCZNIA>\n<S>\n";
    for (int n = 0; n < 25; ++n) text += "<DANE WELMINEN DLA: " + std::to_string(n) + ">\n";
    structHiddenGroups hidden;
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(text), &hidden)) << error();
    EXPECT_EQ(hidden.count(), 25u);
    ASSERT_EQ(hidden.named().size(), structHiddenGroups::kNamed);
    for (std::size_t i = 0; i < structHiddenGroups::kNamed; ++i) {
        EXPECT_EQ(hidden.named()[i].group.line, long(5 + i));
        EXPECT_EQ(hidden.named()[i].group.description, std::to_string(i));
    }
    // A description is kept short, as the import's messages quote values.
    text = "<DANE WELMINEN DLA: x>\n<DANE UCZNIA>\n<DANE WELMINEN DLA:" + std::string(5000, 'd') + "\n";
    ASSERT_TRUE(fn.bFunImportDataFromFile(target(), source(text), &hidden)) << error();
    ASSERT_EQ(hidden.count(), 1u);
    EXPECT_EQ(hidden.named()[0].group.description, std::string(100, 'd') + "...");
}

}  // namespace
