// Certificate forms 4 to 9 as built from their tables: the frame, every
// control by name with its caption, state and initial text, the page
// pictures, and the tab order of forms 8 and 9.
#include "forms49_support.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTabWidget>
#include <QToolButton>

#include "forms/JpegImage.h"

using namespace formstest;

namespace {

// One expected frame per form: its title, width, page count, the OK and Cancel geometry, the
// picture size of each page, and whether the template button exists. picture2 stays an empty QSize
// for one-page forms and is read only when pages is 2.
struct FrameCase {
    int form;
    const char* caption;
    int clientWidth;
    int pages;
    QRect ok, cancel;
    QSize picture1, picture2;
    bool templateButton;
};

// Only form 7 has two pages, and only forms 8 and 9 carry the template button. Forms 4 to 6 use
// 717 x 1052 pictures and forms 7 to 9 use 800 x 1000, the same sizes the shipped JPEG blanks are
// checked for below.
const FrameCase kFrames[] = {
    {4, "Zaświadczenie 4", 867, 1, {520, 8, 89, 25}, {624, 8, 91, 25}, {717, 1052}, {}, false},
    {5, "Zaświadczenie 5", 871, 1, {625, 6, 89, 25}, {720, 6, 91, 25}, {717, 1052}, {}, false},
    {6, "Zaświadczenie 6", 871, 1, {608, 6, 89, 25}, {712, 6, 91, 25}, {717, 1052}, {}, false},
    {7, "Zaświadczenie 7", 829, 2, {572, 6, 89, 25}, {676, 6, 91, 25}, {800, 1000}, {800, 1000}, false},
    {8, "Zaświadczenie 8", 802, 1, {566, 6, 89, 25}, {676, 6, 91, 25}, {800, 1000}, {}, true},
    {9, "Zaświadczenie 9", 829, 1, {566, 6, 89, 25}, {676, 6, 91, 25}, {800, 1000}, {}, true},
};

class Forms49FrameTest : public Forms49Test {};

TEST_F(Forms49FrameTest, FrameOfEachForm) {
    for (const FrameCase& c : kFrames) {
        SCOPED_TRACE(c.form);
        forms::TFWelMember* f = form(c.form);
        EXPECT_EQ(f->windowTitle(), U(c.caption));
        EXPECT_EQ(f->width(), c.clientWidth);
        // An ASSERT here ends the whole test, not just this row, so a wrong page count stops the
        // later forms from being checked and keeps tabText(1) from reading a missing tab.
        ASSERT_EQ(f->PageControl1->count(), c.pages);
        EXPECT_EQ(f->PageControl1->tabText(0), "Strona 1");
        EXPECT_EQ(f->PageControl1->currentIndex(), 0);
        EXPECT_EQ(f->OKButton->geometry(), c.ok);
        EXPECT_EQ(f->OKButton->text(), "OK");
        EXPECT_EQ(f->CancelButton->geometry(), c.cancel);
        EXPECT_EQ(f->CancelButton->text(), "Anuluj");
        // Page one's picture is ImageSide1 and page two's is Image1.
        EXPECT_EQ(f->ImageSide1->pixmap().size(), c.picture1);
        if (c.pages == 2) {
            EXPECT_EQ(f->PageControl1->tabText(1), "Strona 2");
            EXPECT_EQ(f->Image1->pixmap().size(), c.picture2);
        }
        // qobject_cast yields null both when no component has that name and when it is not a
        // QToolButton, so either case counts as no template button.
        auto* b = qobject_cast<QToolButton*>(f->findComponent(QStringLiteral("speedbutton1")));
        EXPECT_EQ(b != nullptr, c.templateButton);
        if (b) {
            EXPECT_EQ(b->text(), "Wczytaj dane z szablonu");
            EXPECT_EQ(b->geometry(), QRect(32, 6, 161, 27));
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        }
    }
}

TEST_F(Forms49FrameTest, EveryControlOfTheTableStandsOverItsPage) {
    for (int n = 4; n <= 9; ++n) {
        SCOPED_TRACE(n);
        forms::TFWelMember* f = form(n);
        const forms::FormDef& def = def49(n);
        // Registry position of the previous control; starting at -1 lets the first control sit at
        // position 0.
        int index = -1;
        for (std::size_t i = 0; i < def.controlCount; ++i) {
            const forms::ControlDef& c = def.controls[i];
            SCOPED_TRACE(c.name);
            QWidget* w = f->findComponent(QString::fromLatin1(c.name).toLower());
            ASSERT_NE(w, nullptr);
            // declared order is the registry's order
            int at = -1;
            // A linear scan that keeps the last match. If w is not registered, at stays -1, and
            // the check below fails because -1 is not greater than any index.
            for (int k = 0; k < f->componentCount(); ++k)
                if (f->component(k) == w) at = k;
            // Positions must rise strictly, so the table's declared order is the registry's order
            // and no control is registered twice before its successor.
            EXPECT_GT(at, index);
            index = at;
            // A control whose page is 1 must sit inside ScrollBox1's content widget, and any other
            // page value must sit inside ScrollBox2's.
            EXPECT_EQ(w->parentWidget(), (c.page == 1 ? f->ScrollBox1 : f->ScrollBox2)->widget());
            // The widget stands at the table's raw x and y, with no scaling to the page picture.
            EXPECT_EQ(w->pos(), QPoint(c.x, c.y));
            EXPECT_EQ(w->isEnabled(), c.enabled);
            // Labels are checked for their caption and line edits for read-only state and size.
            // Other widget kinds are checked only for parent, position and enabled state.
            if (auto* l = qobject_cast<QLabel*>(w)) {
                EXPECT_EQ(l->text(), U(c.text));
            } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
                EXPECT_EQ(e->isReadOnly(), c.readOnly);
                EXPECT_EQ(e->size(), QSize(c.w, c.h));
            }
        }
    }
}

