/*
 * Lists the backup folder's regular files whose names do not start with a dot and hands the one
 * the user picks to the main window. Each show that does not come from the window manager rebuilds
 * the list through FormShow, sorted by name. Each item keeps its file name's raw bytes under
 * kNameRole beside the decoded text it shows. Choosing a file, by button or double click, writes
 * the folder path plus those bytes into FGlowna's strBackupFilePath, sets bBackupChosen and closes
 * the dialog.
 */
#include "maintenance/BackupFilesUnit.h"

#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"

TFBackupFiles* FBackupFiles = nullptr;

namespace {
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
// The item's file name as the file system's bytes.
const int kNameRole = Qt::UserRole;
}  // namespace

// CustomizeWindowHint with only WindowTitleHint gives a title bar with no window buttons of its
// own.
TFBackupFiles::TFBackupFiles(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FBackupFiles");
    setWindowTitle(Q("Kopie bezpieczeństwa"));
    setFixedSize(376, 407);
    QVBoxLayout* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    lvFiles = new QTreeWidget(this);
    lvFiles->setObjectName("lvFiles");
    lvFiles->setColumnCount(1);
    lvFiles->setHeaderLabels({Q("Nazwa")});
    lvFiles->setColumnWidth(0, 340);
    lvFiles->setRootIsDecorated(false);
    lvFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFiles->setSortingEnabled(false);
    column->addWidget(lvFiles, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(53);
    btnRecoverFromBackupFile = new QPushButton(Q("Wczytaj z wybranego pliku"), Panel1);
    btnRecoverFromBackupFile->setObjectName("btnRecoverFromBackupFile");
    btnRecoverFromBackupFile->setGeometry(8, 8, 177, 33);
    // Neither button becomes the default when it gets focus, so Enter does not press it on its
    // own.
    btnRecoverFromBackupFile->setAutoDefault(false);
    BitBtn2 = new QPushButton(Q("Anuluj"), Panel1);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(192, 8, 177, 33);
    BitBtn2->setAutoDefault(false);
    column->addWidget(Panel1);

    connect(btnRecoverFromBackupFile, &QPushButton::clicked, this, [this] { btnRecoverFromBackupFileClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // A double click acts like the restore button; the clicked row is current and selected by
    // then.
    connect(lvFiles, &QTreeWidget::itemDoubleClicked, this, [this] { btnRecoverFromBackupFileClick(); });
}

void TFBackupFiles::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown again by the window manager (after a minimise): the list and the
    // user's selection stay.
    if (!event->spontaneous()) FormShow();
}

void TFBackupFiles::FormShow() {
    // Cleared first, so a missing main window or backup folder leaves the list empty rather than
    // stale.
    lvFiles->clear();
    if (!FGlowna) return;
    std::string dir = FGlowna->objFunction.strFunGetBackupDirPath();
    std::vector<std::string> names;
    if (DIR* d = dir.empty() ? nullptr : ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            // Dot entries: the folder itself, its parent, and the backup run's
            // temporary files.
            if (name.empty() || name[0] == '.') continue;
            // Regular files only: a link would restore its target, a pipe or
            // a device would never end.
            struct stat st;
            if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
            names.push_back(name);
        }
        ::closedir(d);
    }
    // The folder's own order is arbitrary here; by name, the oldest copy comes first.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        QByteArray bytes = QByteArray::fromStdString(name);
        // The shown text is decoded for display only; the stored bytes rebuild the exact path even
        // for a name the locale cannot decode.
        auto* item = new QTreeWidgetItem(lvFiles, {QFile::decodeName(bytes)});
        item->setData(0, kNameRole, bytes);
    }
}

void TFBackupFiles::btnRecoverFromBackupFileClick() {
    QTreeWidgetItem* item = lvFiles->currentItem();
    // A current item can stay behind with nothing selected, so both are checked.
    if (!item || !item->isSelected()) {
        platform::showWarning(textcodec::utf8ToWide("Proszę wybrać plik"), textcodec::utf8ToWide("Brak wyboru"));
        return;
    }
    // Without the main window nothing is recorded, but the dialog still closes.
    if (FGlowna) {
        FGlowna->strBackupFilePath =
            FGlowna->objFunction.strFunGetBackupDirPath() + item->data(0, kNameRole).toByteArray().toStdString();
        FGlowna->bBackupChosen = true;
    }
    close();
}

void TFBackupFiles::BitBtn2Click() { close(); }
