// The panel's construction, its own widgets' events, and the tree: items, labels, colours, lookups.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/DesignSourcesPanelSupport.h"

#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Hierarchy/HdlName.h"
#include "Hierarchy/IpXpmRecognizer.h"
#include "Base/ColorTheme.h"
#include "Base/FileKinds.h"
#include "Base/UiPrefs.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

using namespace DesignSourcesPanelSupport;

namespace {

// Builds the panel's widgets and turns a list of file set groups into tree items. DisplayFileSets
// creates the items through AppendGroupContents and CreateTreeNode, which store raw node addresses
// and normalised paths in the items' data roles; NodeOf and the colouring read them back. Those
// addresses point into the results held by m_groups and into m_xdcNodes, so both must outlive the
// items' use. Recolouring, linking and font changes work on the existing items, while a change in
// which nodes are shown needs a rebuild. eventFilter passes clicks and keys of the child widgets
// to the panel's handlers.
const char* const kIconKeys[4] = {"top", "subtop", "normal", "knownExternal"};

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

// Cuts at the last dot of the file name, so "a/b.c/top.tb.v" gives "top.tb"; a dot in a folder
// name has no effect because FileNameOf runs first.
QString BaseNameOf(const QString& path) {
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// Walks the nodes rather than the tree items, so undefined modules left out of the tree by
// m_hideUndefined stay in the header's total.
int SubtreeCount(const HierarchyNode& node) {
    int n = 1;
    for (const auto& child : node.Children) n += SubtreeCount(*child);
    return n;
}

QIcon DrawIcon(bool triangle, const QColor& fill, const QColor& outline) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    if (triangle) {
        const QPointF pts[3] = {{8, 3}, {3, 13}, {13, 13}};
        p.drawPolygon(pts, 3);
    } else {
        p.drawEllipse(QRectF(4, 4, 8, 8));
    }
    return QIcon(pm);
}

QColor CloseColor(const QColor& fg) {
    return QColor(static_cast<int>(fg.red() * 0.8), static_cast<int>(fg.green() * 0.8),
                  static_cast<int>(fg.blue() * 0.8), 255);
}

QFont TreeFont() { return QFont(QStringLiteral("Consolas"), Theme::UiPrefs::TreeFontSize); }

}  // namespace

TreeViewEx::TreeViewEx(QWidget* parent) : QTreeWidget(parent) {
    setExpandsOnDoubleClick(false);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panel sets the column width once per rebuild; measuring on every scroll is too slow.
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    setAcceptDrops(false);
}

void TreeViewEx::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        QTreeWidget::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0) return;
    // A notch is 120 units, and the division is on integers: 120 gives 3 steps, 240 gives 6, and
    // 60 from a fine-grained wheel gives 0, which max raises to 1 so that small movements still
    // scroll.
    const int steps = std::max(1, 3 * (std::abs(delta) / 120));
    const auto action = delta > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    for (int i = 0; i < steps; ++i) horizontalScrollBar()->triggerAction(action);
}

DesignSourcesPanel::MousePassthroughLabel::MousePassthroughLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

