#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSpacerItem>
#include <QStandardPaths>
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

// Room a window manager takes in a title bar beside the caption: the window's
// icon, its buttons and the margins.
const int kTitleBarExtra = 140;

// A box at least as wide as its whole caption in the title bar (bold, as
// window managers draw it), so the caption is never cut short. An empty
// caption shows the program's name.
void fitCaption(QMessageBox& box) {
    QString title = box.windowTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : box.windowTitle();
    QFont font = box.font();
    font.setBold(true);
    int width = QFontMetrics(font).horizontalAdvance(title) + kTitleBarExtra;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// A question with no "Anuluj" is answered by its own buttons only: Escape
// and the window's close would otherwise count as "Nie", and "Nie" to the
// save question throws the changes away.
class QuestionBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

    void answerOnlyByButtons() {
        buttonsOnly = true;
        // Its title bar offers no close either (window managers heed the
        // hint only with the customized flags).
        setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (buttonsOnly && e->matches(QKeySequence::Cancel)) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    // A button's answer closes the box without this event.
    void closeEvent(QCloseEvent* e) override {
        if (buttonsOnly) {
            e->ignore();
            return;
        }
        QMessageBox::closeEvent(e);
    }

private:
    bool buttonsOnly = false;
};
}  // namespace

void setDialogParent(QWidget* w) { dialogParent = w; }

Answer QtDialogs::message(const std::wstring& text, const std::wstring& caption, Icon icon, Buttons buttons) {
    QuestionBox box(parentWidget());
    box.setWindowTitle(q(caption));
    // Texts carry names from outside (queues, files, a server's answer): never
    // read as markup, so a tag-like name stays itself and its lines stay apart.
    box.setTextFormat(Qt::PlainText);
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
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.answerOnlyByButtons();
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    fitCaption(box);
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
    if (!r.folder.empty()) dlg.setDirectory(QString::fromStdString(r.folder));
    if (!r.fileName.empty()) dlg.selectFile(q(r.fileName));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first().toStdString();
}

std::string documentsFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    QDir().mkpath(dir);
    return dir.toStdString();
}

std::string QtDialogs::openFile(const FileDialogRequest& request) { return runFileDialog(request, false); }
std::string QtDialogs::saveFile(const FileDialogRequest& request) { return runFileDialog(request, true); }

}  // namespace platform
