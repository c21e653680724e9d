// A learner whose memo holds one unbroken line, beside the same learner with
// ordinary memo text, in the same run (the argument is the line's length in
// characters; 0 is the ordinary text):
//   a click of the learner's certificate 2 in the tree (the ten forms loaded,
//   the preview drawn), each time after a click of an ordinary learner;
//   the ten forms opened one after another until each is on screen, every
//   page of a certificate form shown in turn;
//   the preview of certificate 2 drawn again;
//   a key typed into the memo, shown, in the middle of the line (and its
//   Backspace), as the user waits for it.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen ./build/bench/longmemo_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWindow>

#include <string>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "bench/BenchQt.h"
#include "bench/FormRows.h"
#include "forms/MemoEdit.h"
#include "render/Renderer.h"

namespace {

std::string& benchRoot() { return benchqt::scratchRoot("wel_longmemo_bench"); }

constexpr const char* kMemo = "ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO";
constexpr int kCert2 = 1;

// One line of `length` letters without a blank (Windows-1250 bytes).
std::string unbrokenLine(int length) {
    static const char letters[] = "abcdefghijklmnoprstuwyz\xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbf";
    std::string s(std::size_t(length), 'a');
    for (int i = 0; i < length; ++i) s[std::size_t(i)] = letters[i % (sizeof letters - 1)];
    return s;
}

// The main window with a document of two learners: learner 0's memo holds the
// text of the argument, learner 1 is ordinary. One window per argument.
TFGlowna& window(int length) {
    static TFGlowna* main = nullptr;
    static int madeFor = -1;
    if (!main) {
        RecordList<structDataRow> rows;
        main = benchforms::startedMainWindow(&rows);
    }
    if (madeFor != length) {
        const std::string doc = benchRoot() + "/grupa" + std::to_string(length) + ".sqwel";
        benchforms::writeDocument(doc, 2, [length](const std::string& comp, int n) {
            if (comp != kMemo) return benchforms::learnerValue(comp, n);
            if (n == 0 && length > 0) return unbrokenLine(length);
            return std::string("J\xeazyk polski\r\nz literatur\xb9 i kultur\xb9 j\xeazyka");
        });
        bFunWczytajPlikSwiadectw(main, doc);
        madeFor = length;
    }
    return *main;
}

// Learner n's certificate 2 in the tree; found without loading anything.
QTreeWidgetItem* certificate2(TFGlowna& main, int n) {
    const QSignalBlocker quiet(main.TreeView);
    const std::string table = benchforms::learnerTable(n);
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < main.TreeView->topLevelItemCount() && !found; ++i) {
        QTreeWidgetItem* learner = main.TreeView->topLevelItem(i);
        for (int c = 0; c < learner->childCount() && !found; ++c) {
            main.TreeView->setCurrentItem(learner->child(c));
            std::string selected;
            if (main.iSelectedCert() == kCert2 && main.bFunSelectedLearner(&selected) && selected == table)
                found = learner->child(c);
        }
    }
    main.TreeView->setCurrentItem(nullptr);
    return found;
}

// A click of the node: the tree's current node changes.
void click(TFGlowna& main, QTreeWidgetItem* node) { main.TreeView->setCurrentItem(node); }

void BM_ClickLearner(benchmark::State& state) {
    TFGlowna& main = window(int(state.range(0)));
    QTreeWidgetItem *learner = certificate2(main, 0), *ordinary = certificate2(main, 1);
    if (!learner || !ordinary) state.SkipWithError("no certificate 2 in the tree");
    for (auto _ : state) {
        state.PauseTiming();
        click(main, ordinary);
        state.ResumeTiming();
        click(main, learner);
        benchmark::DoNotOptimize(main.Image2->pixmap().cacheKey());
    }
}

void BM_OpenTenForms(benchmark::State& state) {
    TFGlowna& main = window(int(state.range(0)));
    QTreeWidgetItem *learner = certificate2(main, 0), *ordinary = certificate2(main, 1);
    if (!learner || !ordinary) state.SkipWithError("no certificate 2 in the tree");
    app::FormSet& set = app::dataForms();
    for (auto _ : state) {
        state.PauseTiming();
        click(main, ordinary);
        click(main, learner);
        state.ResumeTiming();
        QDialog* forms[10] = {set.learner.form()};
        for (int c = 0; c < 9; ++c) forms[c + 1] = set.learnerCertificate(c);
        for (QDialog* form : forms) {
            if (!form) continue;
            form->show();
            while (!(form->windowHandle() && form->windowHandle()->isExposed())) QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // Every page of a certificate form on screen in turn.
            if (auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1")))
                for (int page = pages->count() - 1; page >= 0; --page) {
                    pages->setCurrentIndex(page);
                    QCoreApplication::processEvents();
                }
            form->hide();
        }
    }
}

void BM_DrawPreview(benchmark::State& state) {
    TFGlowna& main = window(int(state.range(0)));
    click(main, certificate2(main, 0));
    for (auto _ : state)
        if (!vFunDrawCertificate(&main, app::dataForms().learnerCertificate(kCert2), false, kCert2, 2))
            state.SkipWithError("not drawn");
}

void BM_TypeIntoTheMemo(benchmark::State& state) {
    benchqt::qapp();
    forms::MemoEdit memo;
    memo.resize(300, 120);
    memo.show();
    const std::string line = unbrokenLine(int(state.range(0)));
    memo.setValue(QString::fromLatin1(line.data(), int(line.size())) + QStringLiteral(" koniec"));
    QTextCursor c = memo.textCursor();
    c.setPosition(memo.documentPosition(int(line.size()) / 2));
    memo.setTextCursor(c);
    memo.ensureCursorVisible();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        for (int k : {int(Qt::Key_X), int(Qt::Key_Backspace)}) {
            QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, k == Qt::Key_X ? QStringLiteral("x") : QString());
            QApplication::sendEvent(&memo, &press);
            // Laid out and painted as on screen.
            memo.viewport()->repaint();
        }
    }
    if (memo.value().size() != int(line.size()) + 7) state.SkipWithError("the text changed");
}

void lengths(benchmark::internal::Benchmark* b) {
    for (int length : {0, 64 << 10, 256 << 10, 1 << 20}) b->Arg(length);
    b->Unit(benchmark::kMillisecond)->MinTime(0.5);
}

}  // namespace

BENCHMARK(BM_ClickLearner)->Apply(lengths);
BENCHMARK(BM_OpenTenForms)->Apply(lengths);
BENCHMARK(BM_DrawPreview)->Apply(lengths);
BENCHMARK(BM_TypeIntoTheMemo)->Apply(lengths);

int main(int argc, char** argv) { return benchqt::runBenchmarks(argc, argv, benchRoot); }
