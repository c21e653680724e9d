/*
 * Builds the main window: a status line above a splitter holding the learner tree and a two-page
 * preview, then the menus, a tool bar of picture buttons and option boxes, and two timers. Every
 * command comes from a table of object name, text and member-function handler, and a lambda ties
 * each item's signal to that member, so action() and toolButton() can later find items by name.
 * Both previews share one remembered vertical position per page in iPreviewScroll: a wheel turn
 * over the window or a preview viewport moves both, and a page brought to the front takes its
 * stored position again. The constructor registers the window in the global FGlowna, and the
 * destructor clears it only if it still points here.
 */
#include "app/GlownaUnit.h"

#include <QAction>

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPicture>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/DataForms.h"
#include "maintenance/OProgramieUnit.h"
#include "platform/core/Dialogs.h"
#include "platform/qt/Desktop.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

// Global pointer to the main window. It is set in the constructor and cleared in the destructor
// only while it still names that window.
TFGlowna* FGlowna = nullptr;

const int iVersionMajor = 1;
const int iVersionMinor = 2;
const int iVersionBuild = 4;

namespace {
// The source literals are UTF-8, and this turns them into QString for captions, hints and glyphs.
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// One entry of the command surface: object name, caption or hint, handler.
struct Command {
    const char* name;
    const char* text;
    // Parameterless TFGlowna member. It is null only for separator entries.
    void (TFGlowna::*handler)();
};

// Pictures of the tool buttons, drawn once: a simple symbol on a light tile.
QIcon toolIcon(int index) {
    // Each call paints a new 32x32 pixmap. buildToolBar calls it once per button and never for a
    // separator, because those have picture -1 and are skipped first.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor tiles[] = {QColor(0x2e, 0x7d, 0x32), QColor(0x15, 0x65, 0xc0), QColor(0x15, 0x65, 0xc0),
                                   QColor(0x2e, 0x7d, 0x32), QColor(0xef, 0x6c, 0x00), QColor(0xc6, 0x28, 0x28),
                                   QColor(0xef, 0x6c, 0x00), QColor(0x45, 0x5a, 0x64), QColor(0x6a, 0x1b, 0x9a),
                                   QColor(0x00, 0x83, 0x8f), QColor(0x5d, 0x40, 0x37)};
    static const char* const glyphs[] = {"N", "O", "Z", "+", "E", "-", "Ś", "D", "?", "@", "S"};
    // index % 11 keeps a non-negative index inside both 11-entry tables. For example, index 10 for
    // the school template button takes the last colour and the glyph "S".
    p.setBrush(tiles[index % 11]);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(2, 2, 28, 28, 6, 6);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, Q(glyphs[index % 11]));
    return QIcon(pm);
}
}  // namespace

// Entry i is the node text of certificate type i+1, the same indexing as iCertPageCount.
const char* const strCertNodeNames[9] = {
    "Za\x9cwiadczenie 1", "Za\x9cwiadczenie 2", "Za\x9cwiadczenie 3", "Za\x9cwiadczenie 4", "Za\x9cwiadczenie 5",
    "Za\x9cwiadczenie 6", "Za\x9cwiadczenie 7", "Za\x9cwiadczenie 8", "Za\x9cwiadczenie 9"};
// The counts are 1 or 2, matching the two preview pages.
const int iCertPageCount[9] = {2, 2, 1, 1, 1, 1, 2, 1, 1};

