// The print dialog: duplex and turn flows, where the pages land on paper,
// margin sets and the nudge buttons, failing printers.
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>

#include <climits>

#include "help_support.h"
#include "print_fixture.h"

namespace {

using namespace mwtest;
using namespace printtest;
using render::DuplexCaps;

// Before FormShow the dialog has no duplex choice, all eight edits at 0, the first left edge
// disabled and the last bottom edge read-only. FormShow then picks the default printer, lists the
// three shipped margin sets in file order and fills the edits from the first one, whose rectangles
// cover the whole A4 sheet (0, 0, 210, 297 mm) on both pages.
TEST_F(PrintDialogTest, ControlsCaptionsAndStartState) {
    EXPECT_EQ(dlg->windowTitle(), Q("Drukowanie"));
    EXPECT_EQ(dlg->size(), QSize(630, 282));
    EXPECT_EQ(dlg->DuplexComboBox->count(), 3);
    EXPECT_EQ(dlg->DuplexComboBox->itemText(0), Q("Wyłączony"));
    EXPECT_EQ(dlg->DuplexComboBox->itemText(1), Q("Duplex pionowo"));
    EXPECT_EQ(dlg->DuplexComboBox->itemText(2), Q("Duplex poziomo"));
    EXPECT_EQ(dlg->DuplexComboBox->currentIndex(), -1);
    EXPECT_FALSE(dlg->cbRotateSecondPage->isChecked());
    EXPECT_EQ(dlg->cbRotateSecondPage->text(), Q("obróć drugą stronę o 180 stopni"));
    for (int v : edits()) EXPECT_EQ(v, 0);
    EXPECT_FALSE(dlg->Strona1LewyEdit->isEnabled());
    EXPECT_TRUE(dlg->Strona2DolnyEdit->isReadOnly());
    // Each button is paired with its caption so one loop checks them all, and a failure names the
    // caption expected.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {dlg->SaveNewButton, "Zapisz jako nowe ustawienia"}, {dlg->DeleteButton, "Usuń ustawienia"},
        {dlg->ResetButton, "Przywróć oryginalne ustawienia"}, {dlg->PomocButton, "Pomoc"},
        {dlg->BitBtn1, "Ustawienia"}, {dlg->DrukujButton, "Drukuj"}, {dlg->AnulujButton, "Anuluj"}};
    for (auto& b : buttons) EXPECT_EQ(b.first->text(), Q(b.second));
    EXPECT_EQ(dlg->GroupBox1->title(), Q(" Pozycjonowanie wydruku str 1 "));
    EXPECT_EQ(dlg->GroupBox4->title(), Q(" Szerokość / wysokość wydruku str 2"));
    // SpeedButton is indexed from 1 to 16, so slot n holds the button named SpeedButtonn; index 0
    // is not checked.
    for (int n = 1; n <= 16; ++n) EXPECT_EQ(dlg->SpeedButton[n]->objectName(), QString("SpeedButton%1").arg(n));

