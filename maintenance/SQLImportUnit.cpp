/*
 * Builds the import progress window, a fixed-size window that stays on top, with a caption, a
 * plain-text operation label and a bar from 0 to 100; ImportProgress hands that label and bar to
 * platform::WindowProgress and turns each operation text into wide characters before showing it.
 */
#include "maintenance/SQLImportUnit.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "storage/TextCodec.h"

TFSQLImport* FSQLImport = nullptr;

TFSQLImport::TFSQLImport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FSQLImport");
    setWindowTitle(QString::fromUtf8("Import danych"));
    setFixedSize(504, 60);
    Label1 = new QLabel(QString::fromUtf8("Operacja:"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 8, 46, 13);
    Label1->adjustSize();
    InfoLabel = new QLabel(this);
    InfoLabel->setObjectName("InfoLabel");
    InfoLabel->setTextFormat(Qt::PlainText);  // the operation names a table from the imported file
    // The operation's text follows the caption, whatever the caption's width in this font.
    const int infoLeft = std::max(56, Label1->x() + Label1->width() + 4);
    InfoLabel->setGeometry(infoLeft, 8, 496 - infoLeft, std::max(13, Label1->height()));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    ProgressBar->setGeometry(8, 32, 489, 17);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
}

ImportProgress::ImportProgress(TFSQLImport* w) : platform::WindowProgress(w, w->ProgressBar, w->InfoLabel) {}

void ImportProgress::setLabel(const std::string& text) {
    // The import routines pass their texts as cp1250 bytes.
    setLabelText(QString::fromStdWString(textcodec::cp1250ToWide(text)));
}
