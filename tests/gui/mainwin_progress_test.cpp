// The busy and import windows while a store operation runs: what the window
// system actually shows of them (the pixels of the window as painted), and
// that no timer runs any code until the working file is written. The pace of
// the windows is read from a clock that each row written moves on by a
// known step, so what is shown depends on the work alone.
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <map>

#include "MainWinFixture.h"
#include "platform/core/Busy.h"
#include "platform/qt/ProgressWindow.h"

using namespace mwtest;
using testenv::A;

namespace {

// The clock the progress windows read: it moves only when a row is written.
qint64 gClock = 0;

// Passes every call on to the window's own bar and, every 25 rows, looks at
// the window as the window system holds it. Each row takes rowMs of the
// windows' clock, as on a slow disk, so that the work lasts long enough to
// bring the window up and to draw it anew between looks.
class WatchingBar : public platform::Progress {
public:
    WatchingBar(platform::Progress& bar, QWidget* window, QWidget* label, QProgressBar* progress, int rowMs = 0)
        : bar_(bar), window_(window), label_(label), progress_(progress), rowMs_(rowMs) {}

    void setRange(int min, int max) override {
        min_ = min;
        max_ = max;
        bar_.setRange(min, max);
        look();
    }
    void setPosition(int position) override {
        gClock += rowMs_;
        bar_.setPosition(position);
        if (++steps_ % 25 == 0) look();
    }
    int position() const override { return bar_.position(); }
    void setLabel(const std::string& text) override {
        bar_.setLabel(text);
        ++section_;  // the bar is set anew next
    }

    struct Look {
        int labelInk;  // dark pixels where the label stands
        int barFill;   // columns of the bar's middle row drawn in the bar's highlight
        bool busy;
        int section;   // counts the label's changes: each starts the bar anew
        double done;   // the share of the bar's range reached, as reported
    };
    std::vector<Look> looks;  // while the window is shown
    int hiddenLooks = 0;      // while it is not (yet) on screen

private:
    void look() {
        if (!window_->isVisible() || !window_->windowHandle()->isExposed()) {
            ++hiddenLooks;
            return;
        }
        QImage shown = window_->screen()->grabWindow(window_->winId()).toImage();
        const double range = std::max(1, max_ - min_);
        Look l{0, 0, platform::storeBusy(), section_, (bar_.position() - min_) / range};
        if (!shown.isNull()) {
            if (label_) {
                QRect r(label_->mapTo(window_, QPoint(0, 0)), label_->size());
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x)
                        if (r.intersects(shown.rect()) && shown.rect().contains(x, y) && qGray(shown.pixel(x, y)) < 100)
                            ++l.labelInk;
            }
            QRect b(progress_->mapTo(window_, QPoint(0, 0)), progress_->size());
            const QColor fill = progress_->palette().color(QPalette::Highlight);
            int y = b.center().y();
            for (int x = b.left(); x <= b.right(); ++x) {
                if (!shown.rect().contains(x, y)) continue;
                QColor c = shown.pixelColor(x, y);
                if (std::abs(c.hue() - fill.hue()) < 20 && c.saturation() > 60) ++l.barFill;
            }
        }
        looks.push_back(l);
    }

    platform::Progress& bar_;
    QWidget* window_;
    QWidget* label_;
    QProgressBar* progress_;
    int rowMs_;
    int steps_ = 0;
    int min_ = 0, max_ = 100;
    int section_ = 0;
};

class ProgressWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        gClock = 0;
        platform::setProgressClock([] { return gClock; });
    }
    void TearDown() override {
        platform::setProgressClock({});
        MainWindowTest::TearDown();
    }
    // A timer that would run every millisecond; it records whether it ever
    // ran while the working file was being written.
    void startTimer() {
        ticker = std::make_unique<QTimer>();
        ticker->setInterval(1);
        QObject::connect(ticker.get(), &QTimer::timeout, [this] {
            ++ticks;
            if (platform::storeBusy()) ++ticksWhileBusy;
        });
        ticker->start();
    }
    std::unique_ptr<QTimer> ticker;
    int ticks = 0;
    int ticksWhileBusy = 0;
};

// The window was drawn at every look, and in the longest stretch of work
// the bar moved on at each look.
void expectDrawnAndMoving(const std::vector<WatchingBar::Look>& looks, bool withLabel) {
    ASSERT_GE(looks.size(), 4u);
    std::map<int, std::vector<WatchingBar::Look>> fills;
    for (const auto& l : looks) {
        EXPECT_TRUE(l.busy);
        if (withLabel) {
            EXPECT_GT(l.labelInk, 20);
        }
        fills[l.section].push_back(l);
    }
    const std::vector<WatchingBar::Look>* longest = &fills.begin()->second;
    for (const auto& f : fills)
        if (f.second.size() > longest->size()) longest = &f.second;
    ASSERT_GE(longest->size(), 4u);
    // Every look comes 25 rows after the one before, and the clock moved on
    // enough between them for the window to be drawn anew: the bar never
    // shrinks, and it is longer whenever the work went on by a fiftieth.
    for (std::size_t i = 1; i < longest->size(); ++i) {
        const auto &now = (*longest)[i], &before = (*longest)[i - 1];
        EXPECT_GE(now.barFill, before.barFill) << i;
        if (now.done - before.done >= 0.02) {
            EXPECT_GT(now.barFill, before.barFill) << i;
        }
    }
    EXPECT_GT(longest->back().barFill, 100);
}

}  // namespace

