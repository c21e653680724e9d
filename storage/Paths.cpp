#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

const char* const kDataFolderName = "Korvani-Welminenia";
const char* const kLogTag = "strFunGetMainDirPath()";

// The common data folder: $XDG_DATA_HOME, else ~/.local/share. errno on failure.
std::string commonDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    std::string h;
    if (home && home[0] == '/') {
        h = home;
    } else {
        struct passwd pw, *res = nullptr;
        std::vector<char> buf(16384);
        if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) != 0 || !res || !pw.pw_dir) {
            if (!errno) errno = ENOENT;
            return "";
        }
        h = pw.pw_dir;
    }
    while (h.size() > 1 && h.back() == '/') h.pop_back();
    return h + "/.local/share";
}

// The running user's name (file-system bytes, UTF-8); "" when it cannot be had.
std::string userName() {
    struct passwd pw, *res = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &res) != 0 || !res || !pw.pw_name) return "";
    return pw.pw_name;
}

// mkdir -p for the levels above the program's own folders, 0700 each.
bool makeParents(const std::string& path) {
    if (filesys::dirExists(path)) return true;
    std::string parent = filesys::dirName(path);
    if (!parent.empty() && parent != path && !makeParents(parent)) return false;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return filesys::dirExists(path);
}

// A folder of ours that others may enter or write is made 0700, as every data
// folder is: someone who can write it could swap what the program reads or
// starts. The mode is set on the folder that was opened, never through a link
// put there meanwhile. 0, or the error code when it stays as it was.
int repairedMode(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int code = 0;
    if (::fstat(fd, &st) != 0) code = errno;
    else if (!S_ISDIR(st.st_mode)) code = EEXIST;
    else if (st.st_uid != geteuid()) code = EACCES;
    else if (::fchmod(fd, 0700) != 0) code = errno;
    ::close(fd);
    return code;
}

}  // namespace

std::string classFunction::strFunFoldUserName(std::string name) {
    static const struct {
        unsigned char from;
        char to;
    } kFold[] = {{0xA5, 'A'}, {0xB9, 'a'}, {0xC6, 'C'}, {0xE6, 'c'}, {0xCA, 'E'}, {0xEA, 'e'},
                 {0xA3, 'L'}, {0xB3, 'l'}, {0xD1, 'N'}, {0xF1, 'n'}, {0xD3, 'O'}, {0xF3, 'o'},
                 {0x8C, 'S'}, {0x9C, 's'}, {0x8F, 'Z'}, {0x9F, 'z'}, {0xAF, 'z'}, {0xBF, 'z'}};
    for (const auto& f : kFold) vFunStrReplaceAll(name, std::string(1, char(f.from)), std::string(1, f.to));
    return name;
}

bool classFunction::bFunCreateDir(const std::string& path, bool report) {
    int code = 0;
    bool foreign = false;
    struct stat st;
    if (path.empty()) {
        code = ENOENT;
    } else if (::lstat(path.c_str(), &st) == 0) {
        // An existing level must be our own real folder: a link or a folder of
        // another user could send the learners' data elsewhere.
        if (S_ISLNK(st.st_mode)) code = ELOOP;
        else if (!S_ISDIR(st.st_mode)) code = EEXIST;
        else if ((foreign = st.st_uid != geteuid())) code = EACCES;
        else if ((st.st_mode & 077) == 0) return true;
        else code = repairedMode(path);  // 0 when it is 0700 now
        if (code == 0) return true;
    } else if (::mkdir(path.c_str(), 0700) == 0) {
        return true;
    } else {
        code = errno;
    }
    if (report) {
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas tworzenia katalogu:\n") << textcodec::pathText(path)
            << textcodec::ansi("\nKod błędu: ") << code << textcodec::ansi("\nOpis błędu: ")
            << textcodec::ansi(foreign ? "katalog należy do innego użytkownika"
                                       : filesys::folderFaultWords(code).c_str());
        vFunSetError(msg.str(), kLogTag);
    }
    errno = code;
    return false;
}

bool classFunction::bFunCreateDirWithAccess(std::string path) { return bFunCreateDir(path, true); }

std::string classFunction::strFunMainDir(bool report) {
    errno = 0;
    std::string common = commonDataFolder();
    if (common.empty() || !makeParents(common)) {
        int code = errno ? errno : ENOENT;
        if (report) {
            std::ostringstream msg;
            msg << textcodec::ansi("Błąd uzyskania ścieżki głównego katalagu.\n")
                << textcodec::ansi("Kod błędu: ") << code;
            vFunSetError(msg.str(), kLogTag);
        }
        return "";
    }
    std::string first = common + "/" + kDataFolderName;
    if (!bFunCreateDir(first, report)) return "";
    std::string user = textcodec::cp1250ToUtf8(strFunFoldUserName(textcodec::utf8ToCp1250(userName())));
    if (user.empty() || user == "." || user == ".." || user.find('/') != std::string::npos) user = "uzytkownik";
    std::string second = first + "/" + user;
    if (!bFunCreateDir(second, report)) return "";
    return second;
}

std::string classFunction::strFunGetMainDirPath() { return strFunMainDir(true); }

std::string classFunction::strFunGetProgramDirPath() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    std::string exe(buf.data(), size_t(n));
    std::string dir = filesys::dirName(exe);
    return dir.empty() ? "." : dir;
}

namespace {
std::string joined(const std::string& root, const char* relative) {
    // No data folder, no path: nothing may land at the file-system root.
    return root.empty() ? std::string() : root + "/" + relative;
}
}  // namespace

std::string classFunction::strFunGetTmpFilePath() { return joined(strFunGetMainDirPath(), "data_tmp.sqtmp"); }

std::string classFunction::strFunGetSettingsFilePath(bool inProgramDir) {
    return joined(inProgramDir ? strFunGetProgramDirPath() : strFunGetMainDirPath(), "ustawienia/ustawienia.sqset");
}

std::string classFunction::strFunGetCalibFilePath(bool inProgramDir) {
    return joined(inProgramDir ? strFunGetProgramDirPath() : strFunGetMainDirPath(),
                  "ustawienia/wel_kalibracja.sqset");
}
