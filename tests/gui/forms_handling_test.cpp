// The forms as a user handles them: the wheel over fields, keys and focus on
// the forms, capital first letters, the town and province lists, and the places of
// form 3's course fields on screen and in the shipped calibration.
#include "forms49_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTest>
#include <QWheelEvent>

#include "storage/TextCodec.h"

using namespace formstest;

namespace {

class HandlingTest : public Forms49Test {
protected:
    // One wheel notch (or several) sent where the pointer stands over the widget.
    static void turn(QWidget* target, int delta) {
        // The point (5, 5) lies inside the target, and the global position is derived from it, so
        // both positions describe the same spot.
        QPointF at(5, 5);
        QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        // sendEvent delivers the event straight to the target, whatever window lies under the real
        // pointer.
        QApplication::sendEvent(target, &e);
    }
    // The page's vertical position, which the wheel tests compare.
    static int scroll(QScrollArea* s) { return s->verticalScrollBar()->value(); }
    // The temporary file path used as the working database in the checks below.
    std::string work() { return fn.strFunGetTmpFilePath(); }
};

}  // namespace

TEST_F(HandlingTest, TheWheelOverAFieldMovesThePagesAndNeverTheValue) {
    // A grade box without focus, its own edit, a memo's viewport and a plain edit.
    w7->show();
    w7->PageControl1->setCurrentIndex(1);
    auto* grade = qobject_cast<QComboBox*>(w7->findComponent(QStringLiteral("ZMIENNA_Ocena1_STR2_DATA_COMBOBOX")));
    ASSERT_NE(grade, nullptr);
    // The grade box is turned without focus, then through its own line edit.
    ASSERT_FALSE(grade->hasFocus());
    turn(grade, -120);
    EXPECT_EQ(grade->currentText(), QString());
    EXPECT_EQ(scroll(w7->ScrollBox1), 120);
    EXPECT_EQ(scroll(w7->ScrollBox2), 120);
    // The pages go 120 → 0 over the line edit, then 0 → 240, while the box keeps "dobry".
    grade->setEditText(U("dobry"));
    turn(grade->lineEdit(), 120);
    turn(grade, -240);
    EXPECT_EQ(grade->currentText(), U("dobry"));
    EXPECT_EQ(scroll(w7->ScrollBox2), 240);
    w7->hide();

    w2->show();
    w2->PageControl1->setCurrentIndex(1);
    auto* memo = qobject_cast<forms::MemoEdit*>(w2->findComponent(QStringLiteral("ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO")));
    ASSERT_NE(memo, nullptr);
    // Seven lines, so the memo itself has something to scroll.
    memo->setValue(QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"));
    turn(memo->viewport(), -120);
    EXPECT_EQ(scroll(w2->ScrollBox1), 120);
    EXPECT_EQ(scroll(w2->ScrollBox2), 120);
    // The memo's own scroll bar stays at 0: the wheel goes to the pages, not into the memo.
    EXPECT_EQ(memo->verticalScrollBar()->value(), 0);
    EXPECT_EQ(memo->value(), QStringLiteral("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng"));
    auto* edit = w2->findComponent(QStringLiteral("ZMIENNA_OdDnia_STR1_DATA_EDIT"));
    ASSERT_NE(edit, nullptr);
    // Over a plain edit the pages go up from 120 to 0.
    turn(edit, 120);
    EXPECT_EQ(scroll(w2->ScrollBox2), 0);
    w2->hide();

    // The learner form has no pages: its lists keep their choice.
    ucz->show();
    ucz->Plec_DATA_COMBOBOX->setCurrentIndex(0);
    ucz->UrodzonyRok_DATA_COMBOBOX->setCurrentIndex(2);
    // Each list and the year list's line edit get three turns that add up to -240, and none of
    // them changes the choice.
    for (QWidget* w : {static_cast<QWidget*>(ucz->Plec_DATA_COMBOBOX), static_cast<QWidget*>(ucz->UrodzonyRok_DATA_COMBOBOX),
                       static_cast<QWidget*>(ucz->UrodzonyRok_DATA_COMBOBOX->lineEdit())}) {
        turn(w, -120);
        turn(w, 120);
        turn(w, -240);
    }
    EXPECT_EQ(ucz->Plec_DATA_COMBOBOX->currentIndex(), 0);
    EXPECT_EQ(ucz->UrodzonyRok_DATA_COMBOBOX->currentText(), "1998 r.");
    ucz->hide();
}

TEST_F(HandlingTest, EscapeAndEnterDoNotCloseTheLearnerForm) {
    ucz->show();
    ucz->Nazwisko_DATA_EDIT->setFocus();
    // Each key goes first to the surname field and then to the form itself.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(ucz->Nazwisko_DATA_EDIT, key);
        EXPECT_TRUE(ucz->isVisible()) << key;
        QTest::keyClick(ucz.get(), key);
        EXPECT_TRUE(ucz->isVisible()) << key;
    }
    // No key saved the learner or opened a dialog.
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(dialogs.shown.empty());
    ucz->hide();
}

