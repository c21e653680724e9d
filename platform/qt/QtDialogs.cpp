#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace platform {

namespace {
QPointer<QWidget> dialogParent;

QWidget* parentWidget() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    return dialogParent.data();
}

QString q(const std::wstring& s) { return QString::fromStdWString(s); }
}  // namespace

void setDialogParent(QWidget* w) { dialogParent = w; }

Answer QtDialogs::message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) {
    QMessageBox box(parentWidget());
    box.setWindowTitle(q(caption));
    box.setText(q(text));
    switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
    }
    switch (buttons) {
        case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Ok: return Answer::Ok;
        default: return Answer::Cancel;
    }
}

bool QtDialogs::inputQuery(const std::wstring& caption, const std::wstring& prompt, std::wstring& value) {
    bool ok = false;
    QString answer = QInputDialog::getText(parentWidget(), q(caption), q(prompt), QLineEdit::Normal, q(value), &ok);
    if (ok) value = answer.toStdWString();
    return ok;
}

QString QtDialogs::qtFilter(const std::wstring& filter) {
    QStringList parts = q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        out << (label.contains('(') ? label.left(label.indexOf('(')).trimmed() : label) + " (" + patterns + ")";
    }
    return out.join(";;");
}

static std::string runFileDialog(const FileDialogRequest& r, bool save) {
    QFileDialog dlg(parentWidget(), q(r.title));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The program asks its own replace question where it wants one.
    if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setNameFilter(QtDialogs::qtFilter(r.filter));
    if (!r.defaultExt.empty()) dlg.setDefaultSuffix(q(r.defaultExt));
    if (!r.fileName.empty()) dlg.selectFile(q(r.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first().toStdString();
}

std::string QtDialogs::openFile(const FileDialogRequest& request) { return runFileDialog(request, false); }
std::string QtDialogs::saveFile(const FileDialogRequest& request) { return runFileDialog(request, true); }

}  // namespace platform
