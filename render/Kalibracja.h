// The calibration editor: picks one entry of a certificate type's calibration,
// shows it in its controls, moves and restyles it and stores it, while the
// main window's preview shows the type drawn with the chosen entry marked.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TFGlowna;

class TFKalibracja : public QDialog {
    Q_OBJECT
public:
    explicit TFKalibracja(QWidget* parent = nullptr);

    // Every entry of the type (true) or only the variable texts (false).
    bool bShowAllObjects = false;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label11, *Label12;
    QComboBox* TypRudoraredaComboBox;
    QComboBox* VariableComboBox;
    QGroupBox *GroupBox1, *GroupBox2;
    QLineEdit *X1Edit, *Y1Edit, *X2Edit, *Y2Edit;
    QToolButton *LeftSpeedButton, *RightSpeedButton, *UpSpeedButton, *DownSpeedButton;
    QToolButton *UpFontSizeSpeedButton, *DownFontSizeSpeedButton;
    QLineEdit* FontSizeEdit;
    QComboBox* FontsNameComboBox;
    QComboBox* AdjustmentComboBox;
    QCheckBox *PogrubienieCheckBox, *KursywaCheckBox, *PodkreslenieCheckBox, *PrzekreslenieCheckBox;
    QPushButton *PrzywrocUstawieniaButton, *SaveButton, *CloseButton;

    bool bFunCalibLoadCurrentCert();
    void vFunCalibFillFontList();
    // typeName: Windows-1250.
    void vFunCalibRefreshPreview(const std::string& typeName);
    // The chosen entry's name in Windows-1250 (what the preview marks).
    std::string strFunChosenEntry() const;

    // --- handlers ---
    void FormShow();
    void FormClose();
    void TypRudoraredaComboBoxChange();
    void VariableComboBoxChange();
    void LeftSpeedButtonClick();
    void RightSpeedButtonClick();
    void UpSpeedButtonClick();
    void DownSpeedButtonClick();
    void UpFontSizeSpeedButtonClick();
    void DownFontSizeSpeedButtnClick();
    // key: a Qt key code; the key stays with the edit as well.
    void X1EditKeyDown(int key);
    void SaveButtonClick();
    void PrzywrocUstawieniaButtonClick();
    void CloseButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    void reject() override;  // Escape closes as "Zamknij" does

private:
    // Adds step to each edit's whole number; false after the message (nothing changed).
    bool bFunStepEdits(std::initializer_list<QLineEdit*> edits, int step);
    // The whole number of an edit; false after the message.
    bool bFunReadWholeNumber(QLineEdit* edit, int* value);
    void vFunShowEntry(const struct structCalibData& entry);
};

extern TFKalibracja* FKalibracja;

// The two opening commands: shows the editor modally in calibration mode with
// the basic (variable texts only) or advanced (every object) list.
void vFunOpenCalibrationEditor(TFGlowna* main, bool showAllObjects);