DesignSourcesPanel::DesignSourcesPanel(QWidget* parent) : QWidget(parent) {
    // The preferences are loaded here, before the window applies the right-pane line numbers.
    Theme::UiPrefs::Load();
    setAutoFillBackground(true);
    setAcceptDrops(false);

    m_header = new QLabel(QStringLiteral("▼  Design Sources"), this);
    m_header->setFixedHeight(21);
    m_header->setFont(QFont(QStringLiteral("Segoe UI"), 9, QFont::Bold));
    m_header->setContentsMargins(4, 3, 0, 0);
    m_header->setAutoFillBackground(true);
    m_close = new QLabel(QStringLiteral("✕"), m_header);
    m_close->setFixedWidth(24);
    m_close->setFont(QFont(QStringLiteral("Segoe UI"), 9));
    m_close->setAlignment(Qt::AlignCenter);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoFillBackground(true);
    m_close->installEventFilter(this);
    m_header->installEventFilter(this);
    auto* headerLayout = new QHBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addStretch();
    headerLayout->addWidget(m_close);

    m_host = new QWidget(this);
    m_host->setAutoFillBackground(true);
    m_tree = new TreeViewEx(m_host);
    m_tree->setItemDelegate(new ItemDelegate(this));
    m_tree->setFont(TreeFont());
    m_tree->setIconSize(QSize(16, 16));
    // The view opens no context menu of its own; menus over the tree come from eventFilter, on the
    // right button's release.
    m_tree->setContextMenuPolicy(Qt::PreventContextMenu);
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);
    m_hint = new MousePassthroughLabel(m_host);
    m_hint->setText(QStringLiteral("拖放 .v/.sv 文件或文件夹到此处\n或右键添加文件 / 文件夹"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setAutoFillBackground(true);
    auto* hostLayout = new QGridLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    hostLayout->addWidget(m_tree, 0, 0);
    // Tree and hint share one grid cell, and the hint, created later, lies on top. It lets the
    // mouse through, so a right-click on the empty panel still reaches the viewport's filter.
    hostLayout->addWidget(m_hint, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_host, 1);

    // The order must match kIconKeys, since CreateTreeNode uses one index for both the icon and
    // its key.
    m_icons[0] = DrawIcon(true, QColor(255, 215, 0), QColor(218, 165, 32));
    m_icons[1] = DrawIcon(true, QColor(50, 205, 50), QColor(46, 139, 87));
    m_icons[2] = DrawIcon(false, QColor(173, 216, 230), QColor(135, 206, 235));
    m_icons[3] = DrawIcon(false, QColor(50, 205, 50), QColor(46, 139, 87));
    RefreshColors();
    UpdateHint();
}

// An open menu is a child that goes after this panel's own part: its destroyed handler must not
// reach a half-destroyed panel.
DesignSourcesPanel::~DesignSourcesPanel() {
    for (QMenu* menu : findChildren<QMenu*>()) disconnect(menu, &QObject::destroyed, this, nullptr);
}

bool DesignSourcesPanel::eventFilter(QObject* watched, QEvent* event) {
    if (!m_tree) return QWidget::eventFilter(watched, event);  // still being built
    if (watched == m_tree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            // A left press is only observed: control falls through to the base call, so the view
            // still gets the press. The double-click and the right release below are consumed.
            if (e->button() == Qt::LeftButton) OnLeftButtonDown(e->position().toPoint(), e->modifiers());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            // Taken here, so the view never expands or collapses on it.
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton) OnItemDoubleClicked(m_tree->itemAt(e->position().toPoint()));
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::RightButton) {
                OnRightButtonUp(e->position().toPoint());
                return true;
            }
        }
    } else if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            ActivateNode(SelectedNode(), false);
            return true;
        }
    } else if (watched == m_header && event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        ShowMenu(BuildBlankMenu(), QCursor::pos());
        return true;
    }
    if (watched == m_close) {
        const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
        QPalette pal = m_close->palette();
        if (event->type() == QEvent::Enter) {
            pal.setColor(QPalette::WindowText, theme.TitleBarFg);
            m_close->setPalette(pal);
        } else if (event->type() == QEvent::Leave) {
            pal.setColor(QPalette::WindowText, CloseColor(theme.TitleBarFg));
            m_close->setPalette(pal);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            Q_EMIT ClosePanelRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString DesignSourcesPanel::NormCached(const QString& path) {
    auto it = m_normCache.constFind(path);
    if (it != m_normCache.constEnd()) return it.value();
    const QString norm = PathUtil::NormPath(path);
    m_normCache.insert(path, norm);
    return norm;
}

// Whatever refers to the old items is dropped around m_tree->clear(): the selection, anchor, index
// and marks hold item pointers that the rebuild would leave dangling. m_linked survives because it
// is a path, so a linked file stays linked in the new tree.
void DesignSourcesPanel::DisplayFileSets(const QList<FileSetGroup>& groups) {
    CloseOpenMenu();
    ++m_displays;
    m_selection.clear();
    m_anchor = nullptr;
    FileUtil::ClearEncodingCache();
    m_itemIndex.clear();
    m_nonUtf8.clear();
    m_normCache.clear();
    m_singleResult = groups.size() == 1 ? groups.front().Result : nullptr;
    // The new groups are kept before the old ones go: an argument may be the displayed list.
    const QList<FileSetGroup> shown = groups;
    // The old constraint nodes move aside and live until this function returns, past the clearing
    // of the items that point at them, while m_xdcNodes starts empty for the new ones.
    std::vector<std::unique_ptr<HierarchyNode>> oldXdc;
    oldXdc.swap(m_xdcNodes);

    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_marks.clear();
    m_markedItems.clear();
    m_groups = shown;
    int count = 0;
    QList<QTreeWidgetItem*> top;
    QList<QTreeWidgetItem*> groupItems;
    for (int g = 0; g < m_groups.size(); ++g) {
        const FileSetGroup& group = m_groups.at(g);
        if (group.Set.SourcePath.isEmpty()) continue;
        auto* item = new QTreeWidgetItem;
        item->setText(0, FileNameOf(group.Set.SourcePath));
        // The position in m_groups is stored, not the row: with a direct group at 0 and filelists
        // at 1 and 2, the first row holds 1. GroupOf uses it as an index.
        item->setData(0, GroupRole, g);
        item->setForeground(0, kGroupGreen);
        QFont bold = m_tree->font();
        bold.setBold(true);
        item->setFont(0, bold);
        item->setToolTip(0, group.Set.SourcePath);
        count += AppendGroupContents(group, item, top);
        top.append(item);
        groupItems.append(item);
    }
    for (const FileSetGroup& group : m_groups)
        if (group.Set.SourcePath.isEmpty()) count += AppendGroupContents(group, nullptr, top);
    m_tree->addTopLevelItems(top);
    // Roots, their direct children and the group items come up expanded.
    for (QTreeWidgetItem* item : top) {
        // An item can only be expanded once it is in a tree, so this has to follow
        // addTopLevelItems.
        item->setExpanded(true);
        const bool group = item->data(0, GroupRole).isValid();
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            child->setExpanded(true);
            if (!group) continue;
            // A group item adds a level above its roots, so one more level is opened: set, root
            // and the root's children, the same module depth as for direct files.
            for (int j = 0; j < child->childCount(); ++j) child->child(j)->setExpanded(true);
        }
    }
    FitColumnWidth();
    m_tree->setUpdatesEnabled(true);
    m_normCache.clear();
    // The count leaves out group items and notes. A root with three descendants plus one
    // constraint file shows 5.
    m_header->setText(QStringLiteral("▼  Design Sources (%1)").arg(count));
    UpdateHint();
}

int DesignSourcesPanel::TextWidth(const QString& text, bool bold) {
    QHash<QString, int>& cache = bold ? m_boldWidths : m_textWidths;
    auto it = cache.constFind(text);
    if (it != cache.constEnd()) return it.value();
    QFont font = m_tree->font();
    font.setBold(bold);
    const int w = QFontMetrics(font).horizontalAdvance(text);
    cache.insert(text, w);
    return w;
}

// Collapsed rows are measured too, so opening a branch needs no new width. Each level costs one
// indentation: with an indentation of 20, icons of 16 and a text of 100, a top-level row needs 20
// + 16 + 12 + 100 = 148 and a row two levels down 188. Group rows are measured in bold, the font
// they are given.
void DesignSourcesPanel::FitColumnWidth() {
    const int indent = m_tree->indentation();
    int widest = 0;
    std::vector<std::pair<QTreeWidgetItem*, int>> stack;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) stack.push_back({m_tree->topLevelItem(i), 1});
    while (!stack.empty()) {
        const auto [item, depth] = stack.back();
        stack.pop_back();
        const bool group = item->data(0, GroupRole).isValid();
        widest = std::max(widest, depth * indent + m_tree->iconSize().width() + 12 + TextWidth(item->text(0), group));
        for (int i = 0; i < item->childCount(); ++i) stack.push_back({item->child(i), depth + 1});
    }
    m_tree->setColumnWidth(0, widest);
}