TEST_F(HandlingTest, LearnerFormOpensWithTheSurnameTakingTheTyping) {
    // On every showing, also after the user worked in another field.
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        QWidget* focused = nullptr;
        bool active = false;
        // The zero-delay timer fires once exec's modal loop is running. It waits up to 60 s for
        // the window to become active, records the focus, moves focus elsewhere for the next
        // showing, then ends exec through Anuluj.
        QTimer::singleShot(0, ucz.get(), [&] {
            active = QTest::qWaitFor([&] { return ucz->isActiveWindow(); }, 60000);
            focused = QApplication::focusWidget();
            ucz->NumerPesel_DATA_EDIT->setFocus();
            ucz->AnulujButton->click();
        });
        ucz->exec();
        // Focus is on the surname on every showing, even after the previous showing left it on the
        // PESEL field.
        EXPECT_EQ(focused, ucz->Nazwisko_DATA_EDIT);
        EXPECT_TRUE(active);
    }
}

TEST_F(HandlingTest, EscapeKeepsCertificateAndTemplateFormsOpenWithTheirTyping) {
    struct Form {
        const char* name;
        forms::TableForm* form;
        QPushButton* cancel;
    };
    std::vector<Form> all = {{"szablon", szk.get(), szk->AnulujButton},
                             {"1", w1.get(), w1->CancelButton},
                             {"2", w2.get(), w2->CancelButton},
                             {"3", w3.get(), w3->CancelButton}};
    // Forms 4 to 9 come from the Forms49Test fixture through form(n).
    for (int n = 4; n <= 9; ++n) all.push_back({"4-9", form(n), form(n)->CancelButton});
    for (const Form& f : all)
        for (bool byCancel : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (byCancel ? " Anuluj" : " close button"));
            QLineEdit* field = nullptr;
            // The first editable, enabled line edit in registry order takes the typing.
            for (int i = 0; i < f.form->componentCount() && !field; ++i)
                if (auto* e = qobject_cast<QLineEdit*>(f.form->component(i)); e && !e->isReadOnly() && e->isEnabled())
                    field = e;
            ASSERT_NE(field, nullptr);
            bool openAfterEscape = false;
            QString typed;
            // The timer runs inside exec. Escape goes to the field and then to the form; only
            // Anuluj or close() ends the modal loop.
            QTimer::singleShot(0, f.form, [&] {
                field->clear();
                field->setFocus();
                QTest::keyClicks(field, "Kowalska");
                QTest::keyClick(field, Qt::Key_Escape);
                QTest::keyClick(f.form, Qt::Key_Escape);
                openAfterEscape = f.form->isVisible();
                typed = field->text();
                // "Anuluj" and the window's close button still close the form.
                if (byCancel) f.cancel->click();
                else f.form->close();
            });
            // Both Anuluj and the close button give Rejected.
            EXPECT_EQ(f.form->exec(), QDialog::Rejected);
            EXPECT_TRUE(openAfterEscape);
            EXPECT_EQ(typed, U("Kowalska"));
            EXPECT_FALSE(f.form->isVisible());
        }
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(HandlingTest, EveryLowerCaseFirstLetterOfTheCodePageGoesUpperCase) {
    // Every lower-case letter of Windows-1250 and its capital, as bytes.
    const unsigned char pairs[][2] = {
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9D, 0x8D}, {0x9E, 0x8E}, {0x9F, 0x8F}, {0xB3, 0xA3}, {0xB9, 0xA5},
        {0xBA, 0xAA}, {0xBE, 0xBC}, {0xBF, 0xAF}, {0xE0, 0xC0}, {0xE1, 0xC1}, {0xE2, 0xC2}, {0xE3, 0xC3},
        {0xE4, 0xC4}, {0xE5, 0xC5}, {0xE6, 0xC6}, {0xE7, 0xC7}, {0xE8, 0xC8}, {0xE9, 0xC9}, {0xEA, 0xCA},
        {0xEB, 0xCB}, {0xEC, 0xCC}, {0xED, 0xCD}, {0xEE, 0xCE}, {0xEF, 0xCF}, {0xF0, 0xD0}, {0xF1, 0xD1},
        {0xF2, 0xD2}, {0xF3, 0xD3}, {0xF4, 0xD4}, {0xF5, 0xD5}, {0xF6, 0xD6}, {0xF8, 0xD8}, {0xF9, 0xD9},
        {0xFA, 0xDA}, {0xFB, 0xDB}, {0xFC, 0xDC}, {0xFD, 0xDD}, {0xFE, 0xDE}};
    // Each lower-case byte maps to the byte paired with it.
    for (const auto& p : pairs) EXPECT_EQ(textcodec::cp1250Upper(p[0]), p[1]) << int(p[0]);
    // ASCII a to z map to A to Z.
    for (unsigned c = 'a'; c <= 'z'; ++c) EXPECT_EQ(textcodec::cp1250Upper(c), c - 'a' + 'A');
    // Bytes that are no lower-case letter stay.
    for (int c : {int('A'), int('1'), int(' '), 0xDF, 0xF7, 0xFF, 0xB5, 0xA3, 0x8C})
        EXPECT_EQ(textcodec::cp1250Upper(c), c) << int(c);

    // Through the learner form's OK, the stored rows hold the capital's byte.
    std::vector<std::string> storedFirstNames;
    // The save is replaced by a hook that collects the stored first names and reports success, so
    // OK goes through.
    forms::saveStudentData = [&] {
        RecordList<structDataRow> rows;
        ucz->vFunFormToList(&rows);
        for (const auto& r : rows)
            if (r->comp_name == "Imie_DATA_EDIT") storedFirstNames.push_back(r->value);
        return true;
    };
    const char* names[][2] = {{"łukasz", "Łukasz"}, {"żak", "Żak"}, {"ćwik", "Ćwik"}, {"śliwa", "Śliwa"},
                              {"źrebiec", "Źrebiec"}, {"ąbc", "Ąbc"}, {"ęda", "Ęda"}, {"ńel", "Ńel"},
                              {"óla", "Óla"}, {"józef", "Józef"}, {"jan maria", "Jan maria"}, {"Ewa", "Ewa"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n[0]);
        learner(n[0], n[0], 0);
        // Removes the learner table left by the previous round, so each round starts without it.
        if (fn.iFunCheckIsStudentExists(work(), "PESEL", false) == 1) {
            ASSERT_TRUE(fn.bFunDeleteTable(work(), "PESEL"));
        }
        ucz->show();
        ucz->OKButtonClick();
        // Only the first letter is raised: "jan maria" becomes "Jan maria", and "Ewa" stays.
        EXPECT_EQ(ucz->Imie_DATA_EDIT->text(), U(n[1]));
        EXPECT_EQ(ucz->Nazwisko_DATA_EDIT->text(), U(n[1]));
        ASSERT_FALSE(storedFirstNames.empty());
        // The stored value is the byte form of the capitalised name.
        EXPECT_EQ(storedFirstNames.back(), testenv::A(n[1]));
    }
}

