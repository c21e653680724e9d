// The learner tree: one node per learner of the working file, sorted by a
// folded upper-case key, with the nine certificate nodes under each. Each
// learner node carries its learner's table name, so a command acts on exactly
// the selected learner, also when two learners share a display name.
#include <QAction>
#include <QTreeWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>
#include <sstream>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {
const int kTableRole = Qt::UserRole;
const int kCertRole = Qt::UserRole + 1;
const int kKeyRole = Qt::UserRole + 2;

// Bytes compare as unsigned numbers; a key that is the start of another orders first.
bool keyBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
}

// SQLite takes table names that differ only in ASCII letter case for one.
bool sameTable(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower((unsigned char)x) == std::tolower((unsigned char)y);
           });
}

// A learner's node with its nine certificate nodes. It carries the table name
// as the store has it (bytes, never decoded: older documents hold
// Windows-1250 letters in it, or nothing at all) and its sort key.
QTreeWidgetItem* learnerNode(TFGlowna* main, const app::LearnerEntry& entry, const std::string& key) {
    static const QStringList certTexts = [main] {
        QStringList texts;
        for (const char* name : strCertNodeNames)
            texts << QString::fromStdWString(main->objFunction.wstrFunAnsiToWide(name));
        return texts;
    }();
    auto* node = new QTreeWidgetItem(QStringList(QString::fromStdWString(main->objFunction.wstrFunAnsiToWide(entry.display))));
    node->setData(0, kTableRole, QByteArray(entry.table.data(), int(entry.table.size())));
    node->setData(0, kKeyRole, QByteArray(key.data(), int(key.size())));
    for (int c = 0; c < 9; ++c) {
        auto* cert = new QTreeWidgetItem(node, QStringList(certTexts[c]));
        cert->setData(0, kCertRole, c);
    }
    return node;
}

// What every rebuild leaves: no node selected or expanded, and no learner's
// certificate in the preview.
void settleTree(TFGlowna* main) {
    QTreeWidget* tree = main->TreeView;
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    render::vFunShowPlainSheet(main);
}

// SQLite's file change counter (header bytes 24..27) beside the file's
// identity: it moves with every transaction written to a file in rollback
// journal mode. Empty when the file is no such database.
std::string fileStamp(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return "";
    unsigned char header[100];
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    ::close(fd);
    if (!ok || std::memcmp(header, "SQLite format 3", 16) != 0 || header[18] != 1 || header[19] != 1) return "";
    std::ostringstream stamp;
    stamp << st.st_dev << ':' << st.st_ino << ':' << int(header[24]) << '.' << int(header[25]) << '.'
          << int(header[26]) << '.' << int(header[27]);
    return stamp.str();
}

}  // namespace

std::string strFunStudentSortKey(const std::string& name) { return textcodec::cp1250SortKey(name); }

bool bFunRefreshStudentsList(TFGlowna* main) {
    std::string path = main->objFunction.strFunGetTmpFilePath();
    if (path.empty() || !filesys::fileExists(path)) return false;
    if (!app::documentStore().studentsList(main->objFunction, path, main->listStudents.forRead())) {
        // The tree never goes on showing learners the file may not hold.
        main->listStudents.clear();
        vFunFillStudentsTree(main);
        platform::showError(L"B\u0142\u0105d podczas pr\u00f3by wczytania listy uczni\u00f3w");
        return false;
    }
    main->listStudents.markRead(fileStamp(path));
    vFunFillStudentsTree(main);
    return true;
}

bool bFunStudentsListCurrent(TFGlowna* main) {
    return !main->listStudents.stamp().empty() &&
           fileStamp(main->objFunction.strFunGetTmpFilePath()) == main->listStudents.stamp();
}

