// A message with one attachment handed to the desktop's mail client through
// xdg-email, started with an argument list (never through a shell) and left
// to run on its own.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "storage/classFunction.h"

bool classFunction::bFunIsMailAddress(const std::string& address) {
    // user@host of plain characters only: the address goes into a mailto
    // address, where "?", "&" or "," would add headers, recipients or files,
    // and a leading "-" would be read as an option.
    size_t at = address.find('@');
    if (address.empty() || address.size() > 254 || at == std::string::npos || at == 0 ||
        at + 1 >= address.size() || address.find('@', at + 1) != std::string::npos || address[0] == '-')
        return false;
    for (size_t i = 0; i < address.size(); ++i) {
        char c = address[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '@' || (i < at && (c == '_' || c == '+'));
        if (!plain) return false;
    }
    return true;
}

bool classFunction::bFunSendMail(std::string subject, std::string address, std::string body, std::string attachPath,
                                 std::string attachName) {
    // The client names the attachment after its file.
    (void)attachName;
    if (!bFunIsMailAddress(address) || attachPath.empty()) return false;
    QStringList args;
    args << "--subject" << QString::fromStdWString(wstrFunAnsiToWide(subject)) << "--body"
         << QString::fromStdWString(wstrFunAnsiToWide(body)) << "--attach"
         << QFile::decodeName(QByteArray::fromStdString(attachPath)) << QString::fromStdString(address);
    // Started on its own and never waited for: a client may keep the command
    // until its window is dealt with, and the viewer must neither hang on it
    // nor end it (a message the user may still send) when it closes or the
    // program quits. Only a client that cannot be started is a failure.
    return QProcess::startDetached("xdg-email", args);
}