TEST_F(HandlingTest, TownListIsInPolishOrderWithoutEmptyEntriesAndSurvivesAFailedRead) {
    // The empty and the blank town are added too; neither may show up in the list.
    for (const char* town : {"Żory", "Łódź", "Zabrze", "Lublin", "Śrem", "Sopot", "Ełk", "Opole", "", " "})
        ASSERT_TRUE(fn.bFunStudentDataAddCity(testenv::A(town)));
    ASSERT_TRUE(fn.bFunStudentDataAddProvince(testenv::A("śląskie")));
    ASSERT_TRUE(fn.bFunStudentDataAddProvince(testenv::A("zachodniopomorskie")));
    // Showing the form fills the town and province lists from the settings database.
    ucz->show();
    ucz->hide();
    QStringList towns;
    for (int i = 0; i < ucz->UrodzonyMiasto_DATA_COMBOBOX->count(); ++i) towns << ucz->UrodzonyMiasto_DATA_COMBOBOX->itemText(i);
    // Letters with a diacritic sort with their base letter, as in the learner tree.
    EXPECT_EQ(towns, QStringList({U("Ełk"), U("Łódź"), "Lublin", "Opole", "Sopot", U("Śrem"), "Zabrze", U("Żory")}));
    EXPECT_EQ(ucz->UrodzonyWoj_DATA_COMBOBOX->itemText(0), U("śląskie"));

    // A visit that fails a check remembers the empty town; the list shows no empty entry.
    learner("", "", -1);
    ucz->show();
    ucz->OKButtonClick();
    ucz->hide();
    ucz->show();
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->count(), 8);
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->findText(QString()), -1);
    ucz->hide();

    // The lists cannot be read: both keep the items they had.
    dialogs.clear();
    {
        // The city and province tables are replaced by ones without the expected column, so both
        // reads fail. The block closes the database before the form is shown.
        CppSQLite3DB db;
        db.OpenFile(fn.strFunGetSettingsFilePath(false));
        db.ExecuteStatement("drop table city; create table city ( other TEXT );");
        db.ExecuteStatement("drop table province; create table province ( other TEXT );");
    }
    ucz->UrodzonyMiasto_DATA_COMBOBOX->setEditText("typed");
    ucz->show();
    // One dialog per list that could not be read.
    EXPECT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->count(), 8);
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->itemText(1), U("Łódź"));
    EXPECT_EQ(ucz->UrodzonyWoj_DATA_COMBOBOX->count(), 2);
    // Text typed into the town list survives the failed reload.
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->currentText(), "typed");
    ucz->hide();
}

