// The about box.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFOProgramie : public QDialog {
    Q_OBJECT
public:
    explicit TFOProgramie(QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QLabel* Image1;
    QPushButton* ZamknijButton;

    void ZamknijButtonClick();
    // Sizes the texts, places the logo beside them and widens the box to fit.
    void vFunFitContents();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFOProgramie* FOProgramie;
