// Shared set-up of the form tests: a QApplication for the whole run and a
// fixture that creates the learner, template and certificate forms 1 to 3
// over a fresh data folder, as the main window does at start-up.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <memory>
#include <string>

#include "support/TestEnv.h"
#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/FormServices.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/Wel3Unit.h"
#include "storage/classFunction.h"

namespace formstest {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>("forms_test"), nullptr};
        // Lives to the end of the process: destroying it among the static
        // destructors would run after the fonts and screens are gone.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

inline ::testing::Environment* const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

inline QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class FormsTest : public testenv::DataFolderTest {
protected:
    void SetUp() override {
        installShippedSettings();
        forms::setLib(&fn);
        forms::setPictureDir(std::string(WEL_STAGE_DIR) + "/obrazy");
        forms::saveStudentData = [this] {
            ++saves;
            return saveResult;
        };
        ucz = std::make_unique<TFDaneUcznia>();
        szk = std::make_unique<TFDaneSzkoly>();
        w1 = std::make_unique<TFWel1>();
        w2 = std::make_unique<TFWel2>();
        w3 = std::make_unique<TFWel3>();
        FDaneUcznia = ucz.get();
        FDaneSzkoly = szk.get();
        FWel1 = w1.get();
        FWel2 = w2.get();
        FWel3 = w3.get();
    }
    void TearDown() override {
        FDaneUcznia = nullptr;
        FDaneSzkoly = nullptr;
        FWel1 = nullptr;
        FWel2 = nullptr;
        FWel3 = nullptr;
        forms::saveStudentData = nullptr;
        forms::setLib(nullptr);
    }

    // The learner form's fields, as the user would fill them.
    void learner(const char* first, const char* last, int sex, const char* day = "", const char* year = "",
                 const char* town = "", const char* province = "", const char* pesel = "") {
        ucz->Imie_DATA_EDIT->setText(U(first));
        ucz->Nazwisko_DATA_EDIT->setText(U(last));
        ucz->Plec_DATA_COMBOBOX->setCurrentIndex(sex);
        ucz->UrodzonyDnia_DATA_EDIT->setText(U(day));
        ucz->UrodzonyRok_DATA_COMBOBOX->setEditText(U(year));
        ucz->UrodzonyMiasto_DATA_COMBOBOX->setEditText(U(town));
        ucz->UrodzonyWoj_DATA_COMBOBOX->setEditText(U(province));
        ucz->NumerPesel_DATA_EDIT->setText(U(pesel));
    }

    static std::unique_ptr<structDataRow> row(const char* id, const char* name, const char* utf8Value) {
        auto r = std::make_unique<structDataRow>();
        r->id = id;
        r->comp_name = name;
        r->value = testenv::A(utf8Value);
        return r;
    }

    int saves = 0;
    bool saveResult = true;
    std::unique_ptr<TFDaneUcznia> ucz;
    std::unique_ptr<TFDaneSzkoly> szk;
    std::unique_ptr<TFWel1> w1;
    std::unique_ptr<TFWel2> w2;
    std::unique_ptr<TFWel3> w3;
};

}  // namespace formstest
