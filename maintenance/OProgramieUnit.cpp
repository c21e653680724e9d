/*
 * Builds the about box: fixed labels placed from a table, a logo drawn in code and a close button.
 * On each show vFunFitContents sizes every label in the current font, moves the logo to the right
 * of the author's three lines and widens the box when a text needs more room, with the button kept
 * at the same distance from the right edge.
 */
#include "maintenance/OProgramieUnit.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

TFOProgramie* FOProgramie = nullptr;

namespace {
// Drawn at run time to the 33 by 33 size of Image1: a dark blue frame holding three lines, the
// last one shorter.
QPixmap logo() {
    QPixmap pm(33, 33);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(QPen(Qt::darkBlue, 3));
    p.drawRect(3, 3, 26, 26);
    p.drawLine(9, 12, 23, 12);
    p.drawLine(9, 18, 23, 18);
    p.drawLine(9, 24, 18, 24);
    return pm;
}
}  // namespace

TFOProgramie::TFOProgramie(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FOProgramie");
    setWindowTitle(QString::fromUtf8("O programie"));
    setFixedSize(316, 282);
    // Each row names the member to fill, its object name, its position and its text; the empty
    // texts still get labels.
    struct Row {
        QLabel** label;
        const char* name;
        int x, y;
        const char* text;
    } rows[] = {
        {&Label6, "Label6", 8, 8, "Autor programu:"},
        {&Label7, "Label7", 40, 24, "Zespół programu Drukowanie zaświadczeń"},
        {&Label8, "Label8", 40, 40, ""},
        {&Label1, "Label1", 8, 68, "Program do wypełniania i drukowania zaświadczeń"},
        {&Label2, "Label2", 8, 84, "o ukończeniu form kształcenia ustawicznego"},
        {&Label3, "Label3", 8, 100, "na drukach ścisłego zarachowania."},
        {&Label4, "Label4", 8, 116, ""},
        {&Label5, "Label5", 8, 132, ""},
        {&Label9, "Label9", 8, 148, ""},
    };
    for (auto& r : rows) {
        *r.label = new QLabel(QString::fromUtf8(r.text), this);
        (*r.label)->setObjectName(r.name);
        (*r.label)->move(r.x, r.y);
        (*r.label)->adjustSize();
    }
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(272, 8, 33, 33);
    Image1->setPixmap(logo());
    ZamknijButton = new QPushButton(QString::fromUtf8("Zamknij"), this);
    ZamknijButton->setObjectName("ZamknijButton");
    ZamknijButton->setGeometry(184, 248, 105, 25);
    connect(ZamknijButton, &QPushButton::clicked, this, [this] { ZamknijButtonClick(); });
}

void TFOProgramie::showEvent(QShowEvent* event) {
    // Fitted before the base show, so the box already has its final size when it appears.
    vFunFitContents();
    QDialog::showEvent(event);
}

void TFOProgramie::vFunFitContents() {
    // Every text whole, in whatever font the system gives: the logo stands
    // right of the author's lines, and the box grows when a text is wider
    // than its designed width.
    int authorRight = 0, textRight = 0;
    for (QLabel* l : {Label6, Label7, Label8, Label1, Label2, Label3, Label4, Label5, Label9}) {
        l->adjustSize();
        // An empty label adds only its left edge, so its width never moves the logo or widens the
        // box.
        const int right = l->x() + (l->text().isEmpty() ? 0 : l->width());
        textRight = std::max(textRight, right);
        if (l == Label6 || l == Label7 || l == Label8) authorRight = std::max(authorRight, right);
    }
    // Example: the author's lines end at 300, so the logo goes to 312 and the width is at least
    // 312 + 33 + 11 = 356; the button moves to 356 - 132 = 224 (184 at the designed 316).
    const int logoLeft = std::max(272, authorRight + 12);
    Image1->move(logoLeft, 8);
    const int width = std::max({316, logoLeft + Image1->width() + 11, textRight + 8});
    setFixedSize(width, 282);
    ZamknijButton->move(width - 132, 248);
}

void TFOProgramie::ZamknijButtonClick() { FOProgramie ? FOProgramie->close() : close(); }
