// The printers the program can print on, and the program's one printer object.
// Every job is set up on that printer from scratch (paper, orientation, duplex);
// nothing is written into a printer's stored defaults. A job counts as printed
// only when the print system has accepted it.
#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace render {

enum class DuplexCaps { None, Supported, Unknown };

// What the print system says of a queue just before a job goes to it.
struct QueueState {
    bool accepting = true;  // takes new jobs
    bool stopped = false;   // holds them until it is started again
    QString reason;         // the queue's own message, may be empty
};

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;
    virtual DuplexCaps duplexCaps(const QString& printer) = 0;
    // Points the program's printer at `printer` for one job; the job's own
    // settings are applied after this.
    virtual void targetJob(QPrinter& printer, const QString& name) = 0;
    // Called with the job fully set up, just before it starts; duplex is the
    // job's mode as asked (a printer without duplex reads back none).
    virtual void jobStarting(QPrinter& printer, int duplex) {}
    // Hands the ended job to the print system; false, with the print system's
    // reason, when it did not accept it.
    virtual bool jobEnded(QPrinter& printer, QString* reason) { return true; }
    virtual QueueState queueState(const QString& printer) { return {}; }
    // The system's printer set-up dialog on the program's printer; false when
    // cancelled, else the printer and the duplex mode (a QPrinter::DuplexMode) chosen.
    virtual bool setupDialog(QPrinter& printer, QWidget* parent, QString* chosen, int* duplex) = 0;
};

// The installed print system: the system's printers unless a stand-in is set
// (nullptr restores the system's).
PrintSystem& printSystem();
void setPrintSystem(PrintSystem* system);

// The program-wide printer object.
QPrinter& programPrinter();

// The printer the program prints on ("" before one was chosen). It belongs to
// the whole program and stays chosen between showings of the print dialog.
QString currentPrinterName();
void setCurrentPrinterName(const QString& name);

}  // namespace render
