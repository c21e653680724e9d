// Forms 1 and 6 keep their rows under one id, "WELMINENIE 1": a save of both
// and a load of the common rows leave each form with exactly its own values.
#include "forms49_support.h"

#include <map>

#include "forms/FormTables.h"

using namespace formstest;

namespace {

class Forms49SharedIdTest : public Forms49Test {
protected:
    void SetUp() override {
        Forms49Test::SetUp();
        learner("Jan", "Kowalski", 0, "12 maja", "1998 r.", "Kraków", "małopolskie", "98051212345");
    }
    static std::map<std::string, QString> snapshot(forms::TFWelBase* f) {
        std::map<std::string, QString> out;
        for (const std::string& name : dataNames(f->formDef())) out[name] = text(f, name);
        return out;
    }
    static void fillWith(forms::TFWelBase* f, const char* prefix) {
        for (const std::string& name : dataNames(f->formDef()))
            setText(f, name, U(prefix) + QString::fromLatin1(name.c_str()));
    }
};

TEST_F(Forms49SharedIdTest, FormsOneAndSixKeepTheirOwnValues) {
    fillWith(w1.get(), "jeden ");
    fillWith(w6.get(), "sześć ");
    // What each form shows when its rows are loaded on their own.
    RecordList<structDataRow> rows1, rows6;
    w1->bFunFormToList(&rows1);
    w6->bFunFormToList(&rows6);
    w1->vFunListToForm(&rows1);
    w6->vFunListToForm(&rows6);
    auto alone1 = snapshot(w1.get());
    auto alone6 = snapshot(w6.get());
    for (const auto& [name, value] : alone6) {
        if (name == "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT" || name == "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT" ||
            name == "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT" || name == "ZMIENNA_PESEL_STR1_DATA_EDIT")
            continue;
        EXPECT_EQ(value, U("sześć ") + QString::fromLatin1(name.c_str())) << name;
    }

    // A save collects form 1's rows first, forms 2 to 5 between, form 6's after.
    fillWith(w1.get(), "jeden ");
    fillWith(w6.get(), "sześć ");
    RecordList<structDataRow> all;
    w1->bFunFormToList(&all);
    for (forms::TFWelBase* f : std::initializer_list<forms::TFWelBase*>{w2.get(), w3.get(), w4.get(), w5.get()})
        f->bFunFormToList(&all);
    w6->bFunFormToList(&all);
    std::size_t shared = 0;
    for (const auto& r : all) shared += r->id == "WELMINENIE 1";
    EXPECT_EQ(shared, dataNames(forms::wel1Def()).size() + 12);

    w1->vFunClearForm();
    w6->vFunClearForm();
    w1->vFunListToForm(&all);
    w6->vFunListToForm(&all);
    EXPECT_EQ(snapshot(w1.get()), alone1);
    EXPECT_EQ(snapshot(w6.get()), alone6);
    EXPECT_EQ(text(w6.get(), "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), U("Jan Kowalski"));
    EXPECT_EQ(text(w6.get(), "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT"), U("12 maja 1998 r."));
}

TEST_F(Forms49SharedIdTest, FormSixReadsNoRowsOfAnIdEndingInSix) {
    RecordList<structDataRow> rows;
    rows.push_back(row("WELMINENIE 6", "ZMIENNA_Nr_STR1_DATA_EDIT", "12"));
    rows.push_back(row("WELMINENIE 6", "ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT", "Szkoła"));
    w6->vFunListToForm(&rows);
    EXPECT_EQ(text(w6.get(), "ZMIENNA_Nr_STR1_DATA_EDIT"), "");
    EXPECT_EQ(text(w6.get(), "ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT"), "");
    // and the next save writes them nowhere
    RecordList<structDataRow> saved;
    w6->bFunFormToList(&saved);
    for (const auto& r : saved) EXPECT_EQ(r->id, "WELMINENIE 1");
}

}  // namespace