void DesignSourcesPanel::AddItem(QTreeWidgetItem* item, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& top) {
    if (parent)
        parent->addChild(item);
    else
        top.append(item);
}

// The order is notes, module trees, loose files, constraint files, missing constraint files, then
// other missing files. The return value counts nodes, not notes, and a root counts with its whole
// subtree. Without a result the notes and constraint files still appear.
int DesignSourcesPanel::AppendGroupContents(const FileSetGroup& group, QTreeWidgetItem* parent,
                                            QList<QTreeWidgetItem*>& top) {
    int count = 0;
    // Why entries of the filelist read nothing, first under the set; no node of the tree.
    for (const QString& note : group.Set.Notes) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("⚠️ ") + note);
        item->setToolTip(0, note);
        item->setForeground(0, QColor(255, 180, 0));
        AddItem(item, parent, top);
    }
    const HierarchyResult* result = group.Result.get();
    if (result) {
        for (const auto& root : result->Roots) {
            AddItem(CreateTreeNode(*root, result), parent, top);
            count += SubtreeCount(*root);
        }
        for (const auto& leaf : result->FileLeaves) {
            // Missing files wait for the last loop, and constraint files come from the set's own
            // lists below; taking them here as well could list them twice.
            if (leaf->Status == NodeStatus::MissingFile || FileKinds::Is(FileKind::Xdc, leaf->File)) continue;
            AddItem(CreateTreeNode(*leaf, result), parent, top);
            ++count;
        }
    }
    for (const QString& path : group.Set.Files) {
        if (!FileKinds::Is(FileKind::Xdc, path)) continue;
        AddItem(CreateTreeNode(*CreateXdcNode(path, NodeStatus::FileOnly), result), parent, top);
        ++count;
    }
    for (const QString& path : group.Set.Missing) {
        if (!FileKinds::Is(FileKind::Xdc, path)) continue;
        AddItem(CreateTreeNode(*CreateXdcNode(path, NodeStatus::MissingFile), result), parent, top);
        ++count;
    }
    if (result) {
        for (const auto& leaf : result->FileLeaves) {
            if (leaf->Status != NodeStatus::MissingFile || FileKinds::Is(FileKind::Xdc, leaf->File)) continue;
            AddItem(CreateTreeNode(*leaf, result), parent, top);
            ++count;
        }
    }
    return count;
}

