// The calibration editor: which entries it lists, how an entry is shown, the
// step buttons and arrow keys, "Zastosuj", the restore of the shipped file,
// refused values, and what the main window has again after it closes.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>

#include "app/DocumentAccess.h"
#include "calib_editor_support.h"

#include <QLabel>

using namespace calibtest;

namespace {

// Its name begins with STALY, and the first test expects it only in the full list. The fields left
// out keep Row's defaults: Times New Roman, size 12, version 3.
const Row kLabel{"STALY_Pan_STR1_DATA_LABEL", 10, 20, 110, 40};
// This entry appears in both modes. Its edges 100, 200, 300, 230 are the values the step, apply
// and arrow tests start from.
const Row kName{"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", 100, 200, 300, 230};

TEST_F(CalibEditorTest, ModeDecidesWhichEntriesAreListedInRowOrder) {
    // Wel2 is created before Wel1, so the expected type order Wel1, Wel2 can only come from
    // sorting, not from the order the tables were made.
    writeCalib({{"Wel2", {kName}},
                {"Wel1",
                 {kLabel, kName, {"zmienna_Male_STR1_DATA_EDIT", 1, 2, 3, 4}, {"GRAFIKA: RAMKA ZMIENNA", 5, 6, 7, 8},
                  {"ZMIENNA_Lp1_STR2_DATA_EDIT", 9, 10, 11, 12}}}});
    // The basic case leaves out the STALY row and the lower-case zmienna row, so the filter is
    // case-sensitive. The full case keeps all five rows in rowid order.
    struct Case {
        bool showAll;
        QStringList listed;
    } cases[] = {
        {false, {Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), Q("GRAFIKA: RAMKA ZMIENNA"), Q("ZMIENNA_Lp1_STR2_DATA_EDIT")}},
        {true,
         {Q("STALY_Pan_STR1_DATA_LABEL"), Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), Q("zmienna_Male_STR1_DATA_EDIT"),
          Q("GRAFIKA: RAMKA ZMIENNA"), Q("ZMIENNA_Lp1_STR2_DATA_EDIT")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.showAll);
        // The body runs from a zero-delay timer while the modal showing is active. The editor is
        // then closed, so the check after it sees the state left by closing.
        whileOpen(c.showAll, [&] {
            EXPECT_EQ(editor->windowTitle(),
                      c.showAll ? Q("Formatowanie zaawansowane") : Q("Formatowanie podstawowe"));
            EXPECT_TRUE(main->objFunction.bCalibrationMode);
            EXPECT_EQ(editor->x(), 5);
            // the types sorted, the first chosen with its first listed entry shown
            EXPECT_EQ(items(editor->TypRudoraredaComboBox), QStringList({"Wel1", "Wel2"}));
            EXPECT_EQ(editor->TypRudoraredaComboBox->currentText(), "Wel1");
            EXPECT_EQ(items(editor->VariableComboBox), c.listed);
            EXPECT_EQ(editor->VariableComboBox->currentIndex(), 0);
            // The first listed entry depends on the mode. In the full list it is the STALY row, so
            // X1 is 10 and Y2 is 40; in the basic list it is kName, so X1 is 100 and Y2 is 230.
            const Row& first = c.showAll ? kLabel : kName;
            EXPECT_EQ(editor->X1Edit->text(), QString::number(first.x1));
            EXPECT_EQ(editor->Y2Edit->text(), QString::number(first.y2));
            // a choice made now does not outlive this showing
            editor->TypRudoraredaComboBox->setCurrentIndex(1);
            editor->TypRudoraredaComboBoxChange();
            EXPECT_EQ(items(editor->VariableComboBox), QStringList({Q(kName.name.c_str())}));
        });
        EXPECT_FALSE(main->objFunction.bCalibrationMode);
    }
    // Neither showing, nor the type switch inside it, may raise a dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalibEditorTest, ChosenEntryIsShownInTheControls) {
    // The values are out of range or odd: -5, 1400, a face the machine lacks, size 0 and align 5.
    // The editor is expected to show them as stored. Align 5 matches none of the four items, so
    // the index is -1.
    Row odd{"ZMIENNA_Inna_STR1_DATA_EDIT", -5, 7, 885, 1400, "Czcionka Nieznana", 0, 5, 1, 0, 1, 0};
    // With align 1 the test expects "DO ŚRODKA", the second item. Italic and strike are set and
    // bold and underline are clear, the mirror of the odd row.
    Row centred{"ZMIENNA_Srodek_STR1_DATA_EDIT", 1, 2, 3, 4, "DejaVu Sans", 14, 1, 0, 1, 0, 1};
    // This row and the next share one name. Case index 2 expects the first row's values, so lookup
    // by name stops at the first match.
    Row twinFirst{"ZMIENNA_Dwa_STR1_DATA_EDIT", 11, 12, 13, 14};
    Row twinSecond{"ZMIENNA_Dwa_STR1_DATA_EDIT", 21, 22, 23, 24};
    writeCalib({{"Wel3", {odd, centred, twinFirst, twinSecond}}});
    struct Case {
        int index;
        const Row& shown;
        int alignIndex;
    } cases[] = {{0, odd, -1}, {1, centred, 1}, {2, twinFirst, 0}};
    whileOpen(true, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.index);
            editor->VariableComboBox->setCurrentIndex(c.index);
            editor->VariableComboBoxChange();
            EXPECT_EQ(editor->X1Edit->text(), QString::number(c.shown.x1));
            EXPECT_EQ(editor->Y1Edit->text(), QString::number(c.shown.y1));
            EXPECT_EQ(editor->X2Edit->text(), QString::number(c.shown.x2));
            EXPECT_EQ(editor->Y2Edit->text(), QString::number(c.shown.y2));
            EXPECT_EQ(editor->FontSizeEdit->text(), QString::number(c.shown.size));
            // The face shows as stored even when it is not among the machine's fonts, as with
            // "Czcionka Nieznana".
            EXPECT_EQ(editor->FontsNameComboBox->currentText(), QString::fromStdString(c.shown.font));
            EXPECT_EQ(editor->AdjustmentComboBox->currentIndex(), c.alignIndex);
            EXPECT_EQ(editor->PogrubienieCheckBox->isChecked(), c.shown.bold != 0);
            EXPECT_EQ(editor->KursywaCheckBox->isChecked(), c.shown.italic != 0);
            EXPECT_EQ(editor->PodkreslenieCheckBox->isChecked(), c.shown.underline != 0);
            EXPECT_EQ(editor->PrzekreslenieCheckBox->isChecked(), c.shown.strike != 0);
        }
        // the entry list holds the twin name twice; both show the first row
        EXPECT_EQ(editor->VariableComboBox->count(), 4);
        EXPECT_GT(editor->FontsNameComboBox->count(), 0);  // the machine's fonts
        EXPECT_EQ(items(editor->AdjustmentComboBox),
                  QStringList({Q("DO LEWEJ"), Q("DO ŚRODKA"), Q("DO PRAWEJ"), Q("JUSTYFIKACJA")}));
    });
}

