// The learner tree: one node per learner of the working file, sorted by a
// folded upper-case key, with the nine certificate nodes under each. Each
// learner node carries its learner's table name, so a command acts on exactly
// the selected learner, also when two learners share a display name.
#include <QAction>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {
const int kTableRole = Qt::UserRole;
const int kCertRole = Qt::UserRole + 1;
}  // namespace

std::string strFunStudentSortKey(const std::string& name) {
    static const struct {
        unsigned char letter;
        char capital;
    } kFold[] = {{0xB9, 'A'}, {0xA5, 'A'}, {0xE6, 'C'}, {0xC6, 'C'}, {0xEA, 'E'}, {0xCA, 'E'},
                 {0xB3, 'L'}, {0xA3, 'L'}, {0xF1, 'N'}, {0xD1, 'N'}, {0x9C, 'S'}, {0x8C, 'S'},
                 {0xF3, 'O'}, {0xD3, 'O'}, {0xBF, 'Z'}, {0xAF, 'Z'}, {0x9F, 'Z'}, {0x8F, 'Z'}};
    std::string key = name;
    for (char& c : key) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b >= 'a' && b <= 'z') c = char(b - 'a' + 'A');
        else
            for (const auto& f : kFold)
                if (b == f.letter) {
                    c = f.capital;
                    break;
                }
    }
    return key;
}

bool bFunRefreshStudentsList(TFGlowna* main) {
    std::string path = main->objFunction.strFunGetTmpFilePath();
    if (path.empty() || !filesys::fileExists(path)) return false;
    main->listStudents.clear();
    if (!app::documentStore().studentsList(main->objFunction, path, &main->listStudents)) {
        platform::showError(L"B\u0142\u0105d podczas pr\u00f3by wczytania listy uczni\u00f3w");
        return false;
    }
    vFunFillStudentsTree(main);
    return true;
}

void vFunFillStudentsTree(TFGlowna* main) {
    const auto& list = main->listStudents;
    std::vector<std::string> keys;
    keys.reserve(list.size());
    for (const auto& s : list) keys.push_back(strFunStudentSortKey(s.display));
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), 0);
    // Bytes compare as unsigned numbers; equal keys keep the list's order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                            [](char x, char y) { return (unsigned char)x < (unsigned char)y; });
    });

    QTreeWidget* tree = main->TreeView;
    const QSignalBlocker quiet(tree);
    tree->clear();
    QList<QTreeWidgetItem*> nodes;
    nodes.reserve(int(order.size()));
    for (size_t i : order) {
        auto* node = new QTreeWidgetItem(
            QStringList(QString::fromStdWString(main->objFunction.wstrFunAnsiToWide(list[i].display))));
        node->setData(0, kTableRole, QString::fromStdString(list[i].table));
        for (int c = 0; c < 9; ++c) {
            auto* cert = new QTreeWidgetItem(node, QStringList(QString::fromStdWString(
                                                       main->objFunction.wstrFunAnsiToWide(strCertNodeNames[c]))));
            cert->setData(0, kCertRole, c);
        }
        nodes.append(node);
    }
    tree->addTopLevelItems(nodes);
    tree->setCurrentItem(nullptr);
    tree->clearSelection();
    // Nothing is selected now: the preview shows no learner's certificate.
    render::vFunShowPlainSheet(main);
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
    QTreeWidgetItem *learner, *cert;
    selectedNodes(this, &learner, &cert);
    return learner ? learner->data(0, kTableRole).toString().toStdString() : std::string();
}

int TFGlowna::iSelectedCert() const {
    QTreeWidgetItem *learner, *cert;
    selectedNodes(this, &learner, &cert);
    return cert ? cert->data(0, kCertRole).toInt() : -1;
}

bool TFGlowna::bFunSelectNode(const std::string& table, int cert) {
    QString t = QString::fromStdString(table);
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        if (node->data(0, kTableRole).toString() != t) continue;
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
    bool learner = !main->strSelectedTable().empty() || !strFunGetSelectedNodeText(main, true).empty();
    bool cert = !strFunGetSelectedNodeText(main, false).empty();
    main->action("Edytujdaneucznia1")->setEnabled(learner);
    main->action("Usudaneucznia1")->setEnabled(learner);
    main->action("Edytujdokument1")->setEnabled(cert);
    // Printing comes with the renderer; until then the item stays off.
    main->action("Drukujwybranewiadectwo2")->setEnabled(false);
}