    dlg->FormShow();
    EXPECT_EQ(dlg->DrukarkiComboBox->currentText(), Q("Biuro"));
    EXPECT_TRUE(dlg->DuplexComboBox->isEnabled());
    EXPECT_EQ(setNames(), QStringList({Q("Domyślne A4"), Q("Drukarka z marginesem 5 mm"), Q("Przesunięcie w dół o 3 mm")}));
    EXPECT_EQ(edits(), std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
}

TEST_F(PrintDialogTest, DuplexControlsFollowThePrinter) {
    // Appended after Biuro and Stara, so it sits at combo index 2; below, a printer with Unknown
    // capability is treated like one with duplex.
    printers->printers.push_back({"Nie mówi", DuplexCaps::Unknown});
    dlg->FormShow();
    dlg->DuplexComboBox->setCurrentIndex(1);
    // A printer without duplex: "Wyłączony", both controls off.
    dlg->DrukarkiComboBox->setCurrentIndex(1);
    dlg->DrukarkiComboBoxChange();
    EXPECT_EQ(render::currentPrinterName(), Q("Stara"));
    // Choosing a printer without duplex forces the combo back to "Wyłączony", even though index 1
    // was chosen just before.
    EXPECT_EQ(dlg->DuplexComboBox->currentIndex(), 0);
    EXPECT_FALSE(dlg->DuplexComboBox->isEnabled());
    EXPECT_FALSE(dlg->cbRotateSecondPage->isEnabled());
    // Back to a duplex printer, or one that does not say: on, "Wyłączony" kept.
    for (int i : {0, 2}) {
        dlg->DrukarkiComboBox->setCurrentIndex(i);
        dlg->DrukarkiComboBoxChange();
        EXPECT_TRUE(dlg->DuplexComboBox->isEnabled()) << i;
        EXPECT_TRUE(dlg->cbRotateSecondPage->isEnabled()) << i;
        EXPECT_EQ(dlg->DuplexComboBox->currentIndex(), 0);
    }
    // The chosen printer stays chosen at the next showing.
    dlg->FormShow();
    EXPECT_EQ(dlg->DrukarkiComboBox->currentText(), Q("Nie mówi"));

    // After the set-up dialog both controls follow the chosen printer's
    // capability, whatever duplex mode the set-up dialog itself held; its
    // printer becomes the current one; a cancel changes nothing.
    struct {
        QPrinter::DuplexMode mode;
        bool accept;
        const char* printer;
        bool enabled;
        int index;
    } setups[] = {{QPrinter::DuplexNone, true, "Biuro", true, 2},
                  {QPrinter::DuplexLongSide, true, "Stara", false, 0},
                  {QPrinter::DuplexNone, false, "Biuro", false, 2}};
    // The cases run in order and share state. The cancelled third case starts from the second
    // case's Stara with duplex off, so both controls stay off, the index 2 set just before the
    // click is kept, and the printer stays Stara. Only an accepted set-up changes the printer.
    for (auto& s : setups) {
        // The stub writes the printer and duplex mode through its out-parameters. Each mode is
        // chosen to differ from the printer's capability, so the expectations show that the
        // capability decides and not the mode.
        printers->setup = [&](QString* chosen, int* duplex) {
            *duplex = s.mode;
            *chosen = Q(s.printer);
            return s.accept;
        };
        // Index 2 before each click shows what the set-up does to the choice: it is kept for Biuro
        // and forced to 0 for Stara.
        dlg->DuplexComboBox->setCurrentIndex(2);
        dlg->BitBtn1Click();
        EXPECT_EQ(dlg->DuplexComboBox->isEnabled(), s.enabled) << s.printer;
        EXPECT_EQ(dlg->cbRotateSecondPage->isEnabled(), s.enabled) << s.printer;
        EXPECT_EQ(dlg->DuplexComboBox->currentIndex(), s.index) << s.printer;
        EXPECT_EQ(dlg->DrukarkiComboBox->currentText(), Q(s.accept ? s.printer : "Stara"));
    }
}

TEST_F(PrintDialogTest, WithoutPrintersTheDialogSaysSoAndCannotPrint) {
    printers->printers.clear();
    printers->defaultName.clear();
    dlg->show();
    EXPECT_TRUE(dlg->findChild<QLabel*>("NoPrinterLabel")->isVisible());
    EXPECT_FALSE(dlg->DrukujButton->isEnabled());
    EXPECT_FALSE(dlg->DuplexComboBox->isEnabled());
    // The slot is called directly, past the disabled button, with a valid page count, so only the
    // missing printer can be what stops the print.
    dlg->iPageCount = 1;
    dlg->DrukujButtonClick();
    EXPECT_TRUE(printers->jobs.empty());
    dlg->hide();
}

TEST_F(PrintDialogTest, DuplexAndTurnFlows) {
    // Fields: the page count, whether the chosen printer reports duplex, the combo index, the turn
    // tick, the expected page count of each job in order, whether the turn prompt appears, whether
    // page 2's mark lands in the bottom half, and the duplex mode every job carries.
    struct Case {
        int pages;
        bool duplexPrinter;
        int index;
        bool rotate;
        std::vector<int> pagesPerJob;
        bool alert;
        bool turned;
        QPrinter::DuplexMode mode;
    } cases[] = {
        {2, true, 1, true, {2}, false, true, QPrinter::DuplexLongSide},
        {2, true, 2, false, {2}, false, false, QPrinter::DuplexShortSide},
        {2, true, 0, true, {1, 1}, true, false, QPrinter::DuplexNone},
        {2, true, -1, true, {1, 1}, true, false, QPrinter::DuplexNone},
        {2, false, 1, true, {1, 1}, true, false, QPrinter::DuplexNone},
        {1, true, 1, true, {1}, false, false, QPrinter::DuplexLongSide},
    };
    int n = 0;
    // Long edge with the tick gives one two-page job with page 2 turned, and short edge without it
    // gives one unturned job. Duplex off, no choice (-1) or a printer without duplex each give two
    // one-page jobs with the prompt between them, and the tick has no effect. A single page is one
    // job that keeps the duplex mode and is never turned.
    for (const Case& c : cases) {
        SCOPED_TRACE(++n);
        printers->jobs.clear();
        dialogs.clear();
        // Biuro reports duplex and Stara does not, as DuplexControlsFollowThePrinter shows.
        render::setCurrentPrinterName(c.duplexPrinter ? "Biuro" : "Stara");
        dlg->FormShow();
        dlg->iPageCount = c.pages;
        dlg->DuplexComboBox->setCurrentIndex(c.index);
        dlg->cbRotateSecondPage->setChecked(c.rotate);
        // The result is reset so that Accepted can only come from this click.
        dlg->setResult(0);
        dlg->DrukujButtonClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        ASSERT_EQ(printers->jobs.size(), c.pagesPerJob.size());
        for (size_t j = 0; j < c.pagesPerJob.size(); ++j) {
            EXPECT_EQ(printtest::pdfPages(printers->jobs[j].file), c.pagesPerJob[j]) << j;
            EXPECT_EQ(printers->jobs[j].duplex, c.mode) << j;
            EXPECT_EQ(printers->jobs[j].pageSize.id(), QPageSize::A4);
            EXPECT_EQ(printers->jobs[j].orientation, QPageLayout::Portrait);
        }
        EXPECT_EQ(alerts(), c.alert ? 1 : 0);
        if (c.alert) {
            EXPECT_EQ(dialogs.shown[0].text,
                      W("Gdy zakończy się drukowanie pierwszej strony, proszę odwrócić \n świadectwo i nacisnąć OK"));
        }
        // Where page 2's mark landed: top half as drawn, bottom half turned.
        if (c.pages == 2) {
            const auto& last = printers->jobs.back();
            // 50 dpi is enough to tell the halves apart. pagesPerJob.back() is page 2 of the
            // single job, or page 1 of the second job when the print is split.
            QImage img = printtest::pdfPage(last.file, c.pagesPerJob.back(), 50, home.path("p"));
            QRect ink = printtest::inkBox(img);
            ASSERT_FALSE(ink.isNull());
            EXPECT_EQ(ink.top() > img.height() / 2, c.turned) << ink.top();
        }
        // The picture itself is never turned: the next print starts from the drawing.
        QImage again(885, 1314, QImage::Format_Grayscale8);
        again.fill(255);
        QPainter p(&again);
        p.drawPicture(0, 0, pic2);
        p.end();
        EXPECT_LT(printtest::inkBox(again).top(), 200);
    }
}

TEST_F(PrintDialogTest, OtherPageCountsPrintNothingAndClose) {
    dlg->FormShow();
    // Only 1 or 2 pages print. 0 and 3 still accept the dialog, so it closes with nothing sent.
    for (int pages : {0, 3}) {
        dlg->iPageCount = pages;
        dlg->setResult(0);
        dlg->DrukujButtonClick();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    EXPECT_TRUE(printers->jobs.empty());
    dlg->setResult(0);
    dlg->AnulujButtonClick();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_TRUE(printers->jobs.empty());
}

TEST_F(PrintDialogTest, APrinterThatCannotStartAJobEndsThePrintWithAMessage) {
    dlg->FormShow();
    render::setCurrentPrinterName("Stara");
    // Called after the name is set, so the dialog works on Stara. Stara has no duplex, so two
    // pages would mean two jobs.
    dlg->vFunUstawDrukarke();
    dlg->iPageCount = 2;
    // Only the first job fails. The turn prompt would come between two jobs, so no alert and a
    // single job show that the print stopped at the failure.
    printers->failNextJob = true;
    dlg->setResult(0);
    dlg->DrukujButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
    EXPECT_NE(dialogs.shown[0].text.find(L"Stara"), std::wstring::npos);
    EXPECT_EQ(alerts(), 0);
    EXPECT_NE(dlg->result(), QDialog::Accepted);  // the dialog stays open
    EXPECT_EQ(printers->jobs.size(), 1u);         // no second job after the failed first
}

TEST_F(PrintDialogTest, AJobThePrintSystemDoesNotAcceptIsNeverReportedPrinted) {
    dlg->FormShow();
    render::setCurrentPrinterName("Stara");
    dlg->vFunUstawDrukarke();
    dlg->iPageCount = 2;
    // The second of the two jobs is refused: the turn prompt came after the
    // first, the refusal is an error, and the dialog stays open.
    printers->refuseJob = 2;
    dlg->setResult(0);
    dlg->DrukujButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].caption, L"Alert");
    EXPECT_EQ(dialogs.shown[1].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[1].text, W("Drukarka nie przyjęła wydruku:\nStara\n\nZadanie odrzucone"));
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // The first job refused: no turn prompt, no second job.
    printers->jobs.clear();
    // With the first job refused, that job was still made (jobs holds one), but neither the alert
    // nor a second job follows.
    printers->refuseJob = 1;
    dialogs.clear();
    dlg->DrukujButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(alerts(), 0);
    EXPECT_EQ(printers->jobs.size(), 1u);
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // A queue that refuses jobs, or one the print system does not know: nothing is even started.
    printers->jobs.clear();
    printers->refuseJob = 0;
    struct {
        bool known, accepting;
        const char* reason;
        const char* message;
    } queues[] = {{true, false, "", "Drukarka nie przyjmuje wydruków:\nStara"},
                  {false, true, "Nie ma takiej kolejki", "Drukarka nie przyjęła wydruku:\nStara\n\nNie ma takiej kolejki"}};
    // These states are checked before any job is made. A known queue that does not accept gets its
    // own message without a reason, and an unknown queue gets the refusal message with the state's
    // reason. In both cases jobs stays empty.
    for (auto& q : queues) {
        SCOPED_TRACE(q.message);
        printers->states["Stara"].known = q.known;
        printers->states["Stara"].accepting = q.accepting;
        printers->states["Stara"].reason = q.reason;
        dialogs.clear();
        dlg->DrukujButtonClick();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, W(q.message));
        EXPECT_TRUE(printers->jobs.empty());
        EXPECT_NE(dlg->result(), QDialog::Accepted);
    }
    // A duplex printer removed while its job is made: the job is refused, and
    // the dialog, still open, offers no duplex for a printer that is gone.
    printers->states.clear();
    render::setCurrentPrinterName("Biuro");
    dlg->vFunUstawDrukarke();
    ASSERT_TRUE(dlg->DuplexComboBox->isEnabled());
    dlg->DuplexComboBox->setCurrentIndex(1);
    // meanwhile runs while the job is being made. Erasing the front entry removes Biuro, so the
    // queue is unknown by the time the job is handed over, and the refusal names it.
    printers->meanwhile = [&] { printers->printers.erase(printers->printers.begin()); };
    dialogs.clear();
    dlg->DrukujButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, W("Drukarka nie przyjęła wydruku:\nBiuro\n\nNie ma takiej kolejki"));
    EXPECT_NE(dlg->result(), QDialog::Accepted);
    // Biuro is gone from the list, so both duplex controls end disabled although index 1 was
    // chosen.
    EXPECT_FALSE(dlg->DuplexComboBox->isEnabled());
    EXPECT_FALSE(dlg->cbRotateSecondPage->isEnabled());
}