TEST_F(CalibEditorTest, StepButtonsChangeOnlyTheControls) {
    writeCalib({{"Wel1", {kName}}});
    const std::vector<std::string> before = rowsOf("Wel1");
    whileOpen(false, [&] {
        // Each button moves both edges of its axis by one per click. For example, Right twice
        // takes 100/300 to 102/302, and Up takes 0/5 to -1/4. Font size down twice goes 1 to -1,
        // with no stop at zero.
        struct Case {
            std::function<void()> click;
            QLineEdit *first, *second;
            const char *start1, *start2, *end1, *end2;
        } cases[] = {
            {[&] { editor->LeftSpeedButton->click(); }, editor->X1Edit, editor->X2Edit, "100", "300", "99", "299"},
            {[&] { editor->RightSpeedButton->click(); editor->RightSpeedButton->click(); }, editor->X1Edit,
             editor->X2Edit, "100", "300", "102", "302"},
            {[&] { editor->UpSpeedButton->click(); }, editor->Y1Edit, editor->Y2Edit, "0", "5", "-1", "4"},
            {[&] { editor->DownSpeedButton->click(); }, editor->Y1Edit, editor->Y2Edit, "7", "9", "8", "10"},
            {[&] { editor->DownFontSizeSpeedButton->click(); editor->DownFontSizeSpeedButton->click(); },
             editor->FontSizeEdit, nullptr, "1", nullptr, "-1", nullptr},
            {[&] { editor->UpFontSizeSpeedButton->click(); }, editor->FontSizeEdit, nullptr, "12", nullptr,
             "13", nullptr},
        };
        for (Case& c : cases) {
            SCOPED_TRACE(c.end1);
            // Start values are set directly, so each case is independent of the one before.
            c.first->setText(c.start1);
            if (c.second) c.second->setText(c.start2);
            c.click();
            EXPECT_EQ(c.first->text(), c.end1);
            if (c.second) {
                EXPECT_EQ(c.second->text(), c.end2);
            }
        }
    });
    EXPECT_EQ(rowsOf("Wel1"), before);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalibEditorTest, ArrowKeyInX1EditStepsStoresAndKeepsTheFocus) {
    Row entry = kName;
    // A version other than 3 checks that the arrow-key write keeps the version column rather than
    // rewriting it.
    entry.version = 7;
    writeCalib({{"Wel1", {kLabel, entry}}});
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int dx, dy;
    } cases[] = {{Qt::Key_Right, Qt::NoModifier, 1, 0},  {Qt::Key_Left, Qt::ShiftModifier, -1, 0},
                 {Qt::Key_Down, Qt::ControlModifier, 0, 1}, {Qt::Key_Up, Qt::AltModifier, 0, -1},
                 {Qt::Key_A, Qt::NoModifier, 0, 0}};
    whileOpen(false, [&] {
        editor->activateWindow();
        Row now = entry;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            editor->X1Edit->setFocus();
            // The caret is put at the end so a typed letter is appended, and so the caret move of
            // Left can be measured.
            editor->X1Edit->end(false);
            QTest::keyClick(editor->X1Edit, c.key, c.mods);
            // Modifiers make no difference. For example, Left with Shift gives dx -1, the same as
            // plain Left. The letter A gives no move, and the row read back must then be
            // unchanged.
            now.x1 += c.dx, now.x2 += c.dx, now.y1 += c.dy, now.y2 += c.dy;
            // The row is read from the file right after the key, so each arrow key stores the
            // moved entry at once, without Zastosuj.
            EXPECT_EQ(rowsOf("Wel1")[1], "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT|" + std::to_string(now.x1) + "|" +
                                             std::to_string(now.y1) + "|" + std::to_string(now.x2) + "|" +
                                             std::to_string(now.y2) + "|Times New Roman|12|0|0|0|0|0|7");
            // For Key_A the letter lands in the edit as typed text, while the stored row keeps the
            // numeric value.
            EXPECT_EQ(editor->X1Edit->text(), QString::number(now.x1) + (c.key == Qt::Key_A ? "a" : ""));
            EXPECT_EQ(editor->X2Edit->text(), QString::number(now.x2));
            EXPECT_EQ(editor->Y1Edit->text(), QString::number(now.y1));
            EXPECT_EQ(editor->focusWidget(), editor->X1Edit);
            if (c.key == Qt::Key_Left) {  // the key still moves the caret, from the end of the new text
                EXPECT_EQ(editor->X1Edit->cursorPosition(), editor->X1Edit->text().size() - 1);
            }
            // This drops a typed letter so the next case starts from a plain number.
            editor->X1Edit->setText(QString::number(now.x1));
        }
        EXPECT_EQ(rowsOf("Wel1")[0], "STALY_Pan_STR1_DATA_LABEL|10|20|110|40|Times New Roman|12|0|0|0|0|0|3");
    });
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalibEditorTest, ApplyWritesEveryRowOfTheNameAndShowsWhatTheFileHolds) {
    Row other{"ZMIENNA_Inna_STR1_DATA_EDIT", 1, 2, 3, 4};
    // The entry's name appears twice with another row between. Zastosuj must update both matching
    // rows and leave the middle one untouched.
    writeCalib({{"Wel4", {kName, other, kName}}});
    whileOpen(false, [&] {
        editor->X1Edit->setText(" 42");
        editor->Y1Edit->setText("-3");
        editor->X2Edit->setText("500");
        editor->Y2Edit->setText("600");
        // Size goes from 12 to 13 through the step button, so the stored 13 also checks that the
        // button value reaches the save.
        editor->UpFontSizeSpeedButton->click();
        // A face with non-ASCII letters is stored. rowsOf decodes it from cp1250, so it must
        // survive that round trip.
        editor->FontsNameComboBox->setEditText(Q("Czcionka Zółta"));
        // No alignment chosen is stored as -1 and shown again as index -1.
        editor->AdjustmentComboBox->setCurrentIndex(-1);
        editor->PogrubienieCheckBox->setChecked(true);
        editor->PrzekreslenieCheckBox->setChecked(true);
        editor->SaveButton->click();
        EXPECT_EQ(editor->X1Edit->text(), "42");  // as the file holds it now
        EXPECT_EQ(editor->AdjustmentComboBox->currentIndex(), -1);
    });
    // All other fields keep their stored values, including version 3.
    const std::string stored = "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT|42|-3|500|600|Czcionka Zółta|13|-1|1|0|0|1|3";
    EXPECT_EQ(rowsOf("Wel4"), std::vector<std::string>({stored, "ZMIENNA_Inna_STR1_DATA_EDIT|1|2|3|4|Times New "
                                                                "Roman|12|0|0|0|0|0|3",
                                                        stored}));
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalibEditorTest, EnterInAnEditAppliesLikeZastosuj) {
    writeCalib({{"Wel1", {kName}}});
    whileOpen(false, [&] {
        editor->activateWindow();
        editor->Y2Edit->setFocus();
        editor->Y2Edit->setText("777");
        // Return in an edit writes the row just as Zastosuj does, so only Y2 changes, to 777.
        QTest::keyClick(editor->Y2Edit, Qt::Key_Return);
    });
    EXPECT_EQ(rowsOf("Wel1")[0], "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT|100|200|300|777|Times New Roman|12|0|0|0|0|0|3");
}

