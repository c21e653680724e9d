#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Dialogs.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

void classFunction::vFunSetFilePermissions(const std::string& path) {
    // Owner read and write only: the files hold learners' names and PESEL numbers.
    if (::chmod(path.c_str(), 0600) != 0) {
        int code = errno;
        std::wostringstream msg;
        msg << L"B\u0142\u0105d ustawienia uprawnie\u0144 dla pliku\n" << textcodec::utf8ToWide(path)
            << L"\nError code: " << code;
        platform::showError(msg.str());
    }
}

bool classFunction::bFunDeleteTmpFile() {
    std::string path = strFunGetTmpFilePath();
    int code = ENOENT;
    if (!path.empty()) {
        // Its journal goes with it: left behind, SQLite would play it back
        // into the next working file.
        if (filesys::fileExists(path) && ::unlink(path.c_str()) != 0) code = errno;
        else if (filesys::removeSideFiles(path)) return true;
        else code = errno;
    }
    std::ostringstream msg;
    msg << textcodec::ansi("Błąd podczas próby kasowania pliku\n") << textcodec::pathText(path)
        << textcodec::ansi("\nKod błędu: ") << code << textcodec::ansi("\nOpis błędu: ")
        << textcodec::ansi(filesys::removalFaultWords(code, path).c_str());
    vFunSetError(msg.str(), "bFunDeleteTmpFile()");
    return false;
}

bool classFunction::bFunSetFileAttrNormal(std::string path) {
    struct stat st;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    if (::stat(path.c_str(), &st) != 0) return false;
    // The owner may write it again; nothing else of its rights is widened.
    return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

bool classFunction::bFunCopyFile(std::string source, std::string target, bool failIfExists, bool flush) {
    if (!filesys::copyFileAtomic(source, target, failIfExists, {}, flush)) {
        int code = errno;
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas kopiowania pliku.\n\nZ: ") << textcodec::pathText(source)
            << textcodec::ansi("\ndo: ") << textcodec::pathText(target) << textcodec::ansi("\n\n Kod błędu: ")
            << code;
        vFunSetError(msg.str(), "bFunCopyFile()");
        return false;
    }
    vFunSetFilePermissions(target);
    return true;
}
