// The main window: the program's shared state (the function library object,
// the record lists, the flags, the current document path in the status line),
// its menus, tool bar and option boxes, the learner tree, and the document's
// life cycle on the working file.
#pragma once

#include <QMainWindow>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/DocumentAccess.h"
#include "platform/core/Dialogs.h"
#include "storage/classFunction.h"

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

extern const int iVersionMajor;
extern const int iVersionMinor;
extern const int iVersionBuild;

// "Zaświadczenie 1" .. "Zaświadczenie 9" (Windows-1250), the certificate nodes' texts.
extern const char* const strCertNodeNames[9];
// Pages of certificate types 1..9.
extern const int iCertPageCount[9];

// The learners the tree lists, and the stamp of the working file as they
// were read from it (empty: unknown). A save into the same file can then put
// its learner into the list and the tree without reading every learner
// again. Any change other than a full read or a save marked with the file's
// new stamp forgets the stamp, so the list never stands for a file it does
// not hold.
class StudentsList {
public:
    using Entries = std::vector<app::LearnerEntry>;
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const app::LearnerEntry& operator[](std::size_t i) const { return entries_[i]; }
    const app::LearnerEntry& at(std::size_t i) const { return entries_.at(i); }

    void clear() {
        entries_.clear();
        strListedFileStamp.clear();
    }
    void add(app::LearnerEntry entry) {
        entries_.push_back(std::move(entry));
        strListedFileStamp.clear();
    }
    template <typename Pred>
    void removeIf(Pred gone) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), gone), entries_.end());
        strListedFileStamp.clear();
    }
    // An empty list for a full read to fill; markRead follows a read that succeeded.
    Entries* forRead() {
        clear();
        return &entries_;
    }
    // The list now holds what the working file with this stamp holds.
    void markRead(std::string stamp) { strListedFileStamp = std::move(stamp); }
    const std::string& stamp() const { return strListedFileStamp; }

private:
    Entries entries_;
    std::string strListedFileStamp;
};

class TFGlowna : public QMainWindow {
    Q_OBJECT
public:
    explicit TFGlowna(QWidget* parent = nullptr);
    ~TFGlowna() override;

    // --- shared state -------------------------------------------------------------------
    classFunction objFunction;
    StudentsList listStudents;
    RecordList<structDataRow> listCertData;
    RecordList<structCalibData> listCalibData;  // the renderer's and the calibration editor's
    bool bPrintMode = false;
    bool bCloseWithoutAsking = false;
    // The working file holds changes not yet copied to the document file: set
    // by the learner commands and an import, cleared whenever the working
    // file becomes a copy of the document (open, save, save as) or goes (new).
    std::atomic<bool> bModified{false};
    bool bBackupChosen = false;
    std::string strSelectedStudent;   // the certificate command's learner table
    std::string strSelectedCert;
    std::string strBackupFilePath;
    bool bBackupBoxShown = false;           // the backup timer's failure box is open
    QTimer* timerBackupRetry = nullptr;     // a copy put off while the store was busy

    // The current document path ("" for a new, unsaved document): the status line's text.
    QString StatusText() const;
    void SetStatusText(const QString& path);