TEST_F(CalibEditorTest, ApplyWithNoEntryChosenShowsTheWriteError) {
    // Only a STALY row exists, so the basic list is empty and no entry is chosen.
    writeCalib({{"Wel1", {kLabel}}});
    whileOpen(false, [&] {
        EXPECT_EQ(editor->VariableComboBox->count(), 0);
        editor->SaveButton->click();
    });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
    // rfind with position 0 is a prefix test. The message must begin with the two error lines and
    // then the text of the failed update statement.
    EXPECT_EQ(shownTexts()[0].rfind("Błąd podczas próby zapisania danych kalibracji.\n\nBłąd aktualizacji wpisu "
                                    "kalibracji.\n\nupdate ",
                                    0),
              0u)
        << shownTexts()[0];
    // The failed update leaves the table with its single row; nothing is inserted in its place.
    EXPECT_EQ(rowsOf("Wel1").size(), 1u);
}

TEST_F(CalibEditorTest, ValuesThatCannotBeStoredAreRefusedAndNothingChanges) {
    writeCalib({{"Wel1", {kName}}});
    const std::string before = testenv::readFile(userCalib());
    struct Case {
        const char* what;
        std::function<void()> type;
        std::function<void()> act;
        const char* message;  // start of the warning
    } cases[] = {
        {"letters in X2", [&] { editor->X2Edit->setText("abc"); }, [&] { editor->SaveButton->click(); },
         "W polu X2 musi być liczba całkowita"},
        {"fraction in Y1", [&] { editor->Y1Edit->setText("1.5"); }, [&] { editor->SaveButton->click(); },
         "W polu Y1 musi być liczba całkowita"},
        {"empty Y2 by arrow", [&] { editor->Y2Edit->clear(); }, [&] { editor->X1EditKeyDown(Qt::Key_Down); },
         "W polu Y2 musi być liczba całkowita"},
        {"too big for a number", [&] { editor->X1Edit->setText("99999999999"); }, [&] { editor->SaveButton->click(); },
         "W polu X1 musi być liczba całkowita"},
        {"face longer than 99 bytes", [&] { editor->FontsNameComboBox->setEditText(QString(100, 'F')); },
         [&] { editor->SaveButton->click(); }, "Nazwa czcionki jest za długa"},
    };
    whileOpen(false, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            dialogs.clear();
            // This reloads the stored values into the controls, so bad text from the previous case
            // does not carry into the next.
            editor->VariableComboBoxChange();  // the stored values again
            c.type();
            c.act();
            ASSERT_EQ(dialogs.shown.size(), 1u);
            EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Warning);
            EXPECT_EQ(shownTexts()[0].rfind(c.message, 0), 0u) << shownTexts()[0];
            // Each refusal is a warning and leaves the file byte-for-byte as it was.
            EXPECT_EQ(testenv::readFile(userCalib()), before);
        }
        // a step with one bad edge moves neither edge
        dialogs.clear();
        // X1 holds a valid value, yet Left must not move it because X2 cannot be read. One warning
        // is expected.
        editor->X1Edit->setText("100");
        editor->X2Edit->setText("abc");
        editor->LeftSpeedButton->click();
        EXPECT_EQ(editor->X1Edit->text(), "100");
        EXPECT_EQ(editor->X2Edit->text(), "abc");
        EXPECT_EQ(dialogs.shown.size(), 1u);
        // 99 bytes of a face fit
        editor->VariableComboBoxChange();
        editor->FontsNameComboBox->setEditText(QString(99, 'F'));
        editor->SaveButton->click();
    });
    EXPECT_EQ(rowsOf("Wel1")[0], "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT|100|200|300|230|" + std::string(99, 'F') +
                                     "|12|0|0|0|0|0|3");
}