TEST_F(PrintDialogTest, MillimetresToDevicePixels) {
    // The cases follow mm × dpi / 25.4 minus the offset. 10 mm at 300 dpi is 118.1 pixels, less 50
    // gives 68. 127 mm at 600 dpi is exactly 3000, less 100 gives 2900. -1 mm at 600 dpi is -23.6,
    // and the expected -23 shows truncation toward zero. 0 minus INT_MIN exceeds INT_MAX, so the
    // result is INT_MAX.
    struct {
        int mm, dpi, offset, expected;
    } cases[] = {{10, 300, 50, 68}, {200, 300, 50, 2312}, {10, 600, 100, 136}, {127, 600, 100, 2900},
                 {12, 600, 0, 283}, {15, 600, 0, 354}, {-1, 600, 0, -23}, {0, 600, 0, 0},
                 // beyond the int range: the limit, never a wrapped value
                 {INT_MAX, 600, 0, INT_MAX}, {INT_MIN, 600, 0, INT_MIN}, {0, 600, INT_MIN, INT_MAX},
                 {INT_MAX, 600, INT_MIN, INT_MAX}, {-1000, 1200, INT_MAX, INT_MIN}};
    for (auto& c : cases)
        EXPECT_EQ(TFDrukuj::iFunMmToDevice(c.mm, c.dpi, c.offset), c.expected) << c.mm << " " << c.dpi;
}

