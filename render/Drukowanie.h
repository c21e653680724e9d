// The print dialog "Drukowanie" (TFDrukuj).
#pragma once

#include <QDialog>

class TFDrukuj : public QDialog {
    Q_OBJECT
public:
    explicit TFDrukuj(QWidget* parent = nullptr);

    // Pages of the certificate drawn last in print mode (set by the renderer).
    int iPageCount = 1;
};

extern TFDrukuj* FDrukuj;
