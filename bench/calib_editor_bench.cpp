// One step of an arrow key held in the calibration editor's X1 edit: the box
// moves by one unit, the entry is stored, the type reloaded, and the preview
// of certificate 1 (two pages, sample texts, the mark) is drawn again.
// Baseline in the same run: the least work that step needs, one bare SQLite
// update of the entry on an open connection (with its commit) plus the bare
// drawing of the same entries' texts into two pictures and onto two preview
// images. Run on the offscreen platform:
//   QT_QPA_PLATFORM=offscreen ./build/bench/calib_editor_bench
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "forms/FormServices.h"
#include "bench/BenchQt.h"
#include "platform/core/Dialogs.h"
#include "render/Kalibracja.h"
#include "render/PagePaint.h"

namespace {

using benchqt::qapp;
using benchqt::quietDialogs;

void copyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

// A data folder of its own with the shipped settings and calibration.
const std::string& dataFolder() {
    static std::string dir = [] {
        char tmpl[] = "/tmp/wel_calib_bench.XXXXXX";
        std::string root = ::mkdtemp(tmpl) ? tmpl : "/tmp";
        ::setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
        classFunction f;
        std::string data = f.strFunGetMainDirPath();
        ::mkdir((data + "/ustawienia").c_str(), 0700);
        copyFile(std::string(WEL_STAGE_DIR) + "/ustawienia/ustawienia.sqset", f.strFunGetSettingsFilePath(false));
        copyFile(std::string(WEL_STAGE_DIR) + "/ustawienia/wel_kalibracja.sqset", f.strFunGetCalibFilePath(false));
        return data;
    }();
    return dir;
}

// The main window, the ten forms and the editor showing type 1, as while the editor is open.
TFKalibracja& openEditor() {
    static TFKalibracja* editor = [] {
        qapp();
        dataFolder();
        quietDialogs();
        auto* main = new TFGlowna;
        main->strProgramDir = WEL_STAGE_DIR;
        forms::setLib(&main->objFunction);
        app::createSchoolAndLearnerForms();
        app::createCertificateForms();
        FKalibracja = new TFKalibracja(main);
        main->objFunction.bCalibrationMode = true;
        FKalibracja->bShowAllObjects = false;
        FKalibracja->FormShow();
        return FKalibracja;
    }();
    return *editor;
}

void BM_X1EditArrowStoreAndRedraw(benchmark::State& state) {
    TFKalibracja& editor = openEditor();
    int key = Qt::Key_Right;
    for (auto _ : state) {
        editor.X1EditKeyDown(key);
        key = key == Qt::Key_Right ? Qt::Key_Left : Qt::Key_Right;  // back and forth, the box stays on the page
    }
    if (!quietDialogs().shown.empty()) state.SkipWithError("a message was shown");
}

// ---- baseline ----------------------------------------------------------------------------------

struct Bare {
    sqlite3* db = nullptr;
    sqlite3_stmt* update = nullptr;
    std::vector<structCalibData> entries;
    std::string chosen;
};

Bare& bare() {
    static Bare* b = [] {
        TFKalibracja& editor = openEditor();
        auto* out = new Bare;
        classFunction& f = FGlowna->objFunction;
        RecordList<structCalibData> list;
        f.bFunCalibLoadData(f.strFunGetCalibFilePath(false), "Wel1", &list);
        for (auto& e : list) out->entries.push_back(*e);
        out->chosen = editor.strFunChosenEntry();
        sqlite3_open(f.strFunGetCalibFilePath(false).c_str(), &out->db);
        sqlite3_prepare_v2(out->db, "update Wel1 set x1=x1+?1, x2=x2+?1 where name=?2", -1, &out->update, nullptr);
        return out;
    }();
    return *b;
}

void bareUpdate(Bare& b, int step) {
    sqlite3_bind_int(b.update, 1, step);
    sqlite3_bind_text(b.update, 2, b.chosen.c_str(), int(b.chosen.size()), SQLITE_STATIC);
    sqlite3_step(b.update);
    sqlite3_reset(b.update);
}

void bareDraw(Bare& b, QImage* previews) {
    QPicture pages[2];
    {
        QPainter canvas[2] = {QPainter(&pages[0]), QPainter(&pages[1])};
        for (const structCalibData& e : b.entries) {
            QPainter& c = canvas[e.name.find("_STR2_") != std::string::npos ? 1 : 0];
            QFont font(QString::fromLatin1(e.font_name.c_str()));
            font.setPixelSize(e.font_size * 96 / 72);
            c.setFont(font);
            c.drawText(QRect(e.x1, e.y1, e.x2 - e.x1, e.y2 - e.y1), Qt::AlignLeft, QStringLiteral("przyk\u0142ad"));
        }
    }
    for (int i = 0; i < 2; ++i) {
        previews[i].fill(Qt::white);
        QPainter p(&previews[i]);
        render::vFunPaintPage(p, pages[i], QRectF(74, 74, 883, 1314));
    }
}

void BM_Baseline_BareUpdateAndDraw(benchmark::State& state) {
    Bare& b = bare();
    QImage previews[2] = {QImage(1031, 1462, QImage::Format_RGB32), QImage(1031, 1462, QImage::Format_RGB32)};
    int step = 1;
    for (auto _ : state) {
        bareUpdate(b, step);
        bareDraw(b, previews);
        step = -step;
    }
}

void BM_Baseline_BareUpdateOnly(benchmark::State& state) {
    Bare& b = bare();
    int step = 1;
    for (auto _ : state) {
        bareUpdate(b, step);
        step = -step;
    }
}

void BM_Baseline_BareDrawOnly(benchmark::State& state) {
    Bare& b = bare();
    QImage previews[2] = {QImage(1031, 1462, QImage::Format_RGB32), QImage(1031, 1462, QImage::Format_RGB32)};
    for (auto _ : state) bareDraw(b, previews);
}

}  // namespace

BENCHMARK(BM_X1EditArrowStoreAndRedraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareUpdateAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareUpdateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BareDrawOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
