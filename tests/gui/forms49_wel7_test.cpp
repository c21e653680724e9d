// Form 7's grade boxes: the six grades as items, handled through their text
// alone when stored, loaded and cleared.
#include "forms49_support.h"

using namespace formstest;

namespace {

class Forms49Wel7Test : public Forms49Test {
protected:
    QComboBox* grade(int i) {
        // qobject_cast gives null if the named component is missing or is not a QComboBox. The
        // first test asserts against that for all seven boxes.
        return qobject_cast<QComboBox*>(
            w7->findComponent(QString("ZMIENNA_Ocena%1_STR2_DATA_COMBOBOX").arg(i)));
    }
};

TEST_F(Forms49Wel7Test, GradeBoxesOfferTheSixGradesInOrder) {
    const QStringList grades{U("celujący"),    U("bardzo dobry"),  U("dobry"),
                             U("dostateczny"), U("dopuszczający"), U("niedostateczny")};
    // Boxes 1 to 7 each must be editable and enabled, list the six grades in this order, and start
    // with empty text.
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        QComboBox* c = grade(i);
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->isEditable());
        EXPECT_TRUE(c->isEnabled());
        QStringList items;
        for (int k = 0; k < c->count(); ++k) items << c->itemText(k);
        EXPECT_EQ(items, grades);
        EXPECT_EQ(c->currentText(), "");
    }
    // the boxes are on page 2, between the hours of their row and the next row
    EXPECT_EQ(grade(1)->parentWidget(), w7->ScrollBox2->widget());
}

TEST_F(Forms49Wel7Test, GradesAreStoredAndLoadedByText) {
    struct GradeCase {
        int box;
        int item;           // chosen item, or -1
        const char* typed;  // typed text when no item is chosen
        const char* stored;
    };
    const GradeCase cases[] = {
        {1, 1, nullptr, "bardzo dobry"},
        {2, 5, nullptr, "niedostateczny"},
        {3, -1, "zwolniony", "zwolniony"},  // any typed text
        {4, -1, "", ""},
        {7, 0, nullptr, "celujący"},
    };
    for (const GradeCase& c : cases) {
        // An item index picks from the six grades: 1 gives "bardzo dobry", 5 gives
        // "niedostateczny" and 0 gives "celujący". A case with -1 types its text instead.
        if (c.item >= 0)
            grade(c.box)->setCurrentIndex(c.item);
        else
            grade(c.box)->setEditText(U(c.typed));
    }
    RecordList<structDataRow> rows;
    w7->bFunFormToList(&rows);
    w7->vFunClearForm();
    // The clear leaves every box with empty text, whether its text was chosen or typed.
    for (int i = 1; i <= 7; ++i) EXPECT_EQ(grade(i)->currentText(), "") << i;
    w7->vFunListToForm(&rows);
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.box);
        std::string name = "ZMIENNA_Ocena" + std::to_string(c.box) + "_STR2_DATA_COMBOBOX";
        bool found = false;
        for (const auto& r : rows)
            if (r->comp_name == name) {
                found = true;
                // The stored value is the box's text converted to the program's code page. A typed
                // text such as "zwolniony" is stored the same way as a chosen item.
                EXPECT_EQ(r->value, testenv::A(c.stored));
            }
        EXPECT_TRUE(found);
        EXPECT_EQ(grade(c.box)->currentText(), U(c.stored));
        EXPECT_EQ(grade(c.box)->count(), 6);  // a typed grade adds no item
    }
}

// A stored text that is not one of the items is shown unchanged and adds no item. One that equals
// an item, like "dobry", is shown the same way.
TEST_F(Forms49Wel7Test, AStoredGradeOutsideTheItemsIsShownAsStored) {
    RecordList<structDataRow> rows;
    rows.push_back(row("WELMINENIE 7", "ZMIENNA_Ocena5_STR2_DATA_COMBOBOX", "5 (bardzo dobry)"));
    rows.push_back(row("WELMINENIE 7", "ZMIENNA_Ocena6_STR2_DATA_COMBOBOX", "dobry"));
    w7->vFunListToForm(&rows);
    EXPECT_EQ(grade(5)->currentText(), U("5 (bardzo dobry)"));
    EXPECT_EQ(grade(6)->currentText(), U("dobry"));
    EXPECT_EQ(grade(5)->count(), 6);
}

}  // namespace
