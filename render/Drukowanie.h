// The print dialog "Drukowanie" (TFDrukuj): printer and duplex choice, named
// margin sets with the sixteen nudge buttons, and printing of the two page
// pictures that the print command's drawing left.
#pragma once

#include <QDialog>
#include <QRectF>

#include <string>
#include <vector>

#include "layout/LayoutTypes.h"
#include "storage/RecordList.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPicture;
class QPushButton;
class QToolButton;

class TFDrukuj : public QDialog {
    Q_OBJECT
public:
    explicit TFDrukuj(QWidget* parent = nullptr);
    ~TFDrukuj() override;

    // Pages of the certificate drawn last (set by the renderer), 1 or 2.
    int iPageCount = 0;
    RecordList<structMarginData> listMarginData;

    QLabel *Label1, *Label7, *Label3;
    QComboBox* DrukarkiComboBox;
    QComboBox* DuplexComboBox;
    QCheckBox* cbRotateSecondPage;
    QComboBox* MarginesyComboBox;
    QPushButton *SaveNewButton, *DeleteButton, *ResetButton;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QLineEdit *Strona1LewyEdit, *Strona1GornyEdit, *Strona1PrawyEdit, *Strona1DolnyEdit;
    QLineEdit *Strona2LewyEdit, *Strona2GornyEdit, *Strona2PrawyEdit, *Strona2DolnyEdit;
    QToolButton* SpeedButton[17];  // [1] .. [16]
    QPushButton *PomocButton, *BitBtn1, *DrukujButton, *AnulujButton;

    void FormShow();
    void DrukarkiComboBoxChange();
    // Enables the duplex controls by what the current printer reports.
    void vFunUstawDrukarke();
    void BitBtn1Click();
    void DuplexCheckClick() { vFunUstawDrukarke(); }

    void vFunLoadMarginSetsList();
    void MarginesyComboBoxChange();
    void SpeedButtonClick(int n);  // SpeedButton1Click .. SpeedButton16Click

    void SaveNewButtonClick();
    void DeleteButtonClick();
    void ResetButtonClick();

    void DrukujButtonClick();
    void AnulujButtonClick();
    void PomocButtonClick();
    // Replaces the picture's drawing by the same drawing turned by 180 degrees.
    void vFunRotateGraphic180(QPicture* picture);

    // Millimetres from the paper's edge to device pixels from the device's origin.
    static int iFunMmToDevice(int mm, int dpi, int offset);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* NoPrinterLabel;
    QLineEdit* makeEdit(QWidget* parent, const char* name, int x, int y);
    QRectF rectFunPage(int page, int dpiX, int dpiY, int offsetX, int offsetY) const;
    int iFunDuplexIndex() const;
    // The pages of the certificate as the dialog is set up; false after the
    // message or the user's no: nothing more to print, the dialog stays open.
    bool bFunPrintPages();
    // One print job of the given pages, each into its own rectangle; false after its message.
    bool bFunPrintJob(const std::vector<std::pair<const QPicture*, int>>& pages);
    // Before anything is sent: a queue that refuses jobs is an error, a stopped
    // one is told and printed to only when the user wants; false: print nothing.
    bool bFunQueueReady();
    // The error box of a print on a printer: the text, the printer's name and
    // the print system's reason; logged. Always false.
    bool bFunPrinterError(const char* what, const QString& printer, const QString& reason = QString());
};

extern TFDrukuj* FDrukuj;
