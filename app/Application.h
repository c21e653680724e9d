// The program's entry steps, callable from main and from the tests.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>

#include <string>

class TFGlowna;

namespace app {

// An exception that leaves an event handler is shown, and the program goes on.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

void showException(const QString& text);

// One running copy of the program per user: a lock on a file in the data folder.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();
    // False when another running copy holds the lock or the lock cannot be
    // taken at all (then error() gives the errno; 0 for a running copy).
    bool acquire(const std::string& dataDir);
    int error() const { return code; }

private:
    int fd = -1;
    int code = 0;
};

// Qt's Polish translations (standard buttons "Tak", "Nie", "Anuluj").
bool installQtTranslations();
// Every form once, in start-up order, with the services the forms use.
void createForms();
// The document named on the command line: the text after the program's name, whole.
QString commandLineText(const QStringList& arguments);
bool openCommandLine(TFGlowna* main, const QString& text);
int runProgram(int argc, char** argv);

}  // namespace app