// The tree item keeps the returned address. Each node is allocated on its own, so growing
// m_xdcNodes moves only the pointers to the nodes and the address stays valid.
HierarchyNode* DesignSourcesPanel::CreateXdcNode(const QString& path, NodeStatus status) {
    auto node = std::make_unique<HierarchyNode>();
    node->Module = BaseNameOf(path);
    node->File = path;
    node->Status = status;
    m_xdcNodes.push_back(std::move(node));
    return m_xdcNodes.back().get();
}

QTreeWidgetItem* DesignSourcesPanel::CreateTreeNode(const HierarchyNode& node, const HierarchyResult* result) {
    auto* item = new QTreeWidgetItem;
    const QString label = FormatNodeLabel(node, result);
    item->setText(0, label);
    item->setToolTip(0, label);
    // Only the address is stored; the item does not own the node. Notes and group items never get
    // this role, which is how NodeOf tells them apart from nodes.
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    bool nonUtf8 = false;
    if (!node.File.isEmpty()) {
        const QString norm = NormCached(node.File);
        item->setData(0, PathRole, norm);
        m_itemIndex[norm].append(item);
        if (m_nonUtf8.contains(norm)) {
            nonUtf8 = true;
        } else if (node.Status != NodeStatus::MissingFile && QFileInfo(node.File).isFile()) {
            // When detection throws a FileError, nonUtf8 stays false and the row is still made,
            // without the encoding colour. UTF-8 with a byte-order mark is flagged like UTF-16 and
            // GBK, although it is UTF-8.
            try {
                const TextEncoding enc = FileUtil::DetectEncodingCached(node.File);
                nonUtf8 = enc == TextEncoding::Utf8Bom || enc == TextEncoding::Utf16Le ||
                          enc == TextEncoding::Utf16Be || enc == TextEncoding::Gbk;
            } catch (const FileError&) {
            }
            if (nonUtf8) m_nonUtf8.insert(norm);
        }
    }
    // 2 is the default, also without a result. An external module takes 3 before the roots are
    // looked at. Otherwise a node that matches the first root gets 0 and one that matches a later
    // root gets 1.
    int icon = 2;
    if (node.Status == NodeStatus::KnownExternal) {
        icon = 3;
    } else if (result && !result->Roots.empty()) {
        if (SameRoot(node, *result->Roots.front())) {
            icon = 0;
        } else {
            for (const auto& root : result->Roots)
                if (SameRoot(node, *root)) icon = 1;
        }
    }
    item->setIcon(0, m_icons[icon]);
    item->setData(0, IconRole, QString::fromLatin1(kIconKeys[icon]));
    item->setForeground(0, StateColorForNode(node, Theme::ColorTheme::Current().TreeFg, nonUtf8));
    for (const auto& child : node.Children) {
        // A hidden child takes its subtree with it. The test is on children only, so a node handed
        // in by AppendGroupContents gets an item whatever its status.
        if (m_hideUndefined && child->Status == NodeStatus::UndefinedModule) continue;
        item->addChild(CreateTreeNode(*child, result));
    }
    return item;
}