TEST_F(CalibEditorTest, RestoreCopiesTheShippedFileAfterYes) {
    installProgramCalibration();
    writeCalib({{"Wel1", {kName}}, {"Wel9", {kLabel}}});
    const std::string mine = testenv::readFile(userCalib());
    // The shipped bytes are what the user file must equal after answering Yes.
    const std::string shipped = testenv::readFile(shippedCalib());
    // a journal left beside the user's file must not be played into the copy
    testenv::writeFile(userCalib() + "-journal", "stale");
    struct Case {
        platform::Answer answer;
        const std::string& after;
    } cases[] = {{platform::Answer::No, mine}, {platform::Answer::Yes, shipped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer == platform::Answer::Yes);
        dialogs.clear();
        whileOpen(false, [&] {
            // The caption is spelt right and fits its button.
            QPushButton* restore = editor->PrzywrocUstawieniaButton;
            EXPECT_EQ(restore->text(), Q("Przywróć oryginalne ustawienia formatowania"));
            // The caption must fit the button with 8 pixels to spare.
            EXPECT_LE(restore->fontMetrics().horizontalAdvance(restore->text()), restore->width() - 8);
            editor->VariableComboBox->setCurrentIndex(-1);
            dialogs.queueAnswer(c.answer);
            editor->PrzywrocUstawieniaButton->click();
            // the type is loaded again and its first entry chosen
            EXPECT_EQ(editor->VariableComboBox->currentIndex(), 0);
        });
        ASSERT_GE(dialogs.shown.size(), 1u);
        EXPECT_EQ(textcodec::wideToUtf8(dialogs.shown[0].text), "Czy na pewno chcesz przywrócić oryginalne ustawienia ?");
        EXPECT_EQ(textcodec::wideToUtf8(dialogs.shown[0].caption), "Przywracanie");
        EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::None);
        EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::YesNo);
        // Exactly one dialog, the question, so no error is raised for either answer.
        EXPECT_EQ(dialogs.shown.size(), 1u);
        EXPECT_TRUE(testenv::readFile(userCalib()) == c.after);
    }
    // The stale journal is gone once the restore has run.
    EXPECT_FALSE(testenv::exists(userCalib() + "-journal"));
    struct stat st {};
    ASSERT_EQ(::stat(userCalib().c_str(), &st), 0);
    // The copy gets owner-only permissions, 0600, not those of the shipped file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A successful restore writes nothing to the log.
    EXPECT_TRUE(logRows().empty());
}