TEST_F(PrintDialogTest, PagesLandInTheirMarginRectanglesMeasuredFromThePaperEdge) {
    // Page 1 covers the whole sheet and page 2 sits in 12, 15, 198, 280 mm. At 600 dpi those edges
    // are 283, 354, 4677 and 6614 pixels, for example 12 × 600 / 25.4 = 283.46, truncated.
    addSet("Ramka", {0, 0, 210, 297, 12, 15, 198, 280});
    dlg->FormShow();
    choose("Ramka");
    // Page 2: a frame along the whole page, hair-thin.
    pic2 = printtest::page([](QPainter& p) {
        // A pen of width 0 is cosmetic, one device pixel at any scale, so the ink box gives the
        // frame's edges without any stroke thickness.
        p.setPen(QPen(Qt::black, 0));
        // 884 and 1313 are the last unit of the 885 × 1314 page, hence the 884/885 and 1313/1314
        // fractions in the expectations.
        p.drawRect(QRectF(0, 0, 884, 1313));
    });
    render::setCurrentPrinterName("Stara");
    dlg->iPageCount = 2;
    dlg->DrukujButtonClick();
    // Stara splits the print, so the second job's only page is page 2.
    ASSERT_EQ(printers->jobs.size(), 2u);
    QImage img = printtest::pdfPage(printers->jobs[1].file, 1, 600, home.path("frame"));
    // 210 mm at 600 dpi is 4960.6 pixels. The PDF page is the whole sheet, so pixel positions
    // count from the paper edge.
    ASSERT_NEAR(img.width(), 4960, 1);
    QRect ink = printtest::inkBox(img);
    EXPECT_NEAR(ink.left(), 283, 3);
    EXPECT_NEAR(ink.top(), 354, 3);
    // The corner (884, 1313) of the page stretched over 283..4677 x 354..6614.
    EXPECT_NEAR(ink.right(), 283 + 884.0 / 885 * (4677 - 283), 3);
    EXPECT_NEAR(ink.bottom(), 354 + 1313.0 / 1314 * (6614 - 354), 3);
}

TEST_F(PrintDialogTest, TheTurnedSecondPageIsAHalfTurnAbout439And649) {
    addSet("Ramka", {0, 0, 210, 297, 12, 15, 198, 280});
    dlg->FormShow();
    choose("Ramka");
    pic2 = printtest::page([](QPainter& p) { p.fillRect(QRect(100, 100, 10, 10), Qt::black); });
    // The picture turned by itself, played at one device pixel per unit.
    QPicture turned = pic2;
    // A copy is turned so that pic2 is left as drawn for the print below.
    dlg->vFunRotateGraphic180(&turned);
    QImage page(885, 1314, QImage::Format_Grayscale8);
    page.fill(255);
    QPainter p(&page);
    // Played into the page's own 885 × 1314 units, so one unit is one pixel.
    render::vFunPaintPage(p, turned, QRectF(0, 0, 885, 1314));
    p.end();
    QRect units = printtest::inkBox(page);
    // The half turn maps x to 879 − x and y to 1299 − y, about 439.5 and 649.5. The square at
    // 100..110 goes to 769..779 across and 1189..1199 down.
    EXPECT_NEAR(units.left(), 769, 1);
    EXPECT_NEAR(units.right(), 779, 1);
    EXPECT_NEAR(units.top(), 1189, 1);
    EXPECT_NEAR(units.bottom(), 1199, 1);

    // On paper: inside the page-2 rectangle at the same page units.
    render::setCurrentPrinterName("Biuro");
    dlg->DuplexComboBox->setCurrentIndex(1);
    dlg->cbRotateSecondPage->setChecked(true);
    dlg->iPageCount = 2;
    dlg->DrukujButtonClick();
    ASSERT_EQ(printers->jobs.size(), 1u);
    QImage img = printtest::pdfPage(printers->jobs[0].file, 2, 600, home.path("turned"));
    QRect ink = printtest::inkBox(img);
    // u and v undo the page-2 stretch, from device pixel back to page unit: x 283 gives 0 and 4677
    // gives 885. The +1 on right and bottom takes the far edge of the last inked pixel.
    auto u = [](int x) { return (x - 283) * 885.0 / (4677 - 283); };
    auto v = [](int y) { return (y - 354) * 1314.0 / (6614 - 354); };
    EXPECT_GE(u(ink.left()), 769 - 0.5);
    EXPECT_LE(u(ink.right() + 1), 779 + 0.5);
    EXPECT_GE(v(ink.top()), 1189 - 0.5);
    EXPECT_LE(v(ink.bottom() + 1), 1199 + 0.5);
}

TEST_F(PrintDialogTest, ACertificateFromTheRendererLandsWhereCalibrationAndMarginSetPutIt) {
    prepareCertificate();
    const std::vector<int> margin = {10, 20, 200, 290, 12, 15, 198, 280};
    addSet("Ramka", margin);
    // Through the main window's print command on Biuro with the Ramka set: a single job holding
    // both pages.
    printThroughCommand("Biuro", "Ramka", 1, false);
    EXPECT_FALSE(main->bPrintMode);
    ASSERT_EQ(printers->jobs.size(), 1u);
    ASSERT_EQ(printtest::pdfPages(printers->jobs[0].file), 2);

    // Page 2: the frame entry (0, 0, 884, 1313) in the rectangle 12, 15, 198, 280 mm.
    QImage page2 = printtest::pdfPage(printers->jobs[0].file, 2, 600, home.path("c2"));
    QRect frame = printtest::inkBox(page2);
    EXPECT_NEAR(frame.left(), 283, 3);
    EXPECT_NEAR(frame.top(), 354, 3);
    EXPECT_NEAR(frame.right(), 283 + 884.0 / 885 * (4677 - 283), 3);
    EXPECT_NEAR(frame.bottom(), 354 + 1313.0 / 1314 * (6614 - 354), 3);

    QImage page1 = printtest::pdfPage(printers->jobs[0].file, 1, 600, home.path("c1"));
    expectTextFieldsOnPaper(page1, page2, 600, margin);
}