// A module named like its file shows only the file: "fifo" in fifo.v gives "fifo.v". In mem.v it
// gives "fifo (mem.v)", and if fifo.v holds several modules, "fifo (fifo.v)". A missing file is
// shown in brackets with its path. The instance goes in front of the interface prefix, as in "u0 :
// interface bus.sv", and the suffix comes last.
QString DesignSourcesPanel::FormatNodeLabel(const HierarchyNode& node, const HierarchyResult* result) {
    const QString module = node.Module.isNull() ? QStringLiteral("???") : node.Module;
    QString file;
    const bool missing = node.Status == NodeStatus::MissingFile;
    if (missing)
        file = node.File.isEmpty() ? QStringLiteral("???") : node.File;  // the path looked for
    else if (!node.File.isEmpty())
        file = FileNameOf(node.File);
    else if (node.Status == NodeStatus::KnownExternal)
        file = IpXpmRecognizer::IsXpm(module) ? QStringLiteral("XPM") : QStringLiteral("IP");
    else
        file = QStringLiteral("???");
    bool showFile = node.File.isEmpty() || missing;
    if (!showFile) {
        showFile = !HdlName::Equal(module, BaseNameOf(node.File)) ||
                   (result && result->FileModuleCount.value(node.File) > 1);
    }
    QString label = showFile ? module + QStringLiteral(" (") + file + QLatin1Char(')') : file;
    if (node.Interface) label = QStringLiteral("interface ") + label;
    if (!node.Instance.isEmpty() && Theme::UiPrefs::TreeShowInstance) label = node.Instance + QStringLiteral(" : ") + label;
    label += NodeLabelSuffix(node);
    return label;
}

// The order of the tests is the priority: a cyclic node in a GBK file shows the cycle colour, and
// the encoding colour appears only when the status asks for none.
QColor DesignSourcesPanel::StateColorForNode(const HierarchyNode& node, const QColor& fallback, bool nonUtf8) {
    if (node.Status == NodeStatus::UndefinedModule || node.Status == NodeStatus::MissingFile)
        return QColor(255, 128, 128);
    if (node.Status == NodeStatus::Cycle) return QColor(255, 200, 80);
    if (nonUtf8) return QColor(255, 220, 120);
    return fallback;
}

// The item pointers in m_selection, m_anchor and m_itemIndex go before m_tree->clear() deletes the
// items. m_xdcNodes goes after it, when no item points at a constraint node any more.
void DesignSourcesPanel::ClearTree() {
    CloseOpenMenu();
    ++m_displays;
    m_selection.clear();
    m_anchor = nullptr;
    m_groups.clear();
    m_singleResult.reset();
    m_itemIndex.clear();
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    m_marks.clear();
    m_markedItems.clear();
    m_tree->setUpdatesEnabled(true);
    m_xdcNodes.clear();
    m_header->setText(QStringLiteral("▼  Design Sources (0)"));
    UpdateHint();
}

void DesignSourcesPanel::UpdateHint() { m_hint->setVisible(m_tree->topLevelItemCount() == 0); }

// Reverses the cast made in CreateTreeNode. The pointer must not be kept past the next display or
// clear, which may free the node.
HierarchyNode* DesignSourcesPanel::NodeOf(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    const QVariant v = item->data(0, NodeRole);
    return v.isValid() ? reinterpret_cast<HierarchyNode*>(v.value<quintptr>()) : nullptr;
}

const FileSetGroup* DesignSourcesPanel::GroupOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    const QVariant v = item->data(0, GroupRole);
    if (!v.isValid()) return nullptr;
    const int g = v.toInt();
    return g >= 0 && g < m_groups.size() ? &m_groups.at(g) : nullptr;
}