TFGlowna::TFGlowna(QWidget* parent) : QMainWindow(parent) {
    setObjectName("FGlowna");
    FGlowna = this;
    // The program folder is read first, because the help command later builds its file path from
    // it.
    strProgramDir = objFunction.strFunGetProgramDirPath();

    QWidget* central = new QWidget(this);
    QVBoxLayout* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The status line sits at the top, under the tool bar, and holds the document path.
    StatusBar = new QStatusBar(central);
    StatusBar->setObjectName("StatusBar");
    StatusBar->setSizeGripEnabled(false);
    StatusLabel = new QLabel(StatusBar);
    StatusLabel->setObjectName("StatusLabel");
    StatusLabel->setTextFormat(Qt::PlainText);  // a file name is shown as it stands
    StatusBar->addWidget(StatusLabel, 1);
    column->addWidget(StatusBar);

    QSplitter* split = new QSplitter(Qt::Horizontal, central);
    TreeView = new QTreeWidget(split);
    TreeView->setObjectName("TreeView");
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    TreeView->setSortingEnabled(false);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A right click sends customContextMenuRequested instead of opening a default menu. The lambda
    // below handles it.
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView->setMinimumWidth(150);

    PageControl = new QTabWidget(split);
    PageControl->setObjectName("PageControl");
    // Builds one preview tab: a sheet with a scroll area whose label shows the page picture at its
    // own size. widgetResizable stays false so the label is not stretched and the scroll bars
    // follow the picture. The viewport's event filter sends wheel turns to eventFilter, so both
    // previews move instead of only this one.
    auto makePage = [this](QWidget*& sheet, QScrollArea*& box, QLabel*& image, const char* n, const char* caption) {
        sheet = new QWidget;
        // n gives names such as "TabSheet1", "ScrollBox1" and "Image1".
        sheet->setObjectName(QString("TabSheet") + n);
        QVBoxLayout* l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        box = new QScrollArea(sheet);
        box->setObjectName(QString("ScrollBox") + n);
        image = new QLabel;
        image->setObjectName(QString("Image") + n);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        box->setWidget(image);
        box->setWidgetResizable(false);
        box->viewport()->installEventFilter(this);
        l->addWidget(box);
        PageControl->addTab(sheet, Q(caption));
    };
    makePage(TabSheet1, ScrollBox1, Image1, "1", "Strona 1");
    makePage(TabSheet2, ScrollBox2, Image2, "2", "Strona 2");
    // On a tab switch the page takes its stored position again. The index check skips -1, which
    // arrives when no tab is current.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int index) {
        if (index < 0 || index > 1) return;
        QScrollArea* box = index == 0 ? ScrollBox1 : ScrollBox2;
        // The call is posted so it runs after the page just shown has laid out and its scroll bar
        // has a range. QScrollBar clamps setValue to its range, so setting the value at once could
        // land at zero. box is the context object, so the call is dropped if the scroll area is
        // gone.
        QTimer::singleShot(0, box, [this, box, index] { box->verticalScrollBar()->setValue(iPreviewScroll[index]); });
    });
    split->addWidget(TreeView);
    split->addWidget(PageControl);
    // Only the preview side grows when the window widens. The tree starts at 265 pixels and never
    // shrinks below its minimum of 150.
    split->setStretchFactor(1, 1);
    split->setSizes({265, 1000});
    column->addWidget(split, 1);
    setCentralWidget(central);

    timerBackup = new QTimer(this);
    timerBackup->setObjectName("timerBackup");
    // 600000 ms, so timerBackupTimer runs every ten minutes from the moment the window is built.
    timerBackup->setInterval(600000);
    connect(timerBackup, &QTimer::timeout, this, [this] { timerBackupTimer(); });
    timerBackup->start();
    AktualizacjaTimer = new QTimer(this);
    AktualizacjaTimer->setObjectName("AktualizacjaTimer");
    // Ticks each second once started. It is connected here but not started.
    AktualizacjaTimer->setInterval(1000);
    connect(AktualizacjaTimer, &QTimer::timeout, this, [this] { AktualizacjaTimerTimer(); });

    buildMenus();
    buildToolBar();

    // The learner is loaded whenever the tree's current node changes: click,
    // keyboard or right click alike.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        // cur is null when the tree loses its last current item, for example when it is cleared.
        // Nothing is loaded then.
        if (cur) TreeViewClick();
    });
    connect(TreeView, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right click on a node first makes it current, which through currentItemChanged loads
        // that learner before the menu opens. A click on empty space keeps the current node and
        // still shows the menu.
        if (QTreeWidgetItem* it = TreeView->itemAt(pos)) TreeView->setCurrentItem(it);
        TreeViewPopupMenu->popup(TreeView->viewport()->mapToGlobal(pos));
    });

    setWindowState(Qt::WindowMaximized);
    resize(1280, 900);
}

TFGlowna::~TFGlowna() {
    // The check stops the destruction of any other TFGlowna from clearing a pointer that names a
    // different window.
    if (FGlowna == this) FGlowna = nullptr;
    // The page canvases are closed before the two page pictures are deleted. The pointers are then
    // nulled so objFunction holds no freed pictures.
    objFunction.vFunClosePageCanvases();
    delete objFunction.pMetafilePage1;
    delete objFunction.pMetafilePage2;
    objFunction.pMetafilePage1 = objFunction.pMetafilePage2 = nullptr;
}

