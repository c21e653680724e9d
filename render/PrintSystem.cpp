#include "render/PrintSystem.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace render {

namespace {

class SystemPrinters : public PrintSystem {
public:
    QStringList printerNames() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinterName() override { return QPrinterInfo::defaultPrinterName(); }
    DuplexCaps duplexCaps(const QString& printer) override {
        const QList<QPrinter::DuplexMode> modes = QPrinterInfo::printerInfo(printer).supportedDuplexModes();
        if (modes.isEmpty()) return DuplexCaps::Unknown;
        for (QPrinter::DuplexMode m : modes)
            if (m != QPrinter::DuplexNone) return DuplexCaps::Supported;
        return DuplexCaps::None;
    }
    void targetJob(QPrinter& printer, const QString& name) override {
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(name);
    }
    bool setupDialog(QPrinter& printer, QWidget* parent, QString* chosen, int* duplex) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        if (dialog.exec() != QDialog::Accepted) return false;
        *chosen = printer.printerName();
        *duplex = printer.duplex();
        return true;
    }
};

SystemPrinters systemPrinters;
PrintSystem* installed = nullptr;
QString current;
bool currentChosen = false;

}  // namespace

PrintSystem& printSystem() { return installed ? *installed : systemPrinters; }

void setPrintSystem(PrintSystem* system) {
    installed = system;
    current.clear();
    currentChosen = false;
}

QPrinter& programPrinter() {
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

QString currentPrinterName() {
    if (!currentChosen) {
        current = printSystem().defaultPrinterName();
        currentChosen = true;
    }
    return current;
}

void setCurrentPrinterName(const QString& name) {
    current = name;
    currentChosen = true;
}

}  // namespace render