    // --- parts ---------------------------------------------------------------------------
    QToolBar* ToolBar1;
    QStatusBar* StatusBar;
    QLabel* StatusLabel;
    QTreeWidget* TreeView;
    QTabWidget* PageControl;
    QWidget *TabSheet1, *TabSheet2;
    QScrollArea *ScrollBox1, *ScrollBox2;
    QLabel *Image1, *Image2;
    QCheckBox *cbStrikeEmptyFields, *cbPrintWithoutDots, *cbWordWrap;
    QTimer* timerBackup;
    QTimer* AktualizacjaTimer;
    QMenu* TreeViewPopupMenu;
    // Menu items, tool buttons and pop-up items by their names.
    QAction* action(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;

    // The file dialogs' remembered names, one per purpose.
    std::wstring strDocumentFileName = L"nowy";
    std::wstring strCalibFileName = L"wel_kalibracja";
    std::wstring strOpenFileName;
    // Folder of the file last chosen in a file dialog during this run.
    std::string strLastDialogFolder;
    // Every file dialog of the main window: it starts in the open document's
    // folder, else in strLastDialogFolder, else in the user's documents
    // folder, never among the program's files; the last part of fileName is
    // offered there. The chosen path; empty when cancelled.
    std::string strFunChooseFile(bool save, const std::wstring& title, const std::wstring& filter,
                                 const std::wstring& defaultExt, const std::wstring& fileName);

    // The program folder the shipped files come from (the executable's folder).
    std::string strProgramDir;

    // Counts successful learner saves (a closed form tells by it whether it saved).
    int iSaveCount = 0;

    // The stored learner a shown form edits (inactive while adding one): its
    // table, and whether a save keeps that name (certificate forms) or names
    // the table after the number typed in the learner form.
    struct EditedLearner {
        bool active = false;
        bool keepName = false;
        std::string table;
    };
    EditedLearner editedLearner;

    // --- commands --------------------------------------------------------------------------
    void NowyPlikToolButtonClick();
    void OtworzPlikToolButtonClick();
    void Importuj1Click();
    void Otwrzplikkopiizapasowej1Click();
    void Zapisz1Click();
    bool bFunSave();  // Zapisz1Click's outcome
    void Zapiszjako1Click();
    void Szablondanychszkoy1Click();
    void Koniec1Click();
    void DodajUczniaToolButtonClick();
    void EdytujDaneUczniaToolButtonClick();
    void UsunUczniaToolButtonClick();
    void EdytujSwiadectwoToolButtonClick();
    void DrukujToolButtonClick();
    void Eksportujustawieniakalibracji1Click();
    void Importujustawieniakalibracji1Click();
    void Formatowaniewiadectwapodstawowe1Click();  // the calibration editor, variable texts
    void Ustawieniaczcionki1Click();               // the calibration editor, every object
    void Instrukcjaobsugi1Click();
    void Oprogramie1Click();
    void Logiprogramu1Click();
    void timerBackupTimer();
    void KontaktButtonClick();
    void Kronoblat1Click();
    void Sprawdczyjestnowawersja1Click();
    void AktualizacjaTimerTimer();
    void cbStrikeEmptyFieldsClick();
    void cbPrintWithoutDotsClick();
    void cbWordWrapClick();
    void TreeViewClick();
    // Close: true when the window may close.
    bool FormClose();
    // The update dialog has started an installer: the window then closes
    // without its questions, and as nothing is unsaved ("Zainstaluj" is
    // refused otherwise) the working file goes as at a normal end.
    void vFunEndForInstaller();
    void FormMouseWheel(int wheelDelta);
    // Puts both previews at one vertical position (a page behind takes it when shown).
    void vFunSetPreviewScroll(int position);

    // The selected node's learner table ("" when none) and certificate index (-1 when none).
    std::string strSelectedTable() const;
    // True when a learner's node (or one of its certificate nodes) is selected;
    // table receives its table name, which may be empty.
    bool bFunSelectedLearner(std::string* table) const;
    int iSelectedCert() const;
    // Commands that belong to subsystems not built in yet stay disabled.
    void vFunEnableAddressCommands();
    // The web address under a settings key; empty when unset or not an http(s) address.
    QUrl urlFunWebAddress(const char* key);

protected:
    void closeEvent(QCloseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int iPreviewScroll[2] = {0, 0};
    void vFunScrollPreview(int index, int position);
    void buildMenus();
    void buildToolBar();
    void optionBoxClick(QCheckBox* box, const char* key);
    bool bFunOpenAddress(const char* key);
    bool bFunAskAndSave(const std::wstring& caption, platform::Icon icon);
    // The working file at the program's end: removed when nothing is unsaved,
    // or else kept in the backup folder and the user told where, so the next
    // start finds nothing it would take for a crash.
    void vFunEndWorkingFile(bool unsaved);
    void vFunAfterLearnerForm(int savesBefore, const std::string& table, int cert);
    bool bFunSelectNode(const std::string& table, int cert);
    // Loads the selected node's learner into the forms; false after the warning
    // (no learner of the list selected) or the load's own message.
    bool bFunLoadSelectedLearner(std::string& table);
};

extern TFGlowna* FGlowna;

// A window made on its first use, a child of the main window like those made
// at start-up; null while there is no main window.
template <class Form>
Form* formOnUse(Form*& global) {
    if (!global && FGlowna) global = new Form(FGlowna);
    return global;
}

// --- routines of the main window's unit ------------------------------------------------------
// False when start-up failed and the window is closing.
bool vFunInitMainWindow(TFGlowna* main);
void vFunSetCaption(TFGlowna* main);
bool bFunRefreshStudentsList(TFGlowna* main);
void vFunFillStudentsTree(TFGlowna* main);
// True when listStudents holds what the working file holds now.
bool bFunStudentsListCurrent(TFGlowna* main);
// After a save wrote the learner's table (table, from rows, dropping
// previous when given): the list and the tree as a full refresh would leave
// them. listCurrent is bFunStudentsListCurrent as it was before the save;
// when false, this is a full refresh.
void vFunStudentSaved(TFGlowna* main, const std::string& table, const std::string* previous,
                      const RecordList<structDataRow>& rows, bool listCurrent);
std::string strFunGetSelectedNodeText(TFGlowna* main, bool wantLearner);
void vFunUpdatePopupMenu(TFGlowna* main);
// The tree's sort key of a display name (Windows-1250 bytes).
std::string strFunStudentSortKey(const std::string& name);
bool bFunSaveStudentData(TFGlowna* main);
bool bFunLoadStudentData(TFGlowna* main, std::string table);
bool bFunWczytajPlikSwiadectw(TFGlowna* main, std::string path);
bool bFunZapiszIstniejacyPlikSwiadectw(TFGlowna* main);
bool bFunZapiszNowyPlikSwiadectw(TFGlowna* main);
void vFunNewDocument(TFGlowna* main);
// The working file itself chosen as a document or a target: refused with a message (true).
bool bFunRefuseWorkingFile(TFGlowna* main, const std::string& path);
// A file a save may not write, refused with a message (true): the working file,
// or a symbolic link that is not the user's own or leads to no existing file.
bool bFunRefuseSaveTarget(TFGlowna* main, const std::string& path);
// Copies source over the document file at path as a save does: atomically,
// through the user's own links, never onto a write-protected file, keeping its
// rights. False with errno set; the document is then as it was.
bool bFunWriteDocumentFile(const std::string& source, const std::string& path);
// Why a working file is kept in the backup folder: the copy's name and what
// the user is told say which.
enum class KeptWork { Crash, UnsavedEnd };
// A working file kept in the backup folder: the copy's path (empty when there
// was nothing to keep) and why it was kept, as its name says.
struct KeptCopy {
    std::string path;
    KeptWork why = KeptWork::Crash;
};
// Moves the working file into the backup folder under a name the pruning
// never takes, recovered through SQLite first (its journal rolled back).
// kept receives the copy: a copy that already was another name of the file
// (a move cut short) counts, with its own kind. False with a message shown
// when the file is not kept there: after a crash it stays where it is; at an
// end with unsaved changes it is set aside under a name of its own that the
// next start keeps as such.
bool bFunKeepTmpFile(TFGlowna* main, KeptWork why, KeptCopy& kept);
// The start-up's rescue of what an earlier run left: the files set aside by
// ends with unsaved changes, then the working file of a crash. kept receives
// the copies to announce, in that order. False (message shown) when the
// working file stays: the program must not work on it.
bool bFunRescueTmpFile(TFGlowna* main, std::vector<KeptCopy>* kept = nullptr);
// Removes what killed operations of an earlier run left behind.
void vFunRemoveLeftovers(TFGlowna* main);
// The file an import fills before it replaces the working file.
std::string strFunImportStagingPath(const std::string& tmpPath);
// True when SQLite opens the file and reads its catalogue (a journal left
// beside it is rolled back on the way).
bool bFunReadableDatabase(const std::string& path);
// Tells the user where a working file was kept in the backup folder and why:
// at start-up after a crash, or for an end that left changes unsaved.
void vFunAnnounceKeptCopy(TFGlowna* main, const KeptCopy& copy);
