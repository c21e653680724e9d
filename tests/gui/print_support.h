// Printing tests: printers that write one numbered PDF file per job (600 dpi)
// with the duplex capability the test gives them, and helpers that read the
// pages and the ink of a PDF through poppler's tools.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "render/PrintSystem.h"

namespace printtest {

class FilePrinters : public render::PrintSystem {
public:
    struct Printer {
        QString name;
        render::DuplexCaps caps;
    };
    struct Job {
        QString printer;
        QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
        QPageSize pageSize;
        QPageLayout::Orientation orientation = QPageLayout::Landscape;
        std::string file;
    };
    std::vector<Printer> printers;
    QString defaultName;
    std::string dir;
    std::vector<Job> jobs;
    bool failNextJob = false;  // the next job's output cannot be opened
    int refuseJob = 0;         // the job of this number (from 1) is not accepted
    std::map<QString, render::QueueState> states;
    std::function<bool(QString*, int*)> setup;  // the set-up dialog's answer
    std::function<void()> meanwhile;            // runs as a job is handed over (a queue is removed ...)

    explicit FilePrinters(std::string folder) : dir(std::move(folder)) { render::setPrintSystem(this); }
    ~FilePrinters() override { render::setPrintSystem(nullptr); }

    QStringList printerNames() override {
        QStringList out;
        for (auto& p : printers) out << p.name;
        return out;
    }
    QString defaultPrinterName() override { return defaultName; }
    render::DuplexCaps duplexCaps(const QString& name) override {
        for (auto& p : printers)
            if (p.name == name) return p.caps;
        return render::DuplexCaps::None;
    }
    void targetJob(QPrinter& printer, const QString& name) override {
        Job job;
        job.printer = name;
        job.file = failNextJob ? dir + "/missing-folder/job.pdf" : dir + "/job-" + std::to_string(jobs.size() + 1) + ".pdf";
        failNextJob = false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setResolution(600);
        printer.setOutputFileName(QString::fromStdString(job.file));
        jobs.push_back(job);
    }
    bool jobStarting(QPrinter& printer, int duplex, QString*) override {
        jobs.back().duplex = QPrinter::DuplexMode(duplex);
        jobs.back().pageSize = printer.pageLayout().pageSize();
        jobs.back().orientation = printer.pageLayout().orientation();
        return true;
    }
    bool jobEnded(QPrinter&, const QString& queue, QString* reason) override {
        if (meanwhile) meanwhile();
        if (!printerNames().contains(queue)) {
            *reason = "Nie ma takiej kolejki";
            return false;
        }
        if (int(jobs.size()) != refuseJob) return true;
        *reason = "Zadanie odrzucone";
        return false;
    }
    render::QueueState queueState(const QString& name) override {
        auto it = states.find(name);
        return it == states.end() ? render::QueueState() : it->second;
    }
    bool setupDialog(QPrinter&, QWidget*, QString* chosen, int* duplex) override {
        return setup && setup(chosen, duplex);
    }
};

// The program's printer whose drawing fails at one step, as on a disk that
// fills up: begin fails with its output file already made, the end after the
// pages were written; a new page is refused outright.
class FailingPrinter : public QPrinter {
public:
    enum Step { Begin, NewPage, End };
    explicit FailingPrinter(Step failing) : QPrinter(QPrinter::HighResolution), step(failing), engine(this) {}
    bool newPage() override { return step == NewPage ? false : QPrinter::newPage(); }
    QPaintEngine* paintEngine() const override { return step == NewPage ? QPrinter::paintEngine() : &engine; }

private:
    // The printer's own engine, with the failing step.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(FailingPrinter* p) : printer(p) {}
        bool begin(QPaintDevice* device) override {
            shareState();
            const bool ok = own()->begin(device);
            if (printer->step != Begin) return ok;
            if (ok) own()->end();
            return false;
        }
        bool end() override { return own()->end() && printer->step != End; }
        void updateState(const QPaintEngineState& s) override {
            shareState();
            own()->updateState(s);
        }
        void drawRects(const QRectF* rects, int count) override { own()->drawRects(rects, count); }
        void drawLines(const QLineF* lines, int count) override { own()->drawLines(lines, count); }
        void drawEllipse(const QRectF& r) override { own()->drawEllipse(r); }
        void drawPath(const QPainterPath& path) override { own()->drawPath(path); }
        void drawPoints(const QPointF* points, int count) override { own()->drawPoints(points, count); }
        void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
            own()->drawPolygon(points, count, mode);
        }
        void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override { own()->drawPixmap(r, pm, sr); }
        void drawTextItem(const QPointF& p, const QTextItem& item) override { own()->drawTextItem(p, item); }
        void drawImage(const QRectF& r, const QImage& img, const QRectF& sr, Qt::ImageConversionFlags f) override {
            own()->drawImage(r, img, sr, f);
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        QPaintEngine* own() const { return printer->QPrinter::paintEngine(); }
        // The own engine reads the painter through the state the painter gave this one.
        void shareState() {
            static QPaintEngineState* QPaintEngine::*const painterState = &Engine::state;
            own()->*painterState = state;
        }
        FailingPrinter* printer;
    };
    Step step;
    mutable Engine engine;
};