QString TFGlowna::StatusText() const { return StatusLabel->text(); }

void TFGlowna::SetStatusText(const QString& path) {
    StatusLabel->setText(path);
    // repaint() paints at once instead of waiting for the event loop, so the new path shows even
    // while long work follows on the same thread.
    StatusBar->repaint();
}

// findChild searches all descendants by object name and returns null when there is no match.
// vFunEnableAddressCommands relies on that null for names that exist only as an action or only as
// a button.
QAction* TFGlowna::action(const QString& name) const { return findChild<QAction*>(name); }
QToolButton* TFGlowna::toolButton(const QString& name) const { return findChild<QToolButton*>(name); }

void TFGlowna::buildMenus() {
    struct Menu {
        const char* name;
        const char* caption;
        std::vector<Command> items;  // a null handler with text "-" is a separator
    };
    // The order in each table is the order on screen. Handlers shared with the tool bar and pop-up
    // menu appear under their tool-button names.
    const std::vector<Menu> menus = {
        {"Plik1", "Plik",
         {{"Nowyplikwiadectw1", "Nowy plik", &TFGlowna::NowyPlikToolButtonClick},
          {"Otwrzplikzwiadectwami1", "Otwórz plik", &TFGlowna::OtworzPlikToolButtonClick},
          {"N10", "-", nullptr},
          {"Importuj1", "Importuj", &TFGlowna::Importuj1Click},
          {"N12", "-", nullptr},
          {"Otwrzplikkopiizapasowej1", "Otwórz plik kopii zapasowej", &TFGlowna::Otwrzplikkopiizapasowej1Click},
          {"N1", "-", nullptr},
          {"Zapisz1", "Zapisz", &TFGlowna::Zapisz1Click},
          {"Zapiszjako1", "Zapisz jako", &TFGlowna::Zapiszjako1Click},
          {"N3", "-", nullptr},
          {"Szablondanychszkoy1", "Szablon danych szkoły", &TFGlowna::Szablondanychszkoy1Click},
          {"N2", "-", nullptr},
          {"Koniec1", "Koniec", &TFGlowna::Koniec1Click}}},
        {"Uczniowie1", "Słuchacz",
         {{"Dodajnowegoucznia1", "Dodaj nowego słuchacza", &TFGlowna::DodajUczniaToolButtonClick},
          {"Edytujdanewybranegoucznia1", "Edytuj dane wybranego słuchacza",
           &TFGlowna::EdytujDaneUczniaToolButtonClick},
          {"Usuwybranegoucznia1", "Usuń wybranego słuchacza", &TFGlowna::UsunUczniaToolButtonClick}}},
        {"wiadectwa1", "Świadectwa",
         {{"Edytujwybranewiadectwodokument1", "Edytuj wybrane świadectwo / dokument",
           &TFGlowna::EdytujSwiadectwoToolButtonClick},
          {"Drukujwybranewiadectwo1", "Drukuj wybrane świadectwo", &TFGlowna::DrukujToolButtonClick}}},
        {"Ustawienia1", "Ustawienia",
         {{"Formatowaniewiadectwapodstawowe1", "Formatowanie podstawowe ( tylko zmienne )",
           &TFGlowna::Formatowaniewiadectwapodstawowe1Click},
          {"Ustawieniaczcionki1", "Formatowanie zaawansowane ( wszystkie obiekty )",
           &TFGlowna::Ustawieniaczcionki1Click},
          {"N11", "-", nullptr},
          {"Eksportujustawieniakalibracji1", "Eksportuj ustawienia kalibracji",
           &TFGlowna::Eksportujustawieniakalibracji1Click},
          {"Importujustawieniakalibracji1", "Importuj ustawienia kalibracji",
           &TFGlowna::Importujustawieniakalibracji1Click}}},
        {"Pomoc1", "Pomoc",
         {{"Oprogramie1", "O programie", &TFGlowna::Oprogramie1Click},
          {"Sprawdczyjestnowawersja1", "Sprawdź czy jest nowa wersja", &TFGlowna::Sprawdczyjestnowawersja1Click},
          {"N6", "-", nullptr},
          {"Instrukcjaobsugi1", "Instrukcja obsługi", &TFGlowna::Instrukcjaobsugi1Click},
          {"N7", "-", nullptr},
          {"Wylijwiadomo1", "Wyślij wiadomość", &TFGlowna::KontaktButtonClick},
          {"N8", "-", nullptr},
          {"Logiprogramu1", "Logi programu", &TFGlowna::Logiprogramu1Click},
          {"N9", "-", nullptr},
          {"Kronoblat1", "Kronoblat", &TFGlowna::Kronoblat1Click}}},
    };
    // One item of a menu; every item but a separator has its handler.
    auto addItems = [this](QMenu* menu, const std::vector<Command>& items) {
        for (const Command& c : items) {
            // Only the text decides a separator. A separator still gets its object name, for
            // example "N10".
            bool separator = std::string(c.text) == "-";
            QAction* a = separator ? menu->addSeparator() : menu->addAction(Q(c.text));
            a->setObjectName(c.name);
            if (c.handler) {
                auto h = c.handler;
                // The handler is copied into the lambda, because c refers into a vector that dies
                // when buildMenus returns.
                connect(a, &QAction::triggered, this, [this, h] { (this->*h)(); });
            }
        }
    };
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu1");
    for (const Menu& m : menus) {
        QMenu* menu = bar->addMenu(Q(m.caption));
        menu->setObjectName(m.name);
        addItems(menu, m.items);
    }

    TreeViewPopupMenu = new QMenu(this);
    TreeViewPopupMenu->setObjectName("TreeViewPopupMenu");
    const std::vector<Command> popup = {
        {"Dodajucznia1", "Dodaj słuchacza", &TFGlowna::DodajUczniaToolButtonClick},
        {"Edytujdaneucznia1", "Edytuj dane słuchacza", &TFGlowna::EdytujDaneUczniaToolButtonClick},
        {"Usudaneucznia1", "Usuń dane słuchacza", &TFGlowna::UsunUczniaToolButtonClick},
        {"N4", "-", nullptr},
        {"Edytujdokument1", "Edytuj wybrane świadectwo", &TFGlowna::EdytujSwiadectwoToolButtonClick},
        {"N5", "-", nullptr},
        {"Drukujwybranewiadectwo2", "Drukuj wybrane świadectwo", &TFGlowna::DrukujToolButtonClick},
    };
    addItems(TreeViewPopupMenu, popup);
}

