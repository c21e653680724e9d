// Set-up of the tests of certificate forms 4 to 9: the forms of the family's
// fixture plus forms 4 to 9, created as at start-up, and small helpers.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>

#include <memory>
#include <string>
#include <vector>

#include "forms_support.h"
#include "forms/Wel49Tables.h"
#include "forms/Wel4Unit.h"
#include "forms/Wel5Unit.h"
#include "forms/Wel6Unit.h"
#include "forms/Wel7Unit.h"
#include "forms/Wel8Unit.h"
#include "forms/Wel9Unit.h"

namespace formstest {

inline const forms::FormDef& def49(int n) {
    const forms::FormDef* defs[] = {&forms::wel4Def(), &forms::wel5Def(), &forms::wel6Def(),
                                    &forms::wel7Def(), &forms::wel8Def(), &forms::wel9Def()};
    return *defs[n - 4];
}

// Names of the data controls of a form's table, in declared order.
inline std::vector<std::string> dataNames(const forms::FormDef& def) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < def.controlCount; ++i)
        if (def.controls[i].kind != forms::Kind::Label) out.push_back(def.controls[i].name);
    return out;
}

class Forms49Test : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        w4 = std::make_unique<TFWel4>();
        w5 = std::make_unique<TFWel5>();
        w6 = std::make_unique<TFWel6>();
        w7 = std::make_unique<TFWel7>();
        w8 = std::make_unique<TFWel8>();
        w9 = std::make_unique<TFWel9>();
        FWel4 = w4.get();
        FWel5 = w5.get();
        FWel6 = w6.get();
        FWel7 = w7.get();
        FWel8 = w8.get();
        FWel9 = w9.get();
    }
    void TearDown() override {
        FWel4 = nullptr;
        FWel5 = nullptr;
        FWel6 = nullptr;
        FWel7 = nullptr;
        FWel8 = nullptr;
        FWel9 = nullptr;
        FormsTest::TearDown();
    }

    // Form 4 to 9 by number.
    forms::TFWelMember* form(int n) const {
        forms::TFWelMember* all[] = {w4.get(), w5.get(), w6.get(), w7.get(), w8.get(), w9.get()};
        return all[n - 4];
    }

    static QString text(forms::TableForm* f, const std::string& name) {
        return f->text(QString::fromLatin1(name.c_str()));
    }
    static void setText(forms::TableForm* f, const std::string& name, const QString& value) {
        f->setText(QString::fromLatin1(name.c_str()), value);
    }
    // Every data control of the form holds its own distinct text.
    static void fillAll(forms::TFWelMember* f) {
        for (const std::string& name : dataNames(f->formDef()))
            setText(f, name, U("wartość ") + QString::fromLatin1(name.c_str()));
    }

    std::unique_ptr<TFWel4> w4;
    std::unique_ptr<TFWel5> w5;
    std::unique_ptr<TFWel6> w6;
    std::unique_ptr<TFWel7> w7;
    std::unique_ptr<TFWel8> w8;
    std::unique_ptr<TFWel9> w9;
};

}  // namespace formstest