HierarchyNode* DesignSourcesPanel::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    return selected.isEmpty() ? nullptr : NodeOf(selected.front());
}

QList<QTreeWidgetItem*> DesignSourcesPanel::ItemsForFile(const QString& path) const {
    // Normalised directly, because m_normCache is emptied after each rebuild and this method is
    // const. An unknown file gives an empty list.
    return m_itemIndex.value(PathUtil::NormPath(path));
}

QString DesignSourcesPanel::IconKeyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, IconRole).toString() : QString();
}

bool DesignSourcesPanel::IsNonUtf8(const QString& path) const { return m_nonUtf8.contains(PathUtil::NormPath(path)); }

// Works from the stored paths and m_nonUtf8, without reading files. Group items and notes have no
// node and keep their own colours. Children are pushed last to first so that rows are visited from
// top to bottom.
void DesignSourcesPanel::UpdateAllNodeColors() {
    const QColor fallback = Theme::ColorTheme::Current().TreeFg;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(m_tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        if (const HierarchyNode* node = NodeOf(item)) {
            const bool nonUtf8 = m_nonUtf8.contains(item->data(0, PathRole).toString());
            item->setForeground(0, StateColorForNode(*node, fallback, nonUtf8));
        }
        for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
    }
}

void DesignSourcesPanel::RefreshColors() {
    m_textWidths.clear();
    m_boldWidths.clear();
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, theme.PanelBg);
    setPalette(pal);
    QPalette hp = m_header->palette();
    hp.setColor(QPalette::Window, theme.TitleBarBg);
    hp.setColor(QPalette::WindowText, theme.TitleBarFg);
    m_header->setPalette(hp);
    QPalette cp = m_close->palette();
    cp.setColor(QPalette::Window, theme.TitleBarBg);
    cp.setColor(QPalette::WindowText, CloseColor(theme.TitleBarFg));
    m_close->setPalette(cp);
    QPalette tp = m_tree->palette();
    tp.setColor(QPalette::Base, theme.TreeBg);
    tp.setColor(QPalette::Window, theme.TreeBg);
    tp.setColor(QPalette::Text, theme.TreeFg);
    m_tree->setPalette(tp);
    QPalette sp = m_host->palette();
    sp.setColor(QPalette::Window, theme.TreeBg);
    m_host->setPalette(sp);
    QPalette np = m_hint->palette();
    np.setColor(QPalette::Window, theme.TreeBg);
    // The background's mean brightness picks the contrast: (250, 250, 240) has a mean of 246 and
    // gets dark grey text, while (30, 30, 30) gets light grey. Exactly 128 counts as dark.
    const int mean = (theme.TreeBg.red() + theme.TreeBg.green() + theme.TreeBg.blue()) / 3;
    np.setColor(QPalette::WindowText, mean > 128 ? QColor(110, 110, 110) : QColor(220, 220, 220));
    m_hint->setPalette(np);
    m_tree->setUpdatesEnabled(false);
    // Node items carry an explicit foreground that overrides the palette, so a new text colour
    // reaches them only this way.
    UpdateAllNodeColors();
    m_tree->setUpdatesEnabled(true);
    update();
}

// A missing path and an empty one both clear the link. Rows of the old and the new file are
// repainted together, so the old mark goes away as the new one appears.
void DesignSourcesPanel::HighlightNodeByFile(const std::optional<QString>& path) {
    const QString old = m_linked;
    m_linked = path && !path->isEmpty() ? PathUtil::NormPath(*path) : QString();
    QRegion region;
    for (const QString& file : {old, m_linked}) {
        if (file.isEmpty()) continue;
        for (QTreeWidgetItem* item : m_itemIndex.value(file)) {
            const QRect r = m_tree->visualItemRect(item);
            if (!r.isEmpty()) region += r;
        }
    }
    if (region.isEmpty())
        m_tree->viewport()->update();
    else
        m_tree->viewport()->update(region);
    if (m_linked.isEmpty() || m_tree->topLevelItemCount() == 0) return;
    const QList<QTreeWidgetItem*> items = m_itemIndex.value(m_linked);
    if (!items.isEmpty()) m_tree->scrollToItem(items.front());
}

