#include "render/Drukowanie.h"

TFDrukuj* FDrukuj = nullptr;

TFDrukuj::TFDrukuj(QWidget* parent) : QDialog(parent) {
    setObjectName("FDrukuj");
    setWindowTitle(QString::fromUtf8("Drukowanie"));
    setModal(true);
}