void TFGlowna::buildToolBar() {
    // The tool bar's title, also shown in the main window's context menu of tool bars.
    ToolBar1 = addToolBar(Q("Narzędzia"));
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(32, 32));
    struct Button {
        const char* name;
        int picture;  // -1: separator
        const char* hint;
        void (TFGlowna::*handler)();
    };
    const std::vector<Button> buttons = {
        {"NowyPlikToolButton", 0, "Nowy plik świadectw", &TFGlowna::NowyPlikToolButtonClick},
        {"OtworzPlikToolButton", 1, "Otwórz plik z świadectwami", &TFGlowna::OtworzPlikToolButtonClick},
        {"SaveButton", 2, "Zapisz", &TFGlowna::Zapisz1Click},
        {"", -1, "", nullptr},
        {"ToolButton11", 10, "Szablon danych szkoły", &TFGlowna::Szablondanychszkoy1Click},
        {"", -1, "", nullptr},
        {"DodajUczniaToolButton", 3, "Dodaj nowego słuchacza", &TFGlowna::DodajUczniaToolButtonClick},
        {"EdytujDaneUczniaToolButton", 4, "Edytuj dane wybranego słuchacza",
         &TFGlowna::EdytujDaneUczniaToolButtonClick},
        {"UsunUczniaToolButton", 5, "Usuń dane wybranego słuchacza", &TFGlowna::UsunUczniaToolButtonClick},
        {"", -1, "", nullptr},
        {"EdytujSwiadectwoToolButton", 6, "Edytuj wybrane świadectwo / dokument",
         &TFGlowna::EdytujSwiadectwoToolButtonClick},
        {"DrukujToolButton", 7, "Drukuj świadectwo / dokument", &TFGlowna::DrukujToolButtonClick},
        {"", -1, "", nullptr},
        {"PomocToolButton", 8, "Pomoc", &TFGlowna::Instrukcjaobsugi1Click},
        {"KontaktButton", 9, "Wyślij wiadomość", &TFGlowna::KontaktButtonClick},
        {"", -1, "", nullptr},
    };
    for (const Button& b : buttons) {
        // Separator rows carry empty names and no handler. They only add a gap.
        if (b.picture < 0) {
            ToolBar1->addSeparator();
            continue;
        }
        QToolButton* t = new QToolButton(ToolBar1);
        t->setObjectName(b.name);
        t->setIcon(toolIcon(b.picture));
        t->setToolTip(Q(b.hint));
        // The fixed 46x38 size leaves a margin around the 32x32 picture.
        t->setFixedSize(46, 38);
        t->setIconSize(QSize(32, 32));
        ToolBar1->addWidget(t);
        auto h = b.handler;
        // The handler is copied for the same reason as in the menus: b lives only until the loop
        // ends.
        connect(t, &QToolButton::clicked, this, [this, h] { (this->*h)(); });
    }
    struct Box {
        // Points at the member the loop fills, so cbStrikeEmptyFields, cbPrintWithoutDots and
        // cbWordWrap are set here and not earlier.
        QCheckBox** box;
        const char* name;
        const char* text;
        void (TFGlowna::*handler)();
    } boxes[] = {
        {&cbStrikeEmptyFields, "cbStrikeEmptyFields", "Wykreskuj puste pola", &TFGlowna::cbStrikeEmptyFieldsClick},
        {&cbPrintWithoutDots, "cbPrintWithoutDots", "Wydruk bez kropek", &TFGlowna::cbPrintWithoutDotsClick},
        {&cbWordWrap, "cbWordWrap", "Ogranicz pola tekstowe", &TFGlowna::cbWordWrapClick},
    };
    for (Box& b : boxes) {
        *b.box = new QCheckBox(Q(b.text), ToolBar1);
        (*b.box)->setObjectName(b.name);
        ToolBar1->addWidget(*b.box);
        // Like the option boxes' click: runs on every change of state, by the
        // user or by code, and never when the state stays.
        auto h = b.handler;
        connect(*b.box, &QCheckBox::toggled, this, [this, h](bool) { (this->*h)(); });
    }
}