// Dark runs along one row (or column) of a page picture: [first, last] pixel of each.
std::vector<std::pair<int, int>> darkRuns(const QImage& img, int at, bool alongRow) {
    // A pixel is dark below grey 128. The loop runs to n inclusive, where dark is always false, so
    // a run that reaches the last pixel is still closed and kept. Dark pixels 3, 4, 5 give {3, 5}.
    std::vector<std::pair<int, int>> runs;
    const int n = alongRow ? img.width() : img.height();
    int start = -1;
    for (int i = 0; i <= n; ++i) {
        const bool dark = i < n && qGray(alongRow ? img.pixel(i, at) : img.pixel(at, i)) < 128;
        if (dark && start < 0) start = i;
        if (!dark && start >= 0) {
            runs.push_back({start, i - 1});
            start = -1;
        }
    }
    return runs;
}

TEST_F(PrintDialogTest, AlignedTextAndFrameStrokesLandExactlyWhereCalibrationAndMarginSetPutThem) {
    // Each row gives a name, a box x1, y1, x2, y2 in page units, a size, an alignment code and the
    // text. The _STR2_ row belongs on page 2. The row without text is the frame whose strokes are
    // measured on page 2.
    const std::vector<CalibRow> rows = {
        {"ZMIENNA_Lewy_STR1_DATA_EDIT", {120, 300, 520, 340}, 14, 0, "Zażółć"},
        {"ZMIENNA_Srodek_STR1_DATA_EDIT", {101, 400, 700, 440}, 14, 1, "gęślą"},
        {"ZMIENNA_Prawy_STR1_DATA_EDIT", {100, 500, 803, 540}, 14, 2, "jaźń"},
        {"ZMIENNA_Obcy_STR1_DATA_EDIT", {300, 600, 500, 640}, 14, 4, "Źdźbło"},
        {"ZMIENNA_Druga_STR2_DATA_EDIT", {200, 700, 651, 740}, 14, 2, "ĄĆĘŁŃÓŚŹŻ"},
        {"GRAFIKA: RAMKA", {40, 60, 845, 1250}, 10, 0, nullptr},
    };
    prepareCertificate(rows);
    const std::vector<int> margin = {10, 20, 200, 290, 12, 15, 198, 280};
    addSet("Ramka", margin);
    printThroughCommand("Biuro", "Ramka", 1, false);
    ASSERT_EQ(printers->jobs.size(), 1u);
    const std::string pdf = printers->jobs[0].file;
    ASSERT_EQ(printtest::pdfPages(pdf), 2);

    // Page units to millimetres on paper: the rectangle of the margin set in
    // device pixels (600 dpi, measured from the paper's edge), the page stretched over it.
    const int dpi = 600;
    // margin holds left, top, right, bottom for page 1 and then for page 2, so index 0 or 4 picks
    // the left edge and +2 the right one. Unit u falls at l + u × (r − l) / 885 pixels, then
    // turned into mm. Page 2, u = 40: 283 + 40 × 4394 / 885 = 481.6 pixels, 20.39 mm.
    auto mmX = [&](int page, double u) {
        const int b = page == 1 ? 0 : 4;
        const int l = TFDrukuj::iFunMmToDevice(margin[b], dpi, 0), r = TFDrukuj::iFunMmToDevice(margin[b + 2], dpi, 0);
        return (l + u * (r - l) / 885.0) * 25.4 / dpi;
    };
    auto mmY = [&](int page, double v) {
        const int b = page == 1 ? 1 : 5;
        const int t = TFDrukuj::iFunMmToDevice(margin[b], dpi, 0), d = TFDrukuj::iFunMmToDevice(margin[b + 2], dpi, 0);
        return (t + v * (d - t) / 1314.0) * 25.4 / dpi;
    };

    // Text: the left edge at x1, the right edge at x2, the centre at (x1 + x2) / 2; every letter reads back.
    for (int page : {1, 2}) {
        const std::vector<PdfWord> words = printtest::pdfWords(pdf, page);
        for (const CalibRow& r : rows) {
            // Skips the frame row, which has no text, and rows of the other page. Page 2 rows are
            // told by _STR2_ in their names.
            if (!r.text || (std::string(r.name).find("_STR2_") != std::string::npos) != (page == 2)) continue;
            SCOPED_TRACE(r.name);
            auto w = std::find_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == Q(r.text); });
            ASSERT_NE(w, words.end()) << "the text does not read back";
            const double left = w->mm.left(), right = w->mm.right();
            // Code 0 checks the left edge against x1, code 2 the right edge against x2, and any
            // other code (1 and 4 here) the centre against the middle of the box.
            switch (r.align) {
            case 0: EXPECT_NEAR(left, mmX(page, r.box[0]), 0.15); break;
            case 2: EXPECT_NEAR(right, mmX(page, r.box[2]), 0.15); break;
            default: EXPECT_NEAR((left + right) / 2, mmX(page, (r.box[0] + r.box[2]) / 2.0), 0.15); break;
            }
        }
    }

    // The frame's strokes are the cells x1, x2 - 1, y1 and y2 - 1.
    QImage page2 = printtest::pdfPage(pdf, 2, dpi, home.path("strokes"));
    // The row at unit 650 and the column at unit 440 lie inside the frame 40..845 × 60..1250, so
    // each crosses exactly two strokes.
    const int midRow = int(mmY(2, 650) * dpi / 25.4), midColumn = int(mmX(2, 440) * dpi / 25.4);
    const auto across = darkRuns(page2, midRow, true), down = darkRuns(page2, midColumn, false);
    ASSERT_EQ(across.size(), 2u);
    ASSERT_EQ(down.size(), 2u);
    // run.second + 1 turns the last inked pixel into its far edge, so a one-pixel run spans 25.4 /
    // 600 = 0.042 mm.
    auto edges = [&](std::pair<int, int> run) {
        return std::make_pair(run.first * 25.4 / dpi, (run.second + 1) * 25.4 / dpi);
    };
    // Each stroke is one page unit wide: left 40..41, right 844..845 (x2 − 1), and the same for
    // top and bottom. 0.05 mm is about one pixel at 600 dpi.
    struct {
        std::pair<double, double> got, want;
        const char* what;
    } strokes[] = {{edges(across[0]), {mmX(2, 40), mmX(2, 41)}, "left"},
                   {edges(across[1]), {mmX(2, 844), mmX(2, 845)}, "right"},
                   {edges(down[0]), {mmY(2, 60), mmY(2, 61)}, "top"},
                   {edges(down[1]), {mmY(2, 1249), mmY(2, 1250)}, "bottom"}};
    for (auto& s : strokes) {
        EXPECT_NEAR(s.got.first, s.want.first, 0.05) << s.what;
        EXPECT_NEAR(s.got.second, s.want.second, 0.05) << s.what;
    }
}