// An environment variable set (or, for nullptr, unset) for the object's life.
class ScopedEnv {
public:
    ScopedEnv(const char* variable, const char* value) : name(variable) {
        if (const char* old = std::getenv(name)) was = old;
        set(value);
    }
    ~ScopedEnv() { set(was ? was->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void set(const char* value) { value ? ::setenv(name, value, 1) : ::unsetenv(name); }

private:
    const char* name;
    std::optional<std::string> was;
};

// The entries of a kind under a folder (its files, folders, or all), one a line.
inline std::string entriesUnder(const QString& folder, QDir::Filters kind = QDir::AllEntries) {
    QStringList out;
    for (QDirIterator it(folder, kind | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        out << it.next();
    return out.join('\n').toStdString();
}

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Number of pages of a PDF file (0 when it is no PDF).
inline int pdfPages(const std::string& file) {
    QString info = run("pdfinfo", {QString::fromStdString(file)});
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return 0;
}

// One page of a PDF as a grey picture at dpi.
inline QImage pdfPage(const std::string& file, int page, int dpi, const std::string& prefix) {
    run("pdftoppm", {"-r", QString::number(dpi), "-gray", "-f", QString::number(page), "-l", QString::number(page),
                     "-singlefile", QString::fromStdString(file), QString::fromStdString(prefix)});
    QImageReader::setAllocationLimit(0);  // an A4 page at 600 dpi is larger than the default
    QImage img(QString::fromStdString(prefix + ".pgm"));
    return img.convertToFormat(QImage::Format_Grayscale8);
}

// The words of a PDF page as poppler reads them, with their text boxes in millimetres
// from the paper's top-left corner (a box runs from the first glyph's origin to the
// last glyph's advance).
struct PdfWord {
    QString text;
    QRectF mm;
};
inline std::vector<PdfWord> pdfWords(const std::string& file, int page) {
    const QString html = run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page),
                                           QString::fromStdString(file), "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> out;
    const double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        auto m = it.next();
        out.push_back({m.captured(5), QRectF(QPointF(m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm),
                                             QPointF(m.captured(3).toDouble() * mm, m.captured(4).toDouble() * mm))});
    }
    return out;
}

// Bounding box of the ink (pixels darker than mid grey) inside `within`, or of the whole image.
inline QRect inkBox(const QImage& img, QRect within = QRect()) {
    if (within.isNull()) within = img.rect();
    within &= img.rect();
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const uchar* line = img.constScanLine(y);
        for (int x = within.left(); x <= within.right(); ++x)
            if (line[x] < 128) {
                x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
            }
    }
    return x2 < 0 ? QRect() : QRect(QPoint(x1, y1), QPoint(x2, y2));
}

// A page picture recorded in page units (885 x 1314).
inline QPicture page(const std::function<void(QPainter&)>& draw) {
    QPicture pic;
    QPainter p(&pic);
    draw(p);
    p.end();
    return pic;
}

}  // namespace printtest