TEST_F(Forms49FrameTest, LearnerFieldsCannotBeEdited) {
    struct State {
        int form;
        const char* field;
        bool readOnly;
    };
    const State states[] = {
        {4, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", true},  {4, "ZMIENNA_PESEL_STR1_DATA_EDIT", true},
        {6, "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", true}, {7, "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", true},
        {8, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", true},  {9, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", true},
        {9, "ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT", false}, {9, "ZMIENNA_UrodzonyW_STR1_DATA_EDIT", false},
    };
    for (const State& s : states) {
        SCOPED_TRACE(std::to_string(s.form) + s.field);
        auto* e = qobject_cast<QLineEdit*>(form(s.form)->findComponent(QString::fromLatin1(s.field)));
        ASSERT_NE(e, nullptr);
        // Every listed learner field is disabled, whatever its read-only flag. On form 9, the
        // birth day and place are disabled but not read-only.
        EXPECT_FALSE(e->isEnabled());
        EXPECT_EQ(e->isReadOnly(), s.readOnly);
    }
    // A non-learner field of form 4 stays enabled, so disabling is not applied to the whole form.
    EXPECT_TRUE(form(4)->findComponent(QStringLiteral("ZMIENNA_Nr_STR1_DATA_EDIT"))->isEnabled());
}

TEST_F(Forms49FrameTest, DesignedTextsLastUntilTheFirstClear) {
    struct Designed {
        int form;
        // withTest is how many data fields of the form start with the text "test".
        std::size_t withTest;
    };
    for (const Designed& d : {Designed{8, 3}, Designed{9, 12}}) {
        SCOPED_TRACE(d.form);
        forms::TFWelMember* f = form(d.form);
        std::size_t count = 0;
        // The bool comparison adds 1 for each field reading "test".
        for (const std::string& name : dataNames(f->formDef())) count += text(f, name) == "test";
        EXPECT_EQ(count, d.withTest);
        // After the first clear, every data field reads empty.
        f->vFunClearForm();
        for (const std::string& name : dataNames(f->formDef())) EXPECT_EQ(text(f, name), "") << name;
    }
    // Form 9 was cleared in the loop above, so this shows the clear leaves this caption intact.
    EXPECT_EQ(text(w9.get(), "STALY_PanPani_STR1_DATA_LABEL"), "Pan / Pani");  // captions stay
}

TEST_F(Forms49FrameTest, TabGoesDownThePageOnFormsEightAndNine) {
    const std::vector<const char*> order8{
        "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT",      "ZMIENNA_MiejscePracy_STR1_DATA_EDIT",
        "ZMIENNA_DataSzkolenia_STR1_DATA_EDIT",     "ZMIENNA_UczestniczylW_STR1_DATA_EDIT",
        "ZMIENNA_OpisSzkolenia1_STR1_DATA_EDIT",    "ZMIENNA_OpisSzkolenia2_STR1_DATA_EDIT",
        "ZMIENNA_OpisSzkolenia3_STR1_DATA_EDIT",    "ZMIENNA_OpisSzkolenia4_STR1_DATA_EDIT",
        "ZMIENNA_WWymiarze_STR1_DATA_EDIT",         "ZMIENNA_IndexFormy_STR1_DATA_EDIT",
        "ZMIENNA_Nr_STR1_DATA_EDIT",                "ZMIENNA_OpisOrganizatora1_STR1_DATA_EDIT",
        "ZMIENNA_OpisOrganizatora2_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora3_STR1_DATA_EDIT",
        "ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT", "ZMIENNA_MiejscowoscData_STR1_DATA_EDIT"};
    const std::vector<const char*> order9{
        "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT",         "ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT",
        "ZMIENNA_UrodzonyW_STR1_DATA_EDIT",            "ZMIENNA_UkonczylOpis1_STR1_DATA_EDIT",
        "ZMIENNA_UkonczylOpis2_STR1_DATA_EDIT",        "ZMIENNA_ZorganizowaneWFormie_STR1_DATA_EDIT",
        "ZMIENNA_Przez_STR1_DATA_EDIT",                "ZMIENNA_WOkresieOdDnia_STR1_DATA_EDIT",
        "ZMIENNA_WOkresieDoDnia_STR1_DATA_EDIT",       "ZMIENNA_CelemSzkoleniaBylo1_STR1_DATA_EDIT",
        "ZMIENNA_CelemSzkoleniaBylo2_STR1_DATA_EDIT",  "ZMIENNA_Miejscowosc_STR1_DATA_EDIT",
        "ZMIENNA_DataWystawienia_STR1_DATA_EDIT",      "ZMIENNA_NrWelminenia_STR1_DATA_EDIT"};
    struct TabCase {
        forms::TFWelMember* form;
        const std::vector<const char*>* order;
    };
    for (const TabCase& t : {TabCase{w8.get(), &order8}, TabCase{w9.get(), &order9}}) {
        // Pairs are checked from i = 1, so n names give n - 1 links. Where the last field's focus
        // goes next is not checked.
        for (std::size_t i = 1; i < t.order->size(); ++i) {
            QWidget* a = t.form->findComponent(QString::fromLatin1((*t.order)[i - 1]));
            QWidget* b = t.form->findComponent(QString::fromLatin1((*t.order)[i]));
            // A missing name ends the test here rather than dereferencing null.
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->nextInFocusChain(), b) << (*t.order)[i];
        }
    }
}