void TFGlowna::vFunEnableAddressCommands() {
    // Each settings key controls up to two commands named by object name. nullptr fills the unused
    // slot.
    struct {
        const char* key;
        const char* items[2];
    } rows[] = {{"contact_page_url", {"Wylijwiadomo1", "KontaktButton"}}, {"other_product_url", {"Kronoblat1", nullptr}},
                {"update_server_url", {"Sprawdczyjestnowawersja1", nullptr}}};
    for (auto& r : rows) {
        // Only an address that urlFunWebAddress accepts counts, so an unset, empty or non-http(s)
        // value disables the commands alike.
        bool on = !urlFunWebAddress(r.key).isEmpty();
        for (const char* item : r.items) {
            if (!item) continue;
            // Both lookups run for every name. "KontaktButton" matches only a tool button, while
            // "Wylijwiadomo1" matches only an action.
            if (QAction* a = action(item)) a->setEnabled(on);
            if (QToolButton* t = toolButton(item)) t->setEnabled(on);
        }
    }
}

// --- option boxes -------------------------------------------------------------------------

void TFGlowna::optionBoxClick(QCheckBox* box, const char* key) {
    // The option is stored as 1 or 0 first, and then TreeViewClick loads the selected node again.
    objFunction.bFunSqlSettingWriteValue(key, box->isChecked() ? 1 : 0);
    TreeViewClick();
}

void TFGlowna::cbStrikeEmptyFieldsClick() { optionBoxClick(cbStrikeEmptyFields, "strike_empty_fields"); }
void TFGlowna::cbPrintWithoutDotsClick() { optionBoxClick(cbPrintWithoutDots, "print_without_dots"); }
void TFGlowna::cbWordWrapClick() { optionBoxClick(cbWordWrap, "word_wrap"); }

// --- small commands ---------------------------------------------------------------------------

void TFGlowna::Szablondanychszkoy1Click() {
    app::FormSet& f = app::dataForms();
    // showSchool may be empty, and then the command does nothing.
    if (f.showSchool) f.showSchool();
}

void TFGlowna::Koniec1Click() {
    // The flag is reset before close(), so closeEvent hands the decision to FormClose as at any
    // other end.
    bCloseWithoutAsking = false;
    close();
}