TEST_F(PrintDialogTest, SaveRefusesADuplicateAndTakesEveryOtherName) {
    dlg->FormShow();
    // Nudge so the stored set is not the shipped one.
    dlg->SpeedButtonClick(4);
    const std::vector<int> moved = edits();
    dialogs.queueInput(L"nowa nazwa");
    // Saving reloads the sets, and the reload applies the first set, not the one just saved.
    dlg->SaveNewButtonClick();
    ASSERT_TRUE(setNames().contains(Q("nowa nazwa")));
    // After the reload the first set fills the edits.
    EXPECT_EQ(edits(), std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
    choose("nowa nazwa");
    EXPECT_EQ(edits(), moved);

    dialogs.clear();
    dialogs.queueInput(L"nowa nazwa");
    dlg->SaveNewButtonClick();
    // The name query is followed by the duplicate warning, and the set is neither stored twice nor
    // reloaded.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, L"Duplikat");
    EXPECT_EQ(dialogs.shown[1].text, W("Ustawienia pod tą nazwą już istnieją"));
    EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Warning);
    EXPECT_EQ(setNames().count(Q("nowa nazwa")), 1);
    EXPECT_EQ(edits(), moved);  // nothing reloaded

    // A change of case, a leading space, an empty name and an apostrophe each count as a new name.
    // Each is saved without a warning and deleted with its name quoted in the question.
    for (const char* name : {"Nowa nazwa", " nowa nazwa", "", "O'Brien"}) {
        SCOPED_TRACE(name);
        dialogs.clear();
        dialogs.queueInput(W(name));
        dlg->SaveNewButtonClick();
        EXPECT_EQ(dialogs.shown.size(), 1u);  // only the query
        ASSERT_TRUE(setNames().contains(Q(name)));
        choose(name);
        dialogs.queueAnswer(platform::Answer::Yes);
        dlg->DeleteButtonClick();
        EXPECT_EQ(dialogs.shown.back().text, W((std::string("Czy na pewno chcesz skasować ustawienia: ") + name + " ?").c_str()));
        EXPECT_EQ(dialogs.shown.back().caption, L"Kasowanie");
        EXPECT_FALSE(setNames().contains(Q(name)));
    }
    // A cancelled query stores nothing.
    dialogs.queueInput(L"anulowane", false);
    dlg->SaveNewButtonClick();
    EXPECT_FALSE(setNames().contains(Q("anulowane")));
}

TEST_F(PrintDialogTest, TwoSetsOfOneNameTheLaterAppliesAndDeleteTakesBoth) {
    // Both sets go in under the same name. The combo lists both, and choosing X applies the later
    // values.
    addSet("X", {1, 2, 3, 4, 5, 6, 7, 8});
    addSet("X", {11, 12, 13, 14, 15, 16, 17, 18});
    dlg->FormShow();
    EXPECT_EQ(setNames().count("X"), 2);
    choose("X");
    EXPECT_EQ(edits(), std::vector<int>({11, 12, 13, 14, 15, 16, 17, 18}));
    dialogs.queueAnswer(platform::Answer::No);
    dlg->DeleteButtonClick();
    // Answering No leaves both sets.
    EXPECT_EQ(setNames().count("X"), 2);
    choose("X");
    dialogs.queueAnswer(platform::Answer::Yes);
    dlg->DeleteButtonClick();
    // One Yes removes every set named X. The reload then selects index 0 and applies the first
    // shipped set.
    EXPECT_EQ(setNames().count("X"), 0);
    EXPECT_EQ(dlg->MarginesyComboBox->currentIndex(), 0);
    EXPECT_EQ(edits(), std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
    // Deleting a name no set has: the error box, then the reload.
    dlg->MarginesyComboBox->clear();
    dialogs.clear();
    dialogs.queueAnswer(platform::Answer::Yes);
    dlg->DeleteButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].text, W("Czy na pewno chcesz skasować ustawienia:  ?"));
    EXPECT_EQ(dialogs.shown[1].text, W("Błąd podczas próby kasowania ustawień marginesów."));
    // After the error box the sets are reloaded, so the combo again holds the three shipped names.
    EXPECT_EQ(setNames().size(), 3);
}

