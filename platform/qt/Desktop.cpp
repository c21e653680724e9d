#include "platform/qt/Desktop.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "platform/core/Busy.h"

namespace platform {

namespace {

// How soon a report put off by a running store operation is tried again.
const int kBusyRetryMs = 200;

void whenIdle(const std::function<void()>& work) {
    if (storeBusy()) {
        QTimer::singleShot(kBusyRetryMs, [work] { whenIdle(work); });
        return;
    }
    work();
}

}  // namespace

void openLocalFile(const std::string& path, std::function<void()> failed) {
    // xdg-open may wait for the program it starts: it gets no parent, so
    // neither the end of a window nor of the program stops that program.
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments({QString::fromStdString(path)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto ended = [process, failed](bool opened) {
        process->deleteLater();
        if (!opened && failed) whenIdle(failed);
    };
    QObject::connect(process, &QProcess::errorOccurred, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) ended(false);
    });
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished),
                     [ended](int code, QProcess::ExitStatus status) { ended(status == QProcess::NormalExit && code == 0); });
    process->start();
}

}  // namespace platform
