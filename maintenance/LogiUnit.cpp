/*
 * Builds the log viewer: a three-column list above a panel with two buttons, filled from the main
 * window's function object. Each show that the program asks for (not one the window manager makes)
 * empties the list, reloads the log rows, enables the mail button only when a usable support
 * address is set, and fits the first two columns to their text. The mail button attaches logs.sqdb
 * from the data folder through bFunSendMail. Every path that reads data needs FGlowna; without it
 * the list stays empty.
 */
#include "maintenance/LogiUnit.h"

#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"

TFLogi* FLogi = nullptr;

namespace {
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The support mailbox; "" when unset or not an address the client can take.
std::string supportAddress(classFunction& f) {
    std::string mail;
    // The setting must both be readable and pass bFunIsMailAddress (plain user@host, no "?", "&"
    // or leading "-"); failing either gives "", which both the show and the send path treat as no
    // address.
    if (!f.bFunSqlGetSettingsValue("support_mail", &mail) || !classFunction::bFunIsMailAddress(mail)) return "";
    return mail;
}
}  // namespace

// A title bar but no system buttons, so BitBtn1 is the way out of the window.
TFLogi::TFLogi(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("FLogi");
    setWindowTitle(Q("Logi programu"));
    setFixedSize(799, 450);
    QVBoxLayout* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    LogsListView = new QTreeWidget(this);
    LogsListView->setObjectName("LogsListView");
    LogsListView->setColumnCount(3);
    LogsListView->setHeaderLabels({Q("Data / czas"), Q("Funkcja"), Q("Informacja")});
    LogsListView->setColumnWidth(0, 100);
    LogsListView->setColumnWidth(1, 120);
    // 100 + 120 + 550 = 770 of the fixed 799; FormShow keeps this sum when it widens the first two
    // columns.
    LogsListView->setColumnWidth(2, 550);
    LogsListView->setRootIsDecorated(false);
    LogsListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LogsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LogsListView->setSortingEnabled(false);
    column->addWidget(LogsListView, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(41);
    BitBtn1 = new QPushButton(Q("OK"), Panel1);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setGeometry(696, 2, 91, 37);
    BitBtn2 = new QPushButton(Q("Wyślij plik z logami"), Panel1);
    BitBtn2->setObjectName("BitBtn2");
    BitBtn2->setGeometry(16, 2, 153, 37);
    // Not auto-default, so Enter pressed while it has focus does not start a mail.
    BitBtn2->setAutoDefault(false);
    column->addWidget(Panel1);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TFLogi::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown again by the window manager (after a minimise): the rows and the
    // user's selection stay.
    if (!event->spontaneous()) FormShow();
}

void TFLogi::FormShow() {
    // Cleared before any early return, so a missing main window or an unreadable log shows an
    // empty list, not the rows of the last show.
    LogsListView->clear();
    if (!FGlowna) return;
    classFunction& f = FGlowna->objFunction;
    // Without a support address there is nowhere to send the log.
    BitBtn2->setEnabled(!supportAddress(f).empty());
    RecordList<structLogRecord> records;
    // No log yet, or one that cannot be read: an empty list, and no box.
    if (!f.bFunSqlGetLogsData(&records)) return;
    for (const auto& r : records) {
        QStringList columns{QString::fromStdWString(f.wstrFunAnsiToWide(r->datetime)),
                            QString::fromStdWString(f.wstrFunAnsiToWide(r->fun)),
                            QString::fromStdWString(f.wstrFunAnsiToWide(r->info))};
        new QTreeWidgetItem(LogsListView, columns);
    }
    // The time and the routine's name are read whole; the information takes the rest.
    const int minimum[] = {100, 120};
    int grown = 0;
    for (int c = 0; c < 2; ++c) {
        LogsListView->resizeColumnToContents(c);
        // Each column takes its content width, held between its minimum and 220. Example: time
        // text 180 wide stays 180 (grown 80), a routine name 90 wide is raised to 120 (grown 0),
        // so the information column gets 550 - 80 = 470.
        LogsListView->setColumnWidth(c, qBound(minimum[c], LogsListView->columnWidth(c), 220));
        grown += LogsListView->columnWidth(c) - minimum[c];
    }
    LogsListView->setColumnWidth(2, 550 - grown);
}

void TFLogi::BitBtn1Click() { close(); }

void TFLogi::BitBtn2Click() {
    if (!FGlowna) return;
    classFunction& f = FGlowna->objFunction;
    std::string address = supportAddress(f);
    std::string dir = f.strFunGetMainDirPath();
    // With no data folder the path is empty; bFunSendMail refuses an empty attachment, so the
    // error box follows the notice.
    std::string path = dir.empty() ? std::string() : dir + "/logs.sqdb";
    platform::showInfo(textcodec::utf8ToWide("Do wiadomości zostanie dołączony plik z logami programu:\n") +
                           textcodec::utf8ToWide(path),
                       textcodec::utf8ToWide("Logi programu"));
    // Disabled while the call runs, so a second click cannot start a second mail.
    BitBtn2->setEnabled(false);
    // The attachment name is not used by bFunSendMail; the mail client names the attachment after
    // the file.
    bool sent = f.bFunSendMail("Logi", address, "Logi programu Korvani-Brevinor", path, "logs.sqdb");
    BitBtn2->setEnabled(true);
    if (!sent)
        platform::showError(textcodec::utf8ToWide("Błąd podczas próby wysłania maila"),
                            textcodec::utf8ToWide("Błąd"));
}