TEST_F(HandlingTest, FormThreeCourseFieldsStandAtTheirPlacesOnScreenAndInPrint) {
    installShippedCalibration();
    RecordList<structCalibData> entries;
    ASSERT_TRUE(fn.bFunCalibLoadData(fn.strFunGetCalibFilePath(false), "Wel3", &entries));
    struct Place {
        const char* name;
        QRect at;
    } places[] = {{"ZMIENNA_WyodrebnionejWZawodzie_STR1_DATA_EDIT", {280, 436, 273, 21}},
                  {"ZMIENNA_WymiarGodzin_STR1_DATA_EDIT", {634, 436, 49, 21}}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        QWidget* w = w3->findComponent(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr);
        // The widget's pixel geometry on the form must match exactly.
        EXPECT_EQ(w->geometry(), p.at);
        // The printed field spans the same part of the page (885 units over 717 pixels).
        int found = 0;
        for (const auto& e : entries)
            if (e->name == p.name) {
                ++found;
                // For the first field, x1 ≈ 280 × 885 / 717 ≈ 345.6 and x2 ≈ 553 × 885 / 717 ≈
                // 682.6.
                EXPECT_NEAR(e->x1, p.at.left() * 885.0 / 717, 1.0);
                EXPECT_NEAR(e->x2, (p.at.left() + p.at.width()) * 885.0 / 717, 1.0);
            }
        // Each field has exactly one calibration entry.
        EXPECT_EQ(found, 1);
    }
}

TEST_F(HandlingTest, PagesFillTheirWindowsAndKeepTheirFieldsAndHeadingsInside) {
    // Every page fills its window to the scroll bar: no empty strip beside it.
    forms::TFWelBase* all[] = {w1.get(), w2.get(), w3.get(), w4.get(), w5.get(), w6.get(), w7.get(), w8.get(), w9.get()};
    for (forms::TFWelBase* f : all) {
        SCOPED_TRACE(f->formDef().number);
        for (int tab = 0; tab < f->PageControl1->count(); ++tab) {
            f->PageControl1->setCurrentIndex(tab);
            f->show();
            QScrollArea* page = tab == 0 ? f->ScrollBox1 : f->ScrollBox2;
            // The width of the widest page content over both scroll boxes; form 3 has no second
            // box.
            int widest = f->ScrollBox1->widget()->width();
            if (f->ScrollBox2) widest = std::max(widest, f->ScrollBox2->widget()->width());
            // Each page's viewport is as wide as the widest page, and nothing scrolls sideways.
            EXPECT_EQ(page->viewport()->width(), widest) << tab;
            EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << tab;
            f->hide();
        }
        // Leaves each form on its first tab for the tests that follow.
        f->PageControl1->setCurrentIndex(0);
    }

    // Form 7's grade boxes end inside the ruled table, its heading inside the paper.
    const int pictureWidth = w7->Image1->width();
    for (int row = 1; row <= 7; ++row) {
        QWidget* grade = w7->findComponent(QStringLiteral("ZMIENNA_Ocena%1_STR2_DATA_COMBOBOX").arg(row));
        // Each of the seven grade boxes ends at least 3 pixels inside the picture's width.
        EXPECT_LE(grade->x() + grade->width(), pictureWidth - 3) << row;
    }
    auto* heading = qobject_cast<QLabel*>(w7->findComponent(QStringLiteral("STALY_OcenyUzyskane_STR2_DATA_LABEL")));
    ASSERT_NE(heading, nullptr);
    // The heading's drawn text ends at least 12 pixels inside the picture.
    EXPECT_LE(heading->x() + heading->fontMetrics().horizontalAdvance(heading->text()), pictureWidth - 12);

    // The blank's own column headings show once: the heading memos stay hidden.
    w2->PageControl1->setCurrentIndex(1);
    w2->show();
    for (const char* memo : {"Memo1", "Memo2", "Memo3", "Memo4", "Memo5"}) {
        EXPECT_FALSE(w2->findComponent(QString::fromLatin1(memo))->isVisible()) << memo;
        // The template form is not shown, so visibility is checked relative to the form itself.
        EXPECT_FALSE(szk->findComponent(QString::fromLatin1(memo))->isVisibleTo(szk.get())) << memo;
    }
    EXPECT_TRUE(w2->findComponent(QStringLiteral("STALY_StalyLp_STR2_DATA_LABEL"))->isVisible());
    // Memo5 keeps its text although it is hidden.
    EXPECT_EQ(w2->text("Memo5"), "Razem:");
    w2->hide();
}