TEST_F(CalibEditorTest, ARestoreKilledHalfWayLeavesNoTemporaryFilePastTheNextStart) {
    installProgramCalibration();
    writeCalib({{"Wel1", {kName}}});
    const std::string mine = testenv::readFile(userCalib());
    std::string folder = filesys::dirName(userCalib());
    // These are the files in the user's folder whose names start with ".wel_kalibracja.sqset.".
    auto temporaries = [&] {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(folder)) {
            std::string name = e.path().filename().string();
            if (name.rfind(".wel_kalibracja.sqset.", 0) == 0) out.push_back(name);
        }
        return out;
    };
    for (int kill = 0; kill < 3; ++kill) {
        // The restore runs in a forked child, so the file-size signal kills only the child and the
        // test can count what it leaves behind.
        pid_t pid = ::fork();
        if (pid == 0) {
            // The copy outgrows the limit inside the shipped file: the write kills the process.
            struct rlimit lim{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &lim);
            dialogs.queueAnswer(platform::Answer::Yes);
            // The handler is called directly, with no modal showing. The queued Yes answers its
            // question.
            editor->PrzywrocUstawieniaButtonClick();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must die by signal; reaching _exit(0) would mean the copy finished under the
        // limit.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }
    // Each killed attempt leaves its own temporary, three in all, and the user's file is
    // untouched.
    ASSERT_EQ(temporaries().size(), 3u);
    EXPECT_EQ(testenv::readFile(userCalib()), mine);
    vFunRemoveLeftovers(main.get());  // the start-up step
    // The start-up cleanup removes every temporary and leaves the user's file as it was.
    EXPECT_TRUE(temporaries().empty());
    EXPECT_EQ(testenv::readFile(userCalib()), mine);
}

TEST_F(CalibEditorTest, RestoreWithoutTheShippedFileShowsAndLogsOnce) {
    // installProgramCalibration is not called, so the shipped file is missing and the copy fails.
    writeCalib({{"Wel1", {kName}}});
    const std::string mine = testenv::readFile(userCalib());
    whileOpen(false, [&] {
        dialogs.queueAnswer(platform::Answer::Yes);
        editor->PrzywrocUstawieniaButton->click();
    });
    // Two dialogs are expected: the question first, then the error.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Error);
    const std::string expected = "Błąd podczas próby przywrócenia oryginalnego pliku kalibracji.\nŹródło: " +
                                 shippedCalib() + "\nCel: " + userCalib();
    EXPECT_EQ(shownTexts()[1], expected);
    // Exactly one log row, naming the handler followed by the message shown.
    EXPECT_EQ(logRows(), std::vector<std::string>({"PrzywrocUstawieniaButtonClick()|" + A(expected.c_str())}));
    EXPECT_EQ(testenv::readFile(userCalib()), mine);
}

TEST_F(CalibEditorTest, FailedTypeLoadKeepsTheListAndReports) {
    writeCalib({{"Wel1", {kName}}, {"Wel2", {kLabel}}});
    whileOpen(true, [&] {
        // The table is dropped while the editor is open, so the load of Wel2 fails after the type
        // list was built.
        sql(userCalib(), "drop table Wel2");
        editor->TypRudoraredaComboBox->setCurrentIndex(1);
        editor->TypRudoraredaComboBoxChange();
        // After the failure the entry list and the controls still hold Wel1's kName.
        EXPECT_EQ(items(editor->VariableComboBox), QStringList({Q(kName.name.c_str())}));
        EXPECT_EQ(editor->X1Edit->text(), "100");
    });
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The message ends with the missing table's name on its own line.
    EXPECT_EQ(shownTexts()[0], "Błąd podczas próby wczytania zmiennych kalibracji.\n\nTablica nie istnieje: \nWel2");
}

// A learner with a form-1 text, chosen in the tree, with "Wydruk bez kropek" ticked.
class CalibEditorLearnerTest : public CalibEditorTest {
protected:
    void addLearner() {
        {
            CppSQLite3DB db;
            // The temporary file is opened with SQLite and closed at the end of this block, before
            // the save uses it.
            db.OpenFile(main->objFunction.strFunGetTmpFilePath());
        }
        learner->Nazwisko_DATA_EDIT->setText(Q("Źdźbło"));
        learner->Imie_DATA_EDIT->setText(Q("Ewa"));
        learner->NumerPesel_DATA_EDIT->setText("80010112345");
        ASSERT_TRUE(bFunSaveStudentData(main.get()));
    }
    QLineEdit* nameField() {
        // The field is found by its component name on the first certificate form.
        return qobject_cast<QLineEdit*>(FWel1->findComponent(std::string("ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT")));
    }
};

TEST_F(CalibEditorLearnerTest, ClosingPutsBackTheOptionAndTheLearnersTexts) {
    installShippedCalibration();
    for (bool chosen : {true, false}) {
        SCOPED_TRACE(chosen);
        addLearner();
        nameField()->setText(Q("Kurs obsługi wózków"));
        ASSERT_TRUE(bFunSaveStudentData(main.get()));
        // The option is ticked before opening, so the test can see it unticked while open and
        // ticked again after closing.
        main->cbPrintWithoutDots->setChecked(true);
        // When chosen, the first learner in the tree is selected. Otherwise the field gets text
        // that was never saved.
        if (chosen) main->TreeView->setCurrentItem(main->TreeView->topLevelItem(0)->child(0));
        else nameField()->setText(Q("Niezapisany tekst"));
        const QString before = nameField()->text();
        whileOpen(false, [&] {
            // type 1 is shown with the sample texts, unless unticking the option loaded the chosen learner
            EXPECT_EQ(nameField()->text(), chosen ? Q("Kurs obsługi wózków") : Q("przykład"));
            EXPECT_FALSE(main->cbPrintWithoutDots->isChecked());
            int stored = -1;
            main->objFunction.bFunSqlGetSettingsValue("print_without_dots", &stored);
            // While the editor is open, the stored setting is 0 as well as the box being unticked.
            EXPECT_EQ(stored, 0);
        });
        EXPECT_TRUE(main->cbPrintWithoutDots->isChecked());
        int stored = -1;
        main->objFunction.bFunSqlGetSettingsValue("print_without_dots", &stored);
        EXPECT_EQ(stored, 1);
        // Closing brings back the text from before opening, whether it was saved or not.
        EXPECT_EQ(nameField()->text(), before);
        // a save made now stores the learner's own text
        ASSERT_TRUE(bFunSaveStudentData(main.get()));
        RecordList<structDataRow> rows;
        ASSERT_TRUE(main->objFunction.bFunLoadCertData(main->objFunction.strFunGetTmpFilePath(), "PESEL80010112345",
                                                       &rows));
        for (const auto& r : rows)
            if (r->comp_name == "ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT") {
                // The stored value must be the text from before opening. In the unchosen pass that
                // is the unsaved text, so closing did not write the sample texts over it.
                EXPECT_EQ(r->value, A(before.toUtf8().constData()));
            }
        // Unticking resets the option so the next pass starts as the first one did.
        main->cbPrintWithoutDots->setChecked(false);
    }
    // The streamed text is read only when the check fails, which means a dialog exists to read.
    EXPECT_TRUE(dialogs.shown.empty()) << shownTexts()[0];
}

TEST_F(CalibEditorLearnerTest, ClosingAfterTheLearnersReloadFailsLeavesNoFormWithThePreviousLearner) {
    installShippedCalibration();
    addLearner();
    nameField()->setText(Q("Kurs obsługi wózków"));
    ASSERT_TRUE(bFunSaveStudentData(main.get()));
    main->TreeView->setCurrentItem(main->TreeView->topLevelItem(0)->child(0));
    ASSERT_EQ(nameField()->text(), Q("Kurs obsługi wózków"));
    dialogs.clear();
    // The store cannot read the learner when the editor closes.
    struct UnreadableStore : app::DocumentStore {
        // The real store is captured when the object is built, before setDocumentStore replaces
        // it.
        app::DocumentStore& real = app::documentStore();
        bool studentsList(classFunction& f, const std::string& p, std::vector<app::LearnerEntry>* out) override {
            return real.studentsList(f, p, out);
        }
        bool loadCertData(classFunction& f, const std::string&, const std::string&,
                          RecordList<structDataRow>*) override {
            f.vFunSetError("odczyt nieudany", "loadCertData()");
            return false;
        }
        bool replaceCertData(classFunction& f, const std::string& p, const std::string& t,
                             RecordList<structDataRow>* rows, const std::string* previous) override {
            return real.replaceCertData(f, p, t, rows, previous);
        }
        bool deleteTable(classFunction& f, const std::string& p, const std::string& t) override {
            return real.deleteTable(f, p, t);
        }
        bool importDataFromFile(classFunction& f, const std::string& t, const std::string& s,
                                structHiddenGroups* hidden) override {
            return real.importDataFromFile(f, t, s, hidden);
        }
    } unreadable;
    // The store is swapped inside the showing, so only the reload done at closing meets the
    // failing load.
    whileOpen(false, [&] { app::setDocumentStore(&unreadable); });
    app::setDocumentStore(nullptr);
    ASSERT_EQ(shownTexts().size(), 1u);
    EXPECT_EQ(shownTexts()[0].rfind("Błąd podczas próby wczytania danych.", 0), 0u) << shownTexts()[0];
    // The failed reload leaves the form blank rather than showing the previous learner's text.
    EXPECT_TRUE(nameField()->text().isEmpty()) << nameField()->text().toStdString();
    EXPECT_TRUE(learner->Nazwisko_DATA_EDIT->text().isEmpty());
}

TEST_F(CalibEditorTest, ClosingBlanksBothPreviewPages) {
    writeCalib({{"Wel1", {kName}}});
    for (QLabel* image : {main->Image1, main->Image2}) {
        // Both previews start filled with blue, so a repaint at closing can be seen.
        QPixmap pm(60, 80);
        pm.fill(Qt::blue);
        image->setPixmap(pm);
    }
    // Escape closes the editor as "Zamknij" does
    QTimer::singleShot(0, editor.get(), [this] { QTest::keyClick(editor.get(), Qt::Key_Escape); });
    // This opens the basic editor as a modal showing; the timer's Escape closes it.
    main->Formatowaniewiadectwapodstawowe1Click();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(main->objFunction.bCalibrationMode);
    for (QLabel* image : {main->Image1, main->Image2}) {
        QImage img = image->pixmap().toImage();
        // Each pixmap keeps its 60 by 80 size. It is repainted black at both corners and white at
        // the centre, so none of the checked points stays blue.
        ASSERT_EQ(img.size(), QSize(60, 80));
        EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(Qt::black));
        EXPECT_EQ(QColor(img.pixel(59, 79)), QColor(Qt::black));
        EXPECT_EQ(QColor(img.pixel(30, 40)), QColor(Qt::white));
    }
}

}  // namespace
