// The log viewer: the error rows of the log store, oldest first, and the
// command that mails the log file to the support address.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QWidget;

class TFLogi : public QDialog {
    Q_OBJECT
public:
    explicit TFLogi(QWidget* parent = nullptr);

    QWidget* Panel1;
    QPushButton* BitBtn1;
    QTreeWidget* LogsListView;
    QPushButton* BitBtn2;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFLogi* FLogi;