TEST_F(PrintDialogTest, RestoreLeavesExactlyTheShippedSetsAndAppliesTheFirst) {
    addSet("Moje", {9, 9, 9, 9, 9, 9, 9, 9});
    dlg->FormShow();
    choose("Moje");
    dialogs.queueAnswer(platform::Answer::No);
    // Answering No leaves Moje in place.
    dlg->ResetButtonClick();
    EXPECT_TRUE(setNames().contains("Moje"));
    dialogs.queueAnswer(platform::Answer::Yes);
    dlg->ResetButtonClick();
    EXPECT_EQ(dialogs.shown.back().caption, L"Przywracanie");
    EXPECT_EQ(setNames(), QStringList({Q("Domyślne A4"), Q("Drukarka z marginesem 5 mm"), Q("Przesunięcie w dół o 3 mm")}));
    // listMarginData holds exactly the three shipped sets after the restore, with Moje gone.
    EXPECT_EQ(dlg->listMarginData.size(), 3u);
    EXPECT_EQ(edits(), std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
    // Without the shipped file: the error box, nothing reloaded.
    main->strProgramDir = home.path("nowhere");
    dialogs.clear();
    choose("Drukarka z marginesem 5 mm");
    dialogs.queueAnswer(platform::Answer::Yes);
    dlg->ResetButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text.rfind(W("Błąd podczas próby przywrócenia ustawień dmyślnych.\n\nPlik nie istnieje.\n"), 0), 0u);
    // 5 is the first edit of the chosen "Drukarka z marginesem 5 mm" set. It is still shown
    // because nothing was reloaded after the error.
    EXPECT_EQ(edits()[0], 5);
}

TEST_F(PrintDialogTest, NudgeButtons) {
    dlg->FormShow();
    // (button, the two edits it works on with their values before, and after)
    struct {
        // Button 1 leaves top 1 and bottom 5 alone but takes 5, 1 to 4, 0. Button 10 moves the
        // right and left edges toward each other by one, 200, 10 becoming 199, 11.
        int button;
        // Member pointers let one table name any two edits. The loop writes the before values
        // through them, clicks, and reads them back.
        QLineEdit* TFDrukuj::*first;
        QLineEdit* TFDrukuj::*second;
        int before1, before2, after1, after2;
    } cases[] = {
        {1, &TFDrukuj::Strona1GornyEdit, &TFDrukuj::Strona1DolnyEdit, 1, 5, 1, 5},
        {1, &TFDrukuj::Strona1GornyEdit, &TFDrukuj::Strona1DolnyEdit, 5, 1, 4, 0},
        {2, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, 5, 1, 4, 1},
        {3, &TFDrukuj::Strona1GornyEdit, &TFDrukuj::Strona1DolnyEdit, 1, 1, 2, 2},
        {4, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, -1, 0, 0, 1},
        {5, &TFDrukuj::Strona2GornyEdit, &TFDrukuj::Strona2DolnyEdit, 5, 0, 4, -1},
        {6, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 5, 1, 4, 0},
        {6, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 0, 9, -1, 8},
        {7, &TFDrukuj::Strona2GornyEdit, &TFDrukuj::Strona2DolnyEdit, 1, 2, 2, 3},
        {8, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 1, 2, 2, 3},
        {9, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, 1, 200, 1, 200},
        {10, &TFDrukuj::Strona1PrawyEdit, &TFDrukuj::Strona1LewyEdit, 200, 10, 199, 11},
        {11, &TFDrukuj::Strona1GornyEdit, &TFDrukuj::Strona1DolnyEdit, 3, 280, 2, 281},
        {12, &TFDrukuj::Strona1GornyEdit, &TFDrukuj::Strona1DolnyEdit, 10, 1, 11, 1},
        {13, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 1, 200, 1, 200},
        {14, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 10, 1, 11, 0},
        {15, &TFDrukuj::Strona2GornyEdit, &TFDrukuj::Strona2DolnyEdit, 10, 1, 11, 0},
        {16, &TFDrukuj::Strona2GornyEdit, &TFDrukuj::Strona2DolnyEdit, 0, 5, -1, 6},
        // "Szerokość +" takes a left edge of 0 past the stop at 1 on both pages alike
        {9, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, 0, 200, -1, 201},
        {13, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, 0, 200, -1, 201},
        // edges at the int limits (a hand-edited settings file) stay there
        {4, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {2, &TFDrukuj::Strona1LewyEdit, &TFDrukuj::Strona1PrawyEdit, INT_MIN, INT_MIN, INT_MIN, INT_MIN},
        {16, &TFDrukuj::Strona2GornyEdit, &TFDrukuj::Strona2DolnyEdit, INT_MIN, INT_MAX, INT_MIN, INT_MAX},
        {14, &TFDrukuj::Strona2LewyEdit, &TFDrukuj::Strona2PrawyEdit, INT_MAX, INT_MIN, INT_MAX, INT_MIN},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.button);
        (dlg.get()->*c.first)->setText(QString::number(c.before1));
        (dlg.get()->*c.second)->setText(QString::number(c.before2));
        const std::vector<int> before = edits();
        // click() goes through the button's clicked signal rather than SpeedButtonClick, so each
        // of the 16 buttons must be connected to its own step.
        dlg->SpeedButton[c.button]->click();
        EXPECT_EQ((dlg.get()->*c.first)->text(), QString::number(c.after1));
        EXPECT_EQ((dlg.get()->*c.second)->text(), QString::number(c.after2));
        // No other edit moves.
        std::vector<int> after = edits();
        int changed = 0;
        for (size_t i = 0; i < 8; ++i) changed += after[i] != before[i];
        // Counting changes over all eight edits: at most two means only the pair under test moved.
        EXPECT_LE(changed, 2);
    }
}

