// Small POSIX helpers shared by the store routines.
#pragma once

#include <functional>
#include <string>

namespace filesys {
// A regular file (links followed) exists at path.
bool fileExists(const std::string& path);
// Opens path for reading only when it is a regular file (links followed),
// never waiting on it: a FIFO, device or socket is not opened for good. The
// descriptor (close-on-exec, blocking again) or -1 with errno set: EINVAL for
// something that is no regular file, EISDIR for a folder.
int openRegularFile(const std::string& path);
// The same test alone: true when path can be opened as a regular file.
bool isRegularFile(const std::string& path);
// A folder (links followed) exists at path.
bool dirExists(const std::string& path);
// Why a folder could not be made or used, in words (UTF-8): a link or a file
// in its place (ELOOP, EEXIST, as the folder checks give them), else the
// system's own words for the code.
std::string folderFaultWords(int code);
// Why the file at path could not be removed, in words (UTF-8): a folder the
// program may not write in, a file marked unchangeable or append-only, a
// foreign file in a folder that lets only owners remove, else the system's
// own words for the code.
std::string removalFaultWords(int code, const std::string& path);
// Folder part of a path ("" when it has none).
std::string dirName(const std::string& path);
// Writes data to path through a temporary file in the same folder, flushed and
// renamed into place. False with errno set on failure; the old file stays.
bool writeFileAtomic(const std::string& path, const std::string& data);
// Copies source to target through a temporary file in the target's folder,
// flushed and renamed into place (or linked, when an existing target must be
// kept). False with errno set; the target is then as it was. A check, when
// given, runs on the finished temporary copy before it is put in place; when
// it says no, nothing is replaced and errno is ECANCELED. Without flush the
// copy is put in place unflushed: only for scratch copies that are made anew
// before each use, which a crash may leave torn.
bool copyFileAtomic(const std::string& source, const std::string& target, bool failIfExists,
                    const std::function<bool(const std::string& tmp)>& check = {}, bool flush = true);
// True when a and b are regular files (links followed) of the same size and
// the same bytes; false also when either cannot be read.
bool sameContents(const std::string& a, const std::string& b);
// Copies everything from in's offset to its end onto out at out's offset: a
// kernel-side copy, plain reads and writes where the kernel offers none.
// False with errno set.
bool copyContents(int in, int out);
// Flushes a folder's entries (after a rename into it).
void syncDir(const std::string& dir);
// SQLite's side files of a database file ("-journal", "-wal", "-shm").
extern const char* const kSqliteSideFiles[3];
// Removes the side files of a database file; false (errno set) when one stays.
bool removeSideFiles(const std::string& dbPath);
// Removes a database file and then its side files; false (errno set) when one stays.
bool removeWithSideFiles(const std::string& dbPath);
// A name that holds one of the user's own regular files (links not followed).
bool isOwnRegularFile(const std::string& path);
// Removes a database file and its side files left by the program itself:
// only the user's own regular files of exactly those names go. Anything else
// there (a link, a folder, another owner's file) stays, and so do the side
// files of a database file that is not the user's.
void removeOwnWithSideFiles(const std::string& dbPath);
// Moves a file to a name that does not exist yet; never replaces one (EEXIST).
// A file with an SQLite side file beside it is refused (EBUSY): its journal is
// rolled back first, so it moves alone. Onto another file system the file is
// copied, the copy flushed with its folder, and the original removed only
// then; when it cannot be removed the copy goes again and the move fails.
bool moveWithoutReplacing(const std::string& from, const std::string& to);
// Removes the temporary copies an interrupted atomic write to target left in
// its folder (".name.~wel~XXXXXX" and their SQLite side files): the
// user's own regular files of exactly that naming only.
void removeStaleTemporaries(const std::string& target);
}  // namespace filesys
