/*
 * Builds the frameless, always-on-top wait window: a drawn picture with a thin progress bar over
 * its lower edge, centred on the primary screen each time it is shown. WaitProgress hands the
 * window and its bar to platform::WindowProgress.
 */
#include "maintenance/WaitUnit.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QGuiApplication>

TFWait* FWait = nullptr;

namespace {
// The picture of the window: white bold "Proszę czekać..." on a blue gradient.
QPixmap waitPicture() {
    // The picture is 193×49, larger than the 186×51 window; the label's negative offset crops its
    // edges.
    QPixmap pm(193, 49);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 49);
    g.setColorAt(0, QColor(0x40, 0x70, 0xe0));
    g.setColorAt(1, QColor(0x00, 0x10, 0x80));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    p.setPen(Qt::white);
    // The text is centred in the top 40 px, above the bar, which covers picture rows from 39 down
    // (window y 35 plus the label's 4 px shift).
    p.drawText(QRect(0, 0, 193, 40), Qt::AlignCenter, QString::fromUtf8("Proszę czekać..."));
    return pm;
}
}  // namespace

TFWait::TFWait(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName("FWait");
    setWindowTitle("FWait");
    setFixedSize(186, 51);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::blue);
    setPalette(pal);
    setAutoFillBackground(true);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(-6, -4, 193, 49);
    Image1->setPixmap(waitPicture());
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setGeometry(-1, 35, 190, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
}

void TFWait::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFWait::FormShow() {
    // Without a primary screen the window stays where it was.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    Image1->repaint();
}

WaitProgress::WaitProgress(TFWait* w) : platform::WindowProgress(w, w->ProgressBar) {}