TEST_F(PrintDialogTest, ASetAtTheIntLimitsIsAppliedAndPrintedWithoutWrapping) {
    // The order is left, top, right, bottom for page 1 and then page 2, every edge at an int
    // limit.
    const std::vector<int> limits = {INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    addSet("Skraj", limits);
    dlg->FormShow();
    choose("Skraj");
    EXPECT_EQ(edits(), limits);
    render::setCurrentPrinterName("Stara");
    dlg->iPageCount = 1;
    dlg->setResult(0);
    // On Stara with one page, a single job with one PDF page shows that the extreme rectangle
    // neither stops the print nor empties the file.
    dlg->DrukujButtonClick();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    ASSERT_EQ(printers->jobs.size(), 1u);
    EXPECT_EQ(printtest::pdfPages(printers->jobs[0].file), 1);
}

TEST_F(PrintDialogTest, RestoringTheMinimisedDialogKeepsTheNudgesAndANewShowingStartsAfresh) {
    // A first showing fills the edits from the first shipped set.
    dlg->show();
    const std::vector<int> first = edits();
    EXPECT_EQ(first, std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
    // Button 4 raises page 1's left and right edges, and button 7 page 2's top and bottom edges,
    // as the nudge table shows.
    dlg->SpeedButton[4]->click();
    dlg->SpeedButton[7]->click();
    const std::vector<int> nudged = edits();
    ASSERT_NE(nudged, first);
    // Restored from the task bar: the window system shows the dialog again.
    // (notify delivers it as the window system does; sendEvent would clear the flag)
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QApplication::instance()->notify(dlg.get(), &restored);
    EXPECT_EQ(edits(), nudged);
    dlg->hide();
    // Hide and show make a new showing, which fills the edits again and drops the nudges.
    dlg->show();
    EXPECT_EQ(edits(), first);
    dlg->hide();
}

TEST_F(PrintDialogTest, HelpOpensTheShippedHelpOrSaysWhyNot) {
    const std::string help = main->strProgramDir + "/Rudorareda.html";
    // runHelp clicks under the given outcome code and records the file opened and the boxes shown.
    // With 0 the shipped help file opens and no box appears.
    helptest::HelpOutcome opened = helptest::runHelp(home, dialogs, 0, [&] { dlg->PomocButton->click(); });
    EXPECT_EQ(opened.opened, help);
    EXPECT_TRUE(opened.boxes.empty());
    // Without a program for it, the help file is named in a box.
    helptest::HelpOutcome refused = helptest::runHelp(home, dialogs, 3, [&] { dlg->PomocButton->click(); });
    ASSERT_EQ(refused.boxes.size(), 1u);
    EXPECT_NE(refused.boxes[0].text.find(textcodec::utf8ToWide(help)), std::wstring::npos);
}

TEST_F(PrintDialogTest, PrintCommandWithAFailedDrawingOpensNoDialog) {
    addLearner("Nowak", "Anna", "80010112345");
    selectCert("Nowak Anna", 1);
    dialogs.clear();
    // No calibration file: the drawing cannot load its entries.
    ::unlink(main->objFunction.strFunGetCalibFilePath(false).c_str());
    bool dialogShown = false;
    // The timer is queued before the command. If the dialog opens, the timer fires inside its
    // modal loop, records that, and rejects so the command returns.
    QTimer::singleShot(0, [&] {
        dialogShown = dlg->isVisible();
        dlg->reject();
    });
    main->DrukujToolButtonClick();
    // If the dialog never opened, the timer is still pending. Running it here, while dialogShown
    // is in scope, lets it find the dialog hidden.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_FALSE(main->bPrintMode);
    // The renderer's own message, nothing after it.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].text.rfind(W("Błąd podczas próby wczytania danych kalibracji."), 0), 0u);
}

TEST_F(PrintDialogTest, ThePrintCommandMakesItsDialogOnFirstUseOnce) {
    // Dropping the fixture's dialog and starting again leaves the print command's own FDrukuj to
    // watch before and after its first use.
    dlg.reset();
    ASSERT_TRUE(start());
    dialogs.clear();
    ASSERT_EQ(FDrukuj, nullptr) << "not made at start-up";
    addLearner("Nowak", "Anna", "80010112345");
    selectCert("Nowak Anna", 1);
    std::vector<TFDrukuj*> shown;
    std::vector<int> pages;
    for (int round = 0; round < 2; ++round) {
        // Each round queues a timer that records the visible dialog and its page count, then
        // rejects it. A round in which no dialog shows records nothing, and the size check fails.
        QTimer::singleShot(0, [&] {
            if (!FDrukuj || !FDrukuj->isVisible()) return;
            shown.push_back(FDrukuj);
            pages.push_back(FDrukuj->iPageCount);
            FDrukuj->reject();
        });
        main->DrukujToolButtonClick();
    }
    ASSERT_EQ(shown.size(), 2u);
    // The same pointer in both rounds means the dialog was made once and reused, with the main
    // window as its parent.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(shown[0]->parentWidget(), main.get());
    // Both rounds take the page count from iCertPageCount[0], the page count of the selected
    // certificate.
    EXPECT_EQ(pages, std::vector<int>(2, iCertPageCount[0]));
    EXPECT_TRUE(printers->jobs.empty());
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(PrintDialogTest, PrintCommandWithoutACertificateNodeWarns) {
    addLearner("Nowak", "Anna", "80010112345");
    // The learner's node is selected instead of one of the learner's certificates.
    select(learnerNode("Nowak Anna"));
    dialogs.clear();
    main->DrukujToolButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, W("Zaznacz świadectwo które chciesz wydrukować"));
    EXPECT_EQ(dialogs.shown[0].caption, W("Brak wyboru"));
    EXPECT_TRUE(printers->jobs.empty());
}

}  // namespace

