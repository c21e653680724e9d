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
    bool known = true;      // the print system has a queue of that name
    bool accepting = true;  // takes new jobs
    bool stopped = false;   // holds them until it is started again
    QString reason;         // the queue's own message, may be empty
};

class PrintJob;

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual QStringList printerNames() = 0;
    virtual QString defaultPrinterName() = 0;
    virtual DuplexCaps duplexCaps(const QString& printer) = 0;
    // Points the program's printer at `printer` for one job; the job's own
    // settings are applied after this.
    virtual void targetJob(QPrinter& printer, const QString& name) = 0;
    virtual QueueState queueState(const QString& printer) { return {}; }
    // The system's printer set-up dialog on the program's printer; false when
    // cancelled, else the printer and the duplex mode (a QPrinter::DuplexMode) chosen.
    virtual bool setupDialog(QPrinter& printer, QWidget* parent, QString* chosen, int* duplex) = 0;

protected:
    // The steps of a job, taken only through PrintJob.
    friend class PrintJob;
    // Called with the job fully set up, just before it starts; duplex is the
    // job's mode as asked (a printer without duplex reads back none). False,
    // with the reason, when the job cannot be made at all.
    virtual bool jobStarting(QPrinter& printer, int duplex, QString* reason) { return true; }
    // Hands the ended job to `queue`, the one it was made for; false, with the
    // print system's reason, when it did not accept it.
    virtual bool jobEnded(QPrinter& printer, const QString& queue, QString* reason) { return true; }
    // The job is over, handed over or not: nothing of it stays behind.
    virtual void jobClosed(QPrinter& printer) {}
};

// One job on the program's printer for the queue it was made for: it goes to
// that queue or nowhere, whatever the printer object made of the name. What
// the job left on disk goes with it, also when its drawing failed.
class PrintJob {
public:
    PrintJob(QPrinter& printer, const QString& queue);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    const QString& queue() const { return name; }
    // The job is set up (paper, orientation, duplex as asked): its drawing may
    // begin; false, with the reason, when it cannot be made.
    bool starting(int duplex, QString* reason);
    // Hands the drawn job to its queue; false, with the print system's reason,
    // when the queue did not accept it.
    bool handOver(QString* reason);

private:
    PrintSystem& system;
    QPrinter& printer;
    QString name;
};

// The installed print system: the system's printers unless a stand-in is set
// (nullptr restores the system's).
PrintSystem& printSystem();
void setPrintSystem(PrintSystem* system);

// The program-wide printer object: the program's own unless a stand-in is set
// (nullptr restores the program's).
QPrinter& programPrinter();
void setProgramPrinter(QPrinter* printer);

// The folder that holds the jobs on their way to the print system is the
// program's alone; it goes when the program ends, by whichever way it ends.
void removeSpoolFolder();
// The spool folders that earlier runs of the user left (a killed program's),
// in the runtime and the temporary folder; those another running copy holds
// (each holds its own locked), and any holding more than a spool file, stay.
void removeLeftSpoolFolders();
class SpoolFolderGuard {
public:
    SpoolFolderGuard() = default;
    SpoolFolderGuard(const SpoolFolderGuard&) = delete;
    SpoolFolderGuard& operator=(const SpoolFolderGuard&) = delete;
    ~SpoolFolderGuard() { removeSpoolFolder(); }
};

// The printer the program prints on ("" before one was chosen). It belongs to
// the whole program and stays chosen between showings of the print dialog.
QString currentPrinterName();
void setCurrentPrinterName(const QString& name);

}  // namespace render