void vFunStudentSaved(TFGlowna* main, const std::string& table, const std::string* previous,
                      const RecordList<structDataRow>& rows, bool listCurrent) {
    std::string path = main->objFunction.strFunGetTmpFilePath();
    if (!listCurrent) {
        bFunRefreshStudentsList(main);
        return;
    }
    // The display name as the list reads it: the first surname and first-name rows.
    const std::string* field[2] = {nullptr, nullptr};
    for (const auto& r : rows) {
        if (r->id != "DANE UCZNIA") continue;
        if (!field[0] && r->comp_name == "Nazwisko_DATA_EDIT") field[0] = &r->value;
        if (!field[1] && r->comp_name == "Imie_DATA_EDIT") field[1] = &r->value;
    }
    app::LearnerEntry entry{(field[0] ? *field[0] : std::string()) + " " + (field[1] ? *field[1] : std::string()), table};
    auto gone = [&](const std::string& t) { return sameTable(t, table) || (previous && sameTable(t, *previous)); };

    // The dropped tables leave the list; the new one is the file's last table.
    StudentsList& list = main->listStudents;
    list.removeIf([&](const app::LearnerEntry& e) { return gone(e.table); });
    list.add(entry);

    QTreeWidget* tree = main->TreeView;
    const QSignalBlocker quiet(tree);
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i) {
        QByteArray t = tree->topLevelItem(i)->data(0, kTableRole).toByteArray();
        if (gone(std::string(t.constData(), size_t(t.size())))) delete tree->takeTopLevelItem(i);
    }
    // After every node of an equal key: the list's order breaks ties.
    std::string key = strFunStudentSortKey(entry.display);
    int lo = 0, hi = tree->topLevelItemCount();
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        QByteArray k = tree->topLevelItem(mid)->data(0, kKeyRole).toByteArray();
        if (keyBefore(key, std::string(k.constData(), size_t(k.size()))))
            hi = mid;
        else
            lo = mid + 1;
    }
    tree->insertTopLevelItem(lo, learnerNode(main, entry, key));
    tree->collapseAll();
    tree->scrollToTop();
    settleTree(main);
    list.markRead(fileStamp(path));
}

void vFunFillStudentsTree(TFGlowna* main) {
    const auto& list = main->listStudents;
    std::vector<std::string> keys;
    keys.reserve(list.size());
    for (const auto& s : list) keys.push_back(strFunStudentSortKey(s.display));
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal keys keep the list's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keyBefore(keys[a], keys[b]); });

    QTreeWidget* tree = main->TreeView;
    const QSignalBlocker quiet(tree);
    tree->clear();
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(int(order.size()));
    for (size_t i : order) nodes.append(learnerNode(main, list[i], keys[i]));
    tree->addTopLevelItems(nodes);
    settleTree(main);
}

namespace {
// The selected node's learner node and certificate node (either may be null).
void selectedNodes(const TFGlowna* main, QTreeWidgetItem** learner, QTreeWidgetItem** cert) {
    // The current node is the selection: a mouse press makes a node current
    // before it marks it selected.
    QTreeWidgetItem* cur = main->TreeView->currentItem();
    *learner = nullptr;
    *cert = nullptr;
    if (!cur) return;
    if (cur->parent()) {
        *learner = cur->parent();
        *cert = cur;
    } else {
        *learner = cur;
    }
}
}  // namespace

std::string strFunGetSelectedNodeText(TFGlowna* main, bool wantLearner) {
    QTreeWidgetItem *learner, *cert;
    selectedNodes(main, &learner, &cert);
    QTreeWidgetItem* node = wantLearner ? learner : cert;
    if (!node) return "";
    return main->objFunction.strFunWideToAnsi(node->text(0).toStdWString());
}

std::string TFGlowna::strSelectedTable() const {
    std::string table;
    bFunSelectedLearner(&table);
    return table;
}

bool TFGlowna::bFunSelectedLearner(std::string* table) const {
    QTreeWidgetItem *learner, *cert;
    selectedNodes(this, &learner, &cert);
    if (table) *table = learner ? learner->data(0, kTableRole).toByteArray().toStdString() : std::string();
    return learner != nullptr;
}

int TFGlowna::iSelectedCert() const {
    QTreeWidgetItem *learner, *cert;
    selectedNodes(this, &learner, &cert);
    return cert ? cert->data(0, kCertRole).toInt() : -1;
}

bool TFGlowna::bFunSelectNode(const std::string& table, int cert) {
    const QByteArray t(table.data(), int(table.size()));
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        if (node->data(0, kTableRole).toByteArray() != t) continue;
        QTreeWidgetItem* target = (cert >= 0 && cert < node->childCount()) ? node->child(cert) : node;
        {
            const QSignalBlocker quiet(TreeView);
            TreeView->setCurrentItem(target);
            target->setSelected(true);
        }
        return true;
    }
    return false;
}

void vFunUpdatePopupMenu(TFGlowna* main) {
    bool learner = main->bFunSelectedLearner(nullptr);
    bool cert = !strFunGetSelectedNodeText(main, false).empty();
    main->action("Edytujdaneucznia1")->setEnabled(learner);
    main->action("Usudaneucznia1")->setEnabled(learner);
    main->action("Edytujdokument1")->setEnabled(cert);
    main->action("Drukujwybranewiadectwo2")->setEnabled(cert);
}
