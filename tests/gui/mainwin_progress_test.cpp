// The busy and import windows while a store operation runs: what the window
// system actually shows of them (the pixels of the window as painted), and
// that no timer runs any code until the working file is written.
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <map>

#include "MainWinFixture.h"
#include "platform/core/Busy.h"

using namespace mwtest;
using testenv::A;

namespace {

// Passes every call on to the window's own bar and, now and then, looks at
// the window as the window system holds it. Each row may take a while, as on
// a slow disk, so that the work lasts long enough to bring the window up.
class WatchingBar : public platform::Progress {
public:
    WatchingBar(platform::Progress& bar, QWidget* window, QWidget* label, QProgressBar* progress, int rowMs = 0)
        : bar_(bar), window_(window), label_(label), progress_(progress), rowMs_(rowMs) {}

    void setRange(int min, int max) override {
        bar_.setRange(min, max);
        look();
    }
    void setPosition(int position) override {
        if (rowMs_) QThread::msleep(rowMs_);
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
        Look l{0, 0, platform::storeBusy(), section_};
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
    int section_ = 0;
};

class ProgressWindowTest : public MainWindowTest {
protected:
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
// the bar moved on from look to look.
void expectDrawnAndMoving(const std::vector<WatchingBar::Look>& looks, bool withLabel) {
    ASSERT_GE(looks.size(), 4u);
    std::map<int, std::vector<int>> fills;
    for (const auto& l : looks) {
        EXPECT_TRUE(l.busy);
        if (withLabel) {
            EXPECT_GT(l.labelInk, 20);
        }
        fills[l.section].push_back(l.barFill);
    }
    const std::vector<int>* longest = &fills.begin()->second;
    for (const auto& f : fills)
        if (f.second.size() > longest->size()) longest = &f.second;
    ASSERT_GE(longest->size(), 4u);
    int moved = 0;
    for (std::size_t i = 1; i < longest->size(); ++i) {
        EXPECT_GE((*longest)[i], (*longest)[i - 1]) << i;
        if ((*longest)[i] > (*longest)[i - 1]) ++moved;
    }
    EXPECT_GE(moved, 3);
    EXPECT_GT(longest->back(), 100);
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
    // One learner saved at full speed: over before a window could be of use.
    WatchingBar watching(*waitBar, FWait, nullptr, FWait->ProgressBar);
    platform::setWaitProgress(&watching);
    QElapsedTimer took;
    took.start();
    addLearner("Nowak", "Jan", "90010112345");
    platform::setWaitProgress(waitBar.get());
    if (took.elapsed() < platform::kProgressShowAfterMs) {
        EXPECT_TRUE(watching.looks.empty());
        EXPECT_GT(watching.hiddenLooks, 0);
    }
    EXPECT_EQ(treeTexts(), QStringList({"Nowak Jan"}));
    EXPECT_EQ(FWait->ProgressBar->value(), FWait->ProgressBar->maximum()) << "the bar followed the rows";
}
