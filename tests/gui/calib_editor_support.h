// Fixture of the calibration editor tests: the main window, the learner form
// and the nine certificate forms as start-up makes them, the editor, and a
// calibration file built by the test (or the shipped one) in the data folder.
// The program folder the shipped files come from is a folder of the test.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPicture>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/FormServices.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/Wel3Unit.h"
#include "forms/Wel4Unit.h"
#include "forms/Wel5Unit.h"
#include "forms/Wel6Unit.h"
#include "forms/Wel7Unit.h"
#include "forms/Wel8Unit.h"
#include "forms/Wel9Unit.h"
#include "layout/CalibSchema.h"
#include "render/Kalibracja.h"
#include "render/PagePaint.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "support/TestEnv.h"

namespace calibtest {

using testenv::A;

inline QApplication& qapp() {
    static int argc = 1;
    static char* argv[] = {(char*)"calib_test", nullptr};
    // Never destroyed: Qt's input devices outlive a static application object.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// One calibration row as a test writes it.
struct Row {
    std::string name;  // UTF-8
    int x1, y1, x2, y2;
    std::string font = "Times New Roman";
    int size = 12, align = 0, bold = 0, italic = 0, underline = 0, strike = 0, version = 3;
};

class CalibEditorTest : public testenv::DataFolderTest {
protected:
    std::unique_ptr<TFGlowna> main;
    std::unique_ptr<TFDaneUcznia> learner;
    std::vector<std::unique_ptr<forms::TFWelBase>> wel;
    std::unique_ptr<TFKalibracja> editor;

    void SetUp() override {
        qapp();
        installShippedSettings();
        main = std::make_unique<TFGlowna>();
        main->strProgramDir = programDir();
        forms::setLib(&main->objFunction);
        forms::setPictureDir(std::string(WEL_STAGE_DIR) + "/obrazy");
        forms::saveStudentData = [this] { return bFunSaveStudentData(main.get()); };
        learner = std::make_unique<TFDaneUcznia>();
        FDaneUcznia = learner.get();
        app::FormSet& set = app::dataForms();
        TFDaneUcznia* f = learner.get();
        set.learner.dialog = f;
        set.learner.clear = [f] { f->vFunClearForm(); };
        set.learner.collect = [f](RecordList<structDataRow>* rows) { f->vFunFormToList(rows); };
        set.learner.load = [f](RecordList<structDataRow>* rows) { f->vFunListToForm(rows); };
        makeForm<TFWel1>(0, FWel1);
        makeForm<TFWel2>(1, FWel2);
        makeForm<TFWel3>(2, FWel3);
        makeForm<TFWel4>(3, FWel4);
        makeForm<TFWel5>(4, FWel5);
        makeForm<TFWel6>(5, FWel6);
        makeForm<TFWel7>(6, FWel7);
        makeForm<TFWel8>(7, FWel8);
        makeForm<TFWel9>(8, FWel9);
        editor = std::make_unique<TFKalibracja>();
        FKalibracja = editor.get();
    }

    void TearDown() override {
        FKalibracja = nullptr;
        editor.reset();
        app::dataForms() = app::FormSet{};
        FWel1 = nullptr, FWel2 = nullptr, FWel3 = nullptr, FWel4 = nullptr, FWel5 = nullptr;
        FWel6 = nullptr, FWel7 = nullptr, FWel8 = nullptr, FWel9 = nullptr;
        wel.clear();
        FDaneUcznia = nullptr;
        learner.reset();
        main.reset();
        forms::saveStudentData = nullptr;
        forms::setLib(nullptr);
    }

    template <class Form, class Global>
    void makeForm(int index, Global*& global) {
        auto form = std::make_unique<Form>();
        global = form.get();
        app::dataForms().cert[index] = app::dataFormOf(form.get());
        wel.push_back(std::move(form));
    }

    // The program folder with the shipped calibration in it.
    std::string programDir() { return home.path("program"); }
    std::string shippedCalib() { return programDir() + "/ustawienia/wel_kalibracja.sqset"; }
    void installProgramCalibration() {
        ::mkdir(programDir().c_str(), 0700);
        ::mkdir((programDir() + "/ustawienia").c_str(), 0700);
        testenv::writeFile(shippedCalib(), testenv::readFile(testenv::stagedFile("ustawienia/wel_kalibracja.sqset")));
    }

    std::string userCalib() { return fn.strFunGetCalibFilePath(false); }

    static void sql(const std::string& path, const std::string& statement) {
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement(statement);
    }

    // A user calibration file holding exactly the given tables and rows.
    void writeCalib(const std::vector<std::pair<std::string, std::vector<Row>>>& tables) {
        ::unlink(userCalib().c_str());
        for (const auto& t : tables) {
            sql(userCalib(), calibschema::createStatement(t.first));
            for (const Row& r : t.second) {
                std::ostringstream s;
                s << "insert into " << sqltext::ident(t.first) << " values(" << sqltext::literal(A(r.name.c_str()))
                  << "," << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << "," << sqltext::literal(r.font) << ","
                  << r.size << "," << r.align << "," << r.bold << "," << r.italic << "," << r.underline << ","
                  << r.strike << "," << r.version << ")";
                sql(userCalib(), s.str());
            }
        }
    }

    // Rows of a table as "name|x1|y1|x2|y2|font|size|align|b|i|u|s|version", in row order.
    std::vector<std::string> rowsOf(const std::string& table) {
        std::vector<std::string> out;
        CppSQLite3DB db;
        db.OpenFile(userCalib());
        CppSQLite3Query q = db.RunQuery("select * from " + sqltext::ident(table) + " order by rowid");
        for (; !q.AtEnd(); q.Step()) {
            std::string row;
            for (int i = 0; i < q.ColumnCount(); ++i) row += (i ? "|" : "") + textcodec::cp1250ToUtf8(q.StringAt(i, ""));
            out.push_back(row);
        }
        return out;
    }

    QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    // Runs body inside the editor's modal showing, then closes it with "Zamknij".
    void whileOpen(bool showAll, std::function<void()> body) {
        QTimer::singleShot(0, editor.get(), [this, body] {
            body();
            editor->CloseButtonClick();
        });
        if (showAll) main->Ustawieniaczcionki1Click();
        else main->Formatowaniewiadectwapodstawowe1Click();
    }

    // Error-box texts shown so far, in UTF-8.
    std::vector<std::string> shownTexts() {
        std::vector<std::string> out;
        for (const auto& s : dialogs.shown) out.push_back(textcodec::wideToUtf8(s.text));
        return out;
    }
};

// A page picture played at one pixel per page unit.
inline QImage playPage(const QPicture& page) {
    QImage img(885, 1314, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    render::vFunPaintPage(p, page, QRectF(0, 0, 885, 1314));
    p.end();
    return img;
}

inline bool isRed(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }

// Bounding box of the red pixels (null when there is none).
inline QRect redBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (isRed(line[x])) box = box.united(QRect(x, y, 1, 1));
    }
    return box;
}

}  // namespace calibtest