void TFGlowna::Oprogramie1Click() {
    // Without the dialog object the command does nothing.
    if (!FOProgramie) return;
    // The support address is a setting (empty in the shipped file).
    std::string mail;
    objFunction.bFunSqlGetSettingsValue("support_mail", &mail);
    // The stored value is converted with wstrFunAnsiToWide, not read as UTF-8.
    FOProgramie->Label8->setText(QString::fromStdWString(objFunction.wstrFunAnsiToWide(mail)));
    // The label is resized to fit the new text.
    FOProgramie->Label8->adjustSize();
    FOProgramie->exec();
}

void TFGlowna::Instrukcjaobsugi1Click() {
    std::string path = strProgramDir + "/Rudorareda.html";
    // Whatever stops the help from opening is said, with the file's name, so
    // the user can open it another way.
    auto notOpened = [path](const char* reason) {
        platform::showWarning(textcodec::utf8ToWide("Nie można otworzyć instrukcji obsługi.\n\n") +
                                  textcodec::utf8ToWide(reason) + textcodec::utf8ToWide("\n\nPlik pomocy:\n") +
                                  textcodec::utf8ToWide(path),
                              textcodec::utf8ToWide("Instrukcja obsługi"));
    };
    // A missing help file is reported without trying to open it.
    if (!filesys::isRegularFile(path)) return notOpened("Nie ma pliku pomocy.");
    // The callback runs only when no program takes the file, and it reuses the same warning with
    // its own reason.
    platform::openLocalFile(path, [notOpened] {
        notOpened("Na tym komputerze nie ma programu, który otwiera plik pomocy (przeglądarki internetowej).");
    });
}

QUrl TFGlowna::urlFunWebAddress(const char* key) {
    std::string address;
    // A missing key and an empty value both give an empty QUrl.
    if (!objFunction.bFunSqlGetSettingsValue(key, &address) || address.empty()) return QUrl();
    QUrl url(QString::fromStdWString(objFunction.wstrFunAnsiToWide(address)));
    // Only web pages: an address from the settings never starts a program.
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return QUrl();
    return url;
}

bool TFGlowna::bFunOpenAddress(const char* key) {
    QUrl url = urlFunWebAddress(key);
    // Thanks to the short circuit, an empty or rejected address is never handed to openUrl. The
    // callers ignore the result.
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

void TFGlowna::KontaktButtonClick() { bFunOpenAddress("contact_page_url"); }
void TFGlowna::Kronoblat1Click() { bFunOpenAddress("other_product_url"); }

// angleDelta().y() is positive when the wheel turns away from the user, so subtracting it scrolls
// up. For example, one notch of 120 at position 300 moves both pages to 180.
void TFGlowna::FormMouseWheel(int wheelDelta) {
    // Both previews move together, whichever page is in front. A page behind
    // has no scroll range until it is shown, so it takes the position then.
    for (int i : {0, 1}) vFunScrollPreview(i, iPreviewScroll[i] - wheelDelta);
}

void TFGlowna::vFunSetPreviewScroll(int position) {
    for (int i : {0, 1}) vFunScrollPreview(i, position);
}

void TFGlowna::vFunScrollPreview(int index, int position) {
    QScrollBar* bar = (index == 0 ? ScrollBox1 : ScrollBox2)->verticalScrollBar();
    // A negative position becomes 0.
    iPreviewScroll[index] = std::max(0, position);
    // A bar with maximum 0 (a page not laid out yet, or a picture that fits) keeps the position
    // unclamped, so a hidden page can take it later. For example, 5000 stays 5000 until the tab
    // switch re-applies it and the bar clamps it.
    if (bar->maximum() > 0) iPreviewScroll[index] = std::min(iPreviewScroll[index], bar->maximum());
    bar->setValue(iPreviewScroll[index]);
}

void TFGlowna::wheelEvent(QWheelEvent* event) {
    // The turn is handled first, and then the base class still receives the event.
    FormMouseWheel(event->angleDelta().y());
    QMainWindow::wheelEvent(event);
}

bool TFGlowna::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        FormMouseWheel(static_cast<QWheelEvent*>(event)->angleDelta().y());
        // Returning true consumes the turn, so the scroll area does not also scroll by itself on
        // top of FormMouseWheel.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFGlowna::closeEvent(QCloseEvent* event) {
    // FormClose alone decides, and an ignored event leaves the window open.
    if (FormClose()) event->accept();
    else event->ignore();
}