// Paths are compared as spelled, not normalised. Entries the caller already put in `list` count as
// present, so one list can collect the files of several nodes.
void DesignSourcesPanel::CollectFiles(const HierarchyNode* node, QStringList& list) {
    if (!node) return;
    if (!node->File.isEmpty() && !list.contains(node->File)) list.append(node->File);
    for (const auto& child : node->Children) CollectFiles(child.get(), list);
}

bool DesignSourcesPanel::IsFileUnderNode(const HierarchyNode* node, const QString& path) {
    if (!node) return false;
    if (node->File == path) return true;
    for (const auto& child : node->Children)
        if (IsFileUnderNode(child.get(), path)) return true;
    return false;
}

// Makes two passes over m_groups: with filelist true, isEmpty() != filelist holds for groups that
// have a source path, with false for those that have none. The path must be spelled as in the
// nodes and sets.
const FileSetGroup* DesignSourcesPanel::FindGroupForFile(const QString& path) const {
    // An empty path would otherwise match a node whose File is empty.
    if (path.isEmpty()) return nullptr;
    const auto holds = [&](const FileSetGroup& group) {
        if (!group.Result) return false;
        for (const auto& root : group.Result->Roots)
            if (IsFileUnderNode(root.get(), path)) return true;
        for (const auto& leaf : group.Result->FileLeaves)
            if (leaf->File == path) return true;
        return group.Set.Files.contains(path) || group.Set.Missing.contains(path);
    };
    // The order of the tree: filelist groups, then the directly added files.
    for (const bool filelist : {true, false})
        for (const FileSetGroup& group : m_groups)
            if (group.Set.SourcePath.isEmpty() != filelist && holds(group)) return &group;
    return nullptr;
}

// Compares addresses, not paths, because two groups may hold nodes of the same file. Constraint
// nodes live in m_xdcNodes, outside the results, so they give null.
const FileSetGroup* DesignSourcesPanel::GroupHoldingNode(const HierarchyNode* node) const {
    if (!node) return nullptr;
    const auto under = [node](const HierarchyNode* top) {
        std::vector<const HierarchyNode*> pending{top};
        while (!pending.empty()) {
            const HierarchyNode* n = pending.back();
            pending.pop_back();
            if (n == node) return true;
            for (const auto& child : n->Children) pending.push_back(child.get());
        }
        return false;
    };
    for (const FileSetGroup& group : m_groups) {
        if (!group.Result) continue;
        for (const auto* list : {&group.Result->Roots, &group.Result->FileLeaves})
            for (const auto& top : *list)
                if (under(top.get())) return &group;
    }
    return nullptr;
}

// Edits m_nonUtf8 and recolours the rows from it; the files themselves are not read again here.
// The paths go through NormPath to match the keys CreateTreeNode stored.
void DesignSourcesPanel::NotifyFilesConverted(const QStringList& paths) {
    bool removed = false;
    for (const QString& p : paths)
        if (!p.isEmpty() && m_nonUtf8.remove(PathUtil::NormPath(p))) removed = true;
    if (!removed || m_tree->topLevelItemCount() == 0) return;
    m_tree->setUpdatesEnabled(false);
    UpdateAllNodeColors();
    m_tree->setUpdatesEnabled(true);
}

// TreeFontSize must be set before TreeFont() reads it, and both width caches must be emptied
// before FitColumnWidth, which would otherwise fit the column to the old font.
void DesignSourcesPanel::SetTreeFontSize(int size) {
    if (size < 9 || size > 12) return;
    Theme::UiPrefs::TreeFontSize = size;
    Theme::UiPrefs::Save();
    m_tree->setFont(TreeFont());
    m_textWidths.clear();
    m_boldWidths.clear();
    FitColumnWidth();
}

// Hidden modules have no items that could be shown again, so a change of m_hideUndefined takes
// effect only through a rebuild.
void DesignSourcesPanel::ApplyUndefinedNodesVisibility() {
    Redisplay();
}

void DesignSourcesPanel::Redisplay() {
    // The rebuild clears the selection and puts the expansion back to its defaults. With no groups
    // displayed there is nothing to rebuild.
    if (!m_groups.isEmpty()) DisplayFileSets(m_groups);
}
