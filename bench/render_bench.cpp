// Tree selection of certificate 1 to its drawn preview (the learner loaded into
// the ten forms, the calibration read, both pages drawn and shown), beside a
// baseline in the same run: bare QPainter drawing the same texts at the same
// places onto a preview-sized picture.
// Run on the offscreen platform: QT_QPA_PLATFORM=offscreen ./build/bench/render_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "forms/TableForm.h"
#include "bench/BenchQt.h"
#include "bench/FormRows.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/CppSQLite3.h"

namespace {

using benchqt::qapp;
using benchqt::quietDialogs;
std::string& benchRoot() { return benchqt::scratchRoot("wel_render_bench"); }

// The main window after start-up with the ten forms and a one-learner
// document whose every field holds a text; certificate 1 of the learner selected.
TFGlowna& window() {
    static TFGlowna* w = [] {
        benchRoot();
        RecordList<structDataRow> rows;
        TFGlowna* m = benchforms::startedMainWindow(&rows);
        std::string doc = benchRoot() + "/grupa.sqwel";
        {
            CppSQLite3DB db;
            db.OpenFile(doc);
            db.ExecuteStatement("begin transaction;");
            db.ExecuteStatement("create table PESEL80010112345(id TEXT, comp_name TEXT, value TEXT)");
            for (auto& r : rows) {
                std::string v = r->comp_name == "Nazwisko_DATA_EDIT" ? "Kowalska"
                                : r->comp_name == "Imie_DATA_EDIT"    ? "Anna"
                                : r->comp_name.find("_DATA_MEMO") != std::string::npos
                                    ? "pierwszy wiersz\r\ndrugi wiersz"
                                    : "warto\x9c\xe6 pola";
                db.ExecuteStatement("insert into PESEL80010112345 values(" + sqltext::literal(r->id) + "," +
                                    sqltext::literal(r->comp_name) + "," + sqltext::literal(v) + ")");
            }
            db.ExecuteStatement("commit transaction;");
        }
        bFunWczytajPlikSwiadectw(m, doc);
        QTreeWidgetItem* learner = m->TreeView->topLevelItem(0);
        if (learner) m->TreeView->setCurrentItem(learner->child(0));
        return m;
    }();
    return *w;
}

void BM_TreeSelectionToDrawnPreview_Certificate1(benchmark::State& state) {
    TFGlowna& main = window();
    if (main.iSelectedCert() != 0) state.SkipWithError("certificate 1 not selected");
    for (auto _ : state) {
        main.TreeViewClick();
        benchmark::DoNotOptimize(main.Image2->pixmap().cacheKey());
    }
}

// The renderer's share of it: calibration read, both pages drawn and shown.
void BM_DrawCertificate1Preview(benchmark::State& state) {
    TFGlowna& main = window();
    main.TreeViewClick();
    for (auto _ : state) {
        if (!vFunDrawCertificate(&main, app::dataForms().cert[0].form(), false, 0, 2)) state.SkipWithError("not drawn");
    }
}

// The same texts at the same places, drawn straight onto a preview-sized picture.
void BM_Baseline_BareQPainterSameTexts(benchmark::State& state) {
    TFGlowna& main = window();
    main.TreeViewClick();  // the forms hold the learner, listCalibData type 1's entries
    struct Text {
        QFont font;
        QPoint at;
        QString text;
        int page;
    };
    std::vector<Text> texts;
    auto* form = qobject_cast<forms::TableForm*>(app::dataForms().cert[0].form());
    std::map<QString, int> memoLine;
    for (const auto& e : main.listCalibData) {
        QString name = QString::fromLatin1(e->name.c_str());
        QString text;
        if (name.contains("_DATA_MEMO")) {
            QString memo = name.left(name.size() - 2);
            QStringList lines = form->memoLines(memo);
            int n = memoLine[memo]++;
            text = n < lines.size() ? lines[n] : QString();
        } else {
            text = form->text(name);
        }
        if (text.isEmpty()) continue;
        QFont f(QString::fromLatin1(e->font_name.c_str()));
        f.setPixelSize(qRound(e->font_size * 96.0 / 72.0));
        texts.push_back({f, QPoint(e->x1 + 74, e->y2 + 74 - 4), text, name.contains("STR2") ? 2 : 1});
    }
    QPixmap sheet(1031, 1462);
    sheet.fill(Qt::white);
    for (auto _ : state) {
        for (int page : {1, 2}) {
            QPixmap pm = sheet;
            {
                QPainter p(&pm);
                p.setRenderHint(QPainter::TextAntialiasing);
                for (const Text& t : texts)
                    if (t.page == page) {
                        p.setFont(t.font);
                        p.drawText(t.at, t.text);
                    }
            }
            benchmark::DoNotOptimize(pm.cacheKey());
        }
    }
    state.counters["texts"] = double(texts.size());
}

}  // namespace

BENCHMARK(BM_Baseline_BareQPainterSameTexts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeSelectionToDrawnPreview_Certificate1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawCertificate1Preview)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return benchqt::runBenchmarks(argc, argv, benchRoot); }