TEST_F(ProgressWindowTest, ImportWindowIsDrawnWithItsLabelAndAMovingBarWhileTheImportRuns) {
    ASSERT_TRUE(start());
    dialogs.clear();
    // Two learners, the second with a long certificate: the bar runs anew for
    // every part of the import.
    std::string text = "Plik danych zaświadczeń\n";
    for (int i = 0; i < 2; ++i) {
        std::string n = std::to_string(10000000000 + i);
        text += "<DANE WELMINEN DLA: Nowak" + std::to_string(i) + " Jan>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>Jan\n"
                "<Nazwisko_DATA_EDIT>Nowak" + std::to_string(i) + "\n<PESEL_DATA_EDIT>" + n + "\n";
        text += "</DANE UCZNIA>\n<WELMINENIE 3>\n";
        for (int f = 0; f < 1500 * i + 10; ++f)
            text += "<ZMIENNA_Pole" + std::to_string(f) + "_STR1_DATA_EDIT>ąćęłńóśźż\n";
        text += "</WELMINENIE 3>\n</KONIEC DANYCH WELMINEN>\n";
    }
    std::string wel = home.path("duzy.wel");
    testenv::writeFile(wel, A(text.c_str()));

    ImportProgress own(FSQLImport);
    WatchingBar watching(own, FSQLImport, FSQLImport->InfoLabel, FSQLImport->ProgressBar, 1);
    platform::setImportProgress(&watching);
    startTimer();
    dialogs.queueFile(wel);
    main->Importuj1Click();
    platform::setImportProgress(nullptr);

    for (const auto& t : texts()) ADD_FAILURE() << textcodec::wideToUtf8(t);
    EXPECT_EQ(treeTexts(), QStringList({"Nowak0 Jan", "Nowak1 Jan"}));
    EXPECT_FALSE(FSQLImport->isVisible());
    EXPECT_FALSE(platform::storeBusy());
    // Hidden while the work was short, then shown, drawn and moving.
    EXPECT_GT(watching.hiddenLooks, 0);
    expectDrawnAndMoving(watching.looks, true);
    EXPECT_EQ(ticksWhileBusy, 0);
}

TEST_F(ProgressWindowTest, BusyWindowIsDrawnWithAMovingBarWhileALearnerIsWritten) {
    ASSERT_TRUE(start());
    dialogs.clear();
    // A learner of many rows: the stand-in learner form gets more fields.
    for (int i = 0; i < 400; ++i) {
        auto* e = new QLineEdit(learner.get());
        std::string name = "Pole" + std::to_string(i) + "_DATA_EDIT";
        e->setObjectName(QString::fromStdString(name));
        learner->edits.emplace_back(name, e);
    }
    WatchingBar watching(*waitBar, FWait, nullptr, FWait->ProgressBar, 2);
    platform::setWaitProgress(&watching);
    startTimer();
    addLearner("Nowak", "Jan", "90010112345");
    platform::setWaitProgress(waitBar.get());

    for (const auto& t : texts()) ADD_FAILURE() << textcodec::wideToUtf8(t);
    EXPECT_EQ(treeTexts(), QStringList({"Nowak Jan"}));
    EXPECT_FALSE(FWait->isVisible());
    EXPECT_GT(watching.hiddenLooks, 0);
    expectDrawnAndMoving(watching.looks, false);
    EXPECT_EQ(ticksWhileBusy, 0);
}

TEST_F(ProgressWindowTest, ShortWorkNeverBringsAWindowUp) {
    ASSERT_TRUE(start());
    dialogs.clear();
    // One learner whose rows take no time: over before a window could be of use.
    WatchingBar watching(*waitBar, FWait, nullptr, FWait->ProgressBar);
    platform::setWaitProgress(&watching);
    addLearner("Nowak", "Jan", "90010112345");
    platform::setWaitProgress(waitBar.get());
    EXPECT_TRUE(watching.looks.empty());
    EXPECT_GT(watching.hiddenLooks, 0);
    EXPECT_FALSE(FWait->isVisible());
    EXPECT_EQ(treeTexts(), QStringList({"Nowak Jan"}));
    EXPECT_EQ(FWait->ProgressBar->value(), FWait->ProgressBar->maximum()) << "the bar followed the rows";
}
