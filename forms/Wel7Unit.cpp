#include "forms/Wel7Unit.h"

#include "forms/Wel49Tables.h"

#include <QLabel>
#include <QScrollArea>

TFWel7* FWel7 = nullptr;

TFWel7::TFWel7(QWidget* parent)
    : TFWelMember(forms::wel7Def(), {572, 6, 676, 6}, forms::kLearnerCopiesWithPesel, {}, parent) {
    // On screen the grade boxes end inside the ruled table's last column (its
    // right rule stands 2 pixels inside the picture); the printed field keeps
    // the table's width.
    for (int row = 1; row <= 7; ++row) {
        QWidget* grade = findComponent(QStringLiteral("ZMIENNA_Ocena%1_STR2_DATA_COMBOBOX").arg(row));
        const int right = Image1->width() - 3;
        if (grade && grade->x() + grade->width() > right) grade->resize(right - grade->x(), grade->height());
    }
    if (ScrollBox2 && ScrollBox2->widget()) ScrollBox2->widget()->setFixedSize(Image1->size());
}