TEST_F(Forms49FrameTest, AWheelTurnOverPageOneMovesBothPagesOfFormSeven) {
    w7->show();
    ASSERT_EQ(w7->PageControl1->currentIndex(), 0);
    // Sends a synthetic wheel event to page one's viewport at (10, 10). delta becomes the vertical
    // angle delta, where -120 is one notch towards the user.
    auto turn = [this](int delta) {
        QWidget* viewport = w7->ScrollBox1->viewport();
        QPointF at(10, 10);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
    };
    turn(-120);  // one notch towards the user
    EXPECT_EQ(w7->ScrollBox1->verticalScrollBar()->value(), 120);
    // Page two's scroll bar follows page one's even though its tab is not shown.
    EXPECT_EQ(w7->ScrollBox2->verticalScrollBar()->value(), 120);  // the hidden page too
    // Three notches back up from 120 would reach -240; the bars stop at 0.
    turn(360);
    EXPECT_EQ(w7->ScrollBox1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w7->ScrollBox2->verticalScrollBar()->value(), 0);
    w7->hide();
}

TEST_F(Forms49FrameTest, ShippedBlanksAreJpegPicturesOfTheirSizes) {
    struct Blank {
        const char* file;
        QSize size;
    };
    const Blank blanks[] = {{"obrazy/wel4_1.jpg", {717, 1052}}, {"obrazy/wel5_1.jpg", {717, 1052}},
                            {"obrazy/wel6_1.jpg", {717, 1052}}, {"obrazy/wel7_1.jpg", {800, 1000}},
                            {"obrazy/wel7_2.jpg", {800, 1000}}, {"obrazy/wel8_1.jpg", {800, 1000}},
                            {"obrazy/wel9_1.jpg", {800, 1000}}};
    for (const Blank& b : blanks) {
        SCOPED_TRACE(b.file);
        QImage picture = forms::loadJpeg(testenv::stagedFile(b.file));
        // A null image means the file did not load or decode, so the size and colour checks would
        // be meaningless.
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), b.size);
        // paper, not a white stand-in
        EXPECT_NE(picture.pixelColor(b.size.width() / 2, b.size.height() / 2), QColor(Qt::white));
    }
}

}  // namespace
