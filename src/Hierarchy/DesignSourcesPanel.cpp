#include "Hierarchy/DesignSourcesPanel.h"

#include "Editor/FileUtil.h"
#include "Editor/MenuPick.h"
#include "Editor/PathUtil.h"
#include "Platform/Prompt.h"
#include "Hierarchy/HdlName.h"
#include "Hierarchy/IpXpmRecognizer.h"
#include "Base/ColorTheme.h"
#include "Base/FileKinds.h"
#include "Base/UiPrefs.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

enum Role { NodeRole = Qt::UserRole, GroupRole, PathRole, IconRole };

const char* const kIconKeys[4] = {"top", "subtop", "normal", "knownExternal"};

const QColor kGroupGreen(80, 180, 90);
const QColor kSelectedBg(0, 122, 204);
const QColor kLinkedBg(0, 76, 130);

QString FileNameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QString BaseNameOf(const QString& path) {
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

int SubtreeCount(const HierarchyNode& node) {
    int n = 1;
    for (const auto& child : node.Children) n += SubtreeCount(*child);
    return n;
}

bool SameRoot(const HierarchyNode& a, const HierarchyNode& b) {
    return &a == &b || (HdlName::Equal(a.Module, b.Module) && a.File == b.File);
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
    const int steps = std::max(1, 3 * (std::abs(delta) / 120));
    const auto action = delta > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub;
    for (int i = 0; i < steps; ++i) horizontalScrollBar()->triggerAction(action);
}

DesignSourcesPanel::MousePassthroughLabel::MousePassthroughLabel(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Paints item text and backgrounds; the view draws lines, buttons and images.
class DesignSourcesPanel::ItemDelegate : public QStyledItemDelegate {
public:
    explicit ItemDelegate(DesignSourcesPanel* panel) : QStyledItemDelegate(panel), m_panel(panel) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(22);
        return s;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget* view = opt.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        const QRect iconRect = style->subElementRect(QStyle::SE_ItemViewItemDecoration, &opt, view);
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        if (!opt.icon.isNull()) opt.icon.paint(painter, iconRect);

        const bool selected = (opt.state & QStyle::State_Selected) != 0 ||
                              m_panel->m_selection.contains(m_panel->m_tree->itemFromIndex(index));
        const QString path = index.data(PathRole).toString();
        const bool linked = !path.isEmpty() && path == m_panel->m_linked;
        const QColor back = m_panel->m_tree->palette().color(QPalette::Base);
        painter->fillRect(textRect, selected ? kSelectedBg : linked ? kLinkedBg : back);

        const bool group = index.data(GroupRole).isValid();
        if (group && index.model()->hasChildren(index)) {
            const int x = textRect.left();
            const int top = textRect.top() + (textRect.height() - 16) / 2;
            painter->fillRect(QRect(x - 16, top, 16, 16), back);
            painter->fillRect(QRect(x - 13, textRect.top() + (textRect.height() - 16) / 2 + 3, 9, 9), kGroupGreen);
        }
        QColor fore = selected || linked ? QColor(Qt::white)
                                         : index.data(Qt::ForegroundRole).value<QBrush>().color();
        painter->save();
        painter->setPen(fore);
        painter->setFont(opt.font);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, opt.text);
        painter->restore();
        if (const SignalMark* mark = m_panel->MarkOf(m_panel->m_tree->itemFromIndex(index)))
            DrawMark(painter, *mark, textRect, opt);
    }

    void DrawMark(QPainter* painter, const SignalMark& mark, const QRect& rect, const QStyleOptionViewItem& opt) const {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        const int w = m_panel->TextWidth(opt.text, opt.font.bold());
        const QString count = mark.Count > 0 ? QStringLiteral(" [%1]").arg(mark.Count) : QString();
        int a = 0;
        if (!count.isEmpty()) {
            painter->setFont(opt.font);
            painter->setPen(mark.Color);
            const QRect box(rect.left() + w, rect.top(), std::max(rect.width() - w + 30, 40), rect.height());
            painter->drawText(box, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, count);
            a = QFontMetrics(opt.font).horizontalAdvance(count);
        }
        const QPointF origin(rect.left() + w + a + (count.isEmpty() ? 6 : 10), rect.top() + rect.height() / 2);
        if (mark.NoDirection) {
            QColor colour = mark.Color;
            double width = 1.5;
            if (mark.DrivenWithoutDirection) {
                width = 3;
                colour = mark.Aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
            }
            painter->setPen(QPen(colour, width));
            painter->drawLine(origin, origin + QPointF(16, 0));
        } else {
            const QString shape = mark.CurrentFileInput ? QStringLiteral("output") : mark.Direction;
            const bool thick = mark.CurrentFileInput || mark.Driver || mark.TopInput;
            painter->setPen(QPen(mark.Color, thick ? 3 : 1.5));
            const QList<QLineF> lines = ArrowSegments(shape, origin);
            if (!lines.isEmpty()) painter->drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        painter->restore();
    }

private:
    DesignSourcesPanel* m_panel;
};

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
    hostLayout->addWidget(m_hint, 0, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_host, 1);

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

void DesignSourcesPanel::SetOpenMenu(QMenu* menu) { m_openMenu = menu; }

void DesignSourcesPanel::CloseOpenMenu() {
    if (!m_openMenu) return;
    QMenu* menu = m_openMenu;
    m_openMenu = nullptr;
    menu->close();
}

QString DesignSourcesPanel::NormCached(const QString& path) {
    auto it = m_normCache.constFind(path);
    if (it != m_normCache.constEnd()) return it.value();
    const QString norm = PathUtil::NormPath(path);
    m_normCache.insert(path, norm);
    return norm;
}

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
        item->setExpanded(true);
        const bool group = item->data(0, GroupRole).isValid();
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            child->setExpanded(true);
            if (!group) continue;
            for (int j = 0; j < child->childCount(); ++j) child->child(j)->setExpanded(true);
        }
    }
    FitColumnWidth();
    m_tree->setUpdatesEnabled(true);
    m_normCache.clear();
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

int DesignSourcesPanel::AppendGroupContents(const FileSetGroup& group, QTreeWidgetItem* parent,
                                            QList<QTreeWidgetItem*>& top) {
    int count = 0;
    const HierarchyResult* result = group.Result.get();
    if (result) {
        for (const auto& root : result->Roots) {
            AddItem(CreateTreeNode(*root, result), parent, top);
            count += SubtreeCount(*root);
        }
        for (const auto& leaf : result->FileLeaves) {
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
    item->setData(0, NodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(&node)));
    bool nonUtf8 = false;
    if (!node.File.isEmpty()) {
        const QString norm = NormCached(node.File);
        item->setData(0, PathRole, norm);
        m_itemIndex[norm].append(item);
        if (m_nonUtf8.contains(norm)) {
            nonUtf8 = true;
        } else if (node.Status != NodeStatus::MissingFile && QFileInfo(node.File).isFile()) {
            try {
                const TextEncoding enc = FileUtil::DetectEncodingCached(node.File);
                nonUtf8 = enc == TextEncoding::Utf8Bom || enc == TextEncoding::Utf16Le ||
                          enc == TextEncoding::Utf16Be || enc == TextEncoding::Gbk;
            } catch (const FileError&) {
            }
            if (nonUtf8) m_nonUtf8.insert(norm);
        }
    }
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
        if (m_hideUndefined && child->Status == NodeStatus::UndefinedModule) continue;
        item->addChild(CreateTreeNode(*child, result));
    }
    return item;
}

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

QColor DesignSourcesPanel::StateColorForNode(const HierarchyNode& node, const QColor& fallback, bool nonUtf8) {
    if (node.Status == NodeStatus::UndefinedModule || node.Status == NodeStatus::MissingFile)
        return QColor(255, 128, 128);
    if (node.Status == NodeStatus::Cycle) return QColor(255, 200, 80);
    if (nonUtf8) return QColor(255, 220, 120);
    return fallback;
}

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
    return m_itemIndex.value(PathUtil::NormPath(path));
}

QString DesignSourcesPanel::IconKeyOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, IconRole).toString() : QString();
}

bool DesignSourcesPanel::IsNonUtf8(const QString& path) const { return m_nonUtf8.contains(PathUtil::NormPath(path)); }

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
    const int mean = (theme.TreeBg.red() + theme.TreeBg.green() + theme.TreeBg.blue()) / 3;
    np.setColor(QPalette::WindowText, mean > 128 ? QColor(110, 110, 110) : QColor(220, 220, 220));
    m_hint->setPalette(np);
    m_tree->setUpdatesEnabled(false);
    UpdateAllNodeColors();
    m_tree->setUpdatesEnabled(true);
    update();
}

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

const FileSetGroup* DesignSourcesPanel::FindGroupForFile(const QString& path) const {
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

void DesignSourcesPanel::NotifyFilesConverted(const QStringList& paths) {
    bool removed = false;
    for (const QString& p : paths)
        if (!p.isEmpty() && m_nonUtf8.remove(PathUtil::NormPath(p))) removed = true;
    if (!removed || m_tree->topLevelItemCount() == 0) return;
    m_tree->setUpdatesEnabled(false);
    UpdateAllNodeColors();
    m_tree->setUpdatesEnabled(true);
}

void DesignSourcesPanel::SetTreeFontSize(int size) {
    if (size < 9 || size > 12) return;
    Theme::UiPrefs::TreeFontSize = size;
    Theme::UiPrefs::Save();
    m_tree->setFont(TreeFont());
    m_textWidths.clear();
    m_boldWidths.clear();
    FitColumnWidth();
}

void DesignSourcesPanel::ApplyUndefinedNodesVisibility() {
    Redisplay();
}

void DesignSourcesPanel::Redisplay() {
    if (!m_groups.isEmpty()) DisplayFileSets(m_groups);
}

// ---------------------------------------------------------------------------------------------
// Input

void DesignSourcesPanel::ClearSelectionSet() {
    if (m_selection.isEmpty() && !m_anchor) return;
    m_selection.clear();
    m_anchor = nullptr;
    m_tree->viewport()->update();
}

QList<QTreeWidgetItem*> DesignSourcesPanel::PreOrderItems() const {
    QList<QTreeWidgetItem*> out;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i) stack.push_back(m_tree->topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* item = stack.back();
        stack.pop_back();
        out.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i) stack.push_back(item->child(i));
    }
    return out;
}

QTreeWidgetItem* DesignSourcesPanel::ItemOnRow(const QPoint& pos) const {
    if (QTreeWidgetItem* item = m_tree->itemAt(pos)) return item;
    // Right of the column the row still belongs to its item.
    const int right = m_tree->header()->sectionViewportPosition(0) + m_tree->columnWidth(0) - 1;
    return pos.x() > right ? m_tree->itemAt(QPoint(right, pos.y())) : nullptr;
}

void DesignSourcesPanel::OnLeftButtonDown(const QPoint& pos, Qt::KeyboardModifiers mods) {
    QTreeWidgetItem* item = ItemOnRow(pos);
    if (!item) {
        ClearSelectionSet();
        return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (shift && m_anchor) {
        const QList<QTreeWidgetItem*> all = PreOrderItems();
        const qsizetype a = all.indexOf(m_anchor);
        const qsizetype b = all.indexOf(item);
        m_selection.clear();
        if (a >= 0 && b >= 0) m_selection = all.mid(std::min(a, b), std::abs(a - b) + 1);
    } else if (ctrl && !shift) {
        if (!m_selection.removeOne(item)) m_selection.append(item);
    } else {
        m_selection = {item};
        m_anchor = item;
    }
    m_tree->viewport()->update();
}

void DesignSourcesPanel::OnRightButtonUp(const QPoint& pos) {
    const QPoint global = m_tree->viewport()->mapToGlobal(pos);
    QTreeWidgetItem* item = ItemOnRow(pos);
    if (!item) {
        ClearSelectionSet();
        ShowMenu(BuildBlankMenu(), global);
        return;
    }
    const bool group = GroupOf(item) != nullptr;
    bool blank = false;
    if (!group) {
        const QRect r = m_tree->visualItemRect(item);
        const QFont font = item->font(0);
        const int textRight = r.left() + m_tree->iconSize().width() + 8 +
                              QFontMetrics(font).horizontalAdvance(item->text(0)) + 4;
        blank = pos.x() > textRight;
    }
    if (!m_selection.contains(item)) ClearSelectionSet();
    m_tree->setCurrentItem(item);
    if (blank) {
        ShowMenu(BuildBlankMenu(), global);
    } else if (group) {
        ShowMenu(BuildGroupMenu(item), global);
    } else {
        int nodes = 0;
        for (QTreeWidgetItem* s : m_selection)
            if (NodeOf(s)) ++nodes;
        ShowMenu(nodes >= 2 ? BuildMultiMenu() : BuildNodeMenu(item), global);
    }
}

void DesignSourcesPanel::OnItemDoubleClicked(QTreeWidgetItem* item) {
    if (!item) return;
    if (const FileSetGroup* group = GroupOf(item)) {
        if (!group->Set.SourcePath.isEmpty()) Q_EMIT NodeActivated(group->Set.SourcePath, 0, true);
        return;
    }
    ActivateNode(NodeOf(item), item->parent() == nullptr);
}

void DesignSourcesPanel::ActivateNode(const HierarchyNode* node, bool keepPosition) {
    if (!node) return;
    auto say = [this](const QString& text) {
        if (StatusSink) StatusSink(text);
    };
    if (node->Status == NodeStatus::MissingFile) {
        say(node->Module + QStringLiteral(" 文件不存在（filelist 列出但磁盘缺失）"));
    } else if (!node->File.isEmpty()) {
        // Copies: opening the file may run the event loop, and a rebuild then frees the node.
        const QString file = node->File;
        // A node below a parent opens at its own module's header: its Line belongs to the
        // parent's file.
        const int line = node->Instance.isEmpty() ? node->Line : std::max(node->ModuleLine, 1);
        Q_EMIT NodeActivated(file, line, keepPosition);
    } else if (node->Status == NodeStatus::KnownExternal) {
        say(node->Module + QStringLiteral(" 为官方 IP/XPM，无源文件可打开"));
    } else {
        say(node->Module + QStringLiteral(" 未找到源文件（未定义模块）"));
    }
}

// ---------------------------------------------------------------------------------------------
// Menus

QMenu* DesignSourcesPanel::NewMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setStyleSheet(QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 3px 0px; }")
                            .arg(palette().color(QPalette::Dark).name()));
    return menu;
}

QAction* DesignSourcesPanel::AddPick(QMenu* menu, const QString& caption, std::function<void()> pick) {
    // A pick may run the event loop (a dialog), which frees the closed menu; inside the menu's own
    // click that leaves the menu's code on freed memory. A tree replaced meanwhile drops the pick,
    // as it would have closed the menu.
    const quint64 shown = m_displays;
    return MenuPick::Add(menu, caption, this, [this, shown, pick = std::move(pick)] {
        if (shown == m_displays) pick();
    });
}

void DesignSourcesPanel::ShowMenu(QMenu* menu, const QPoint& globalPos) {
    CloseOpenMenu();
    m_openMenu = menu;
    connect(menu, &QObject::destroyed, this, [this, menu] {
        if (m_openMenu == menu) m_openMenu = nullptr;
    });
    menu->popup(globalPos);
}

void DesignSourcesPanel::AddSharedItems(QMenu* menu, bool instanceSwitch) {
    if (instanceSwitch) {
        AddPick(menu, Theme::UiPrefs::TreeShowInstance ? QStringLiteral("隐藏例化名") : QStringLiteral("显示例化名"),
                [this] {
                    Theme::UiPrefs::TreeShowInstance = !Theme::UiPrefs::TreeShowInstance;
                    Theme::UiPrefs::Save();
                    Redisplay();
                });
    }
    QMenu* sizes = menu->addMenu(QStringLiteral("字体大小"));
    for (int size = 9; size <= 12; ++size) {
        QAction* a = AddPick(sizes, QStringLiteral("%1 pt").arg(size), [this, size] { SetTreeFontSize(size); });
        a->setCheckable(true);
        a->setChecked(size == Theme::UiPrefs::TreeFontSize);
    }
}

QMenu* DesignSourcesPanel::BuildGroupMenu(QTreeWidgetItem* item) {
    QMenu* menu = NewMenu();
    const FileSetGroup* group = GroupOf(item);
    AddPick(menu, QStringLiteral("重新加载该文件集"), [this, group] { Q_EMIT ReloadFileSetRequested(&group->Set); });
    AddPick(menu, QStringLiteral("移出整个文件集"), [this, group] { Q_EMIT RemoveFileSetRequested(&group->Set); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("展开本节点"), [item] { item->setExpanded(true); });
    AddPick(menu, QStringLiteral("折叠本节点"), [item] { item->setExpanded(false); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    AddSharedItems(menu, false);
    return menu;
}

QMenu* DesignSourcesPanel::BuildNodeMenu(QTreeWidgetItem* item) {
    QMenu* menu = NewMenu();
    HierarchyNode* node = NodeOf(item);
    const QString file = node->File;
    const bool hasFile = !file.isEmpty();
    const bool defined = hasFile && node->Status != NodeStatus::UndefinedModule;
    const bool open = hasFile && OpenFileTest && OpenFileTest(file);
    const bool children = !node->Children.empty();
    const bool verilog = hasFile && VerilogFileTest && VerilogFileTest(file);
    const bool python = hasFile && PythonFileTest && PythonFileTest(file);
    // The group the node belongs to; a constraint node goes by its file.
    const FileSetGroup* group = GroupHoldingNode(node);
    if (!group) group = FindGroupForFile(file);
    const HierarchyResult* result = group ? group->Result.get() : m_singleResult.get();
    const bool isTop = result && !result->Roots.empty() && SameRoot(*node, *result->Roots.front());
    const FileSet* set = group ? &group->Set : nullptr;
    bool nonUtf8 = false;
    if (hasFile) {
        QStringList files;
        CollectFiles(node, files);
        for (const QString& f : files)
            if (m_nonUtf8.contains(PathUtil::NormPath(f))) nonUtf8 = true;
    }
    auto add = [&](const QString& caption, bool enabled, std::function<void()> action) {
        QAction* a = AddPick(menu, caption, std::move(action));
        a->setEnabled(enabled);
    };
    add(QStringLiteral("打开文件"), hasFile && !open, [this, node] { ActivateNode(node, false); });
    add(QStringLiteral("关闭文件"), open, [this, file] { Q_EMIT CloseFileRequested(file); });
    add(QStringLiteral("关闭所有"), children, [this, node] { Q_EMIT CloseAllChildrenRequested(node); });
    add(QStringLiteral("展开本节点"), children, [item] { item->setExpanded(true); });
    add(QStringLiteral("折叠本节点"), children, [item] { item->setExpanded(false); });
    menu->addSeparator();
    if (isTop && !result->AutoTop) {
        add(QStringLiteral("恢复自动顶层"), true, [this, set] { Q_EMIT SetTopRequested(set, QString()); });
    } else {
        const QString module = node->Module;
        add(QStringLiteral("设为顶层"), defined && !isTop, [this, set, module] { Q_EMIT SetTopRequested(set, module); });
    }
    add(QStringLiteral("复制模块名"), true, [module = node->Module] {
        if (!module.isEmpty())
            if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(module);
    });
    menu->addSeparator();
    add(QStringLiteral("Lint 文件"), hasFile, [this, file] { Q_EMIT LintFileRequested(file); });
    add(QStringLiteral("Lint 所有"), children, [this, node] { Q_EMIT LintAllRequested(node); });
    add(QStringLiteral("生成例化 (F6)"), verilog || python, [this, file] { Q_EMIT GenInstRequested(file); });
    add(QStringLiteral("生成 Testbench (F7)"), verilog, [this, file] { Q_EMIT GenTestbenchRequested(file); });
    add(QStringLiteral("格式化代码 (F8)"), verilog, [this, file] { Q_EMIT FormatCodeRequested(file); });
    add(QStringLiteral("生成 XDC (F9)"), verilog, [this, file] { Q_EMIT GenXdcRequested(file); });
    add(QStringLiteral("导出设计文档"), hasFile, [this, node] { Q_EMIT ExportDocRequested(node); });
    add(QStringLiteral("导出端口列表"), verilog, [this, file] { Q_EMIT ExportPortListRequested(file); });
    add(QStringLiteral("导出 filelist"), children, [this, node] { Q_EMIT ExportFilelistRequested(node); });
    add(QStringLiteral("移出文件"), hasFile, [this, file] { Q_EMIT RemoveFileRequested(file); });
    add(QStringLiteral("移出多个"), hasFile && children, [this, node] { Q_EMIT RemoveTreeRequested(node); });
    add(QStringLiteral("转码 GBK 文件为 UTF-8"), hasFile && nonUtf8, [this, node] { Q_EMIT BatchConvertRequested(node); });
    menu->addSeparator();
    add(QStringLiteral("刷新"), true, [this] { Q_EMIT RefreshClicked(); });
    AddSharedItems(menu, true);
    return menu;
}

QMenu* DesignSourcesPanel::BuildMultiMenu() {
    QMenu* menu = NewMenu();
    QList<HierarchyNode*> nodes;
    for (QTreeWidgetItem* item : m_selection)
        if (HierarchyNode* n = NodeOf(item)) nodes.append(n);
    AddPick(menu, QStringLiteral("移出选中 %1 个节点").arg(nodes.size()),
            [this, nodes] { Q_EMIT RemoveFilesRequested(nodes); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    return menu;
}

QMenu* DesignSourcesPanel::BuildBlankMenu() {
    QMenu* menu = NewMenu();
    AddPick(menu, QStringLiteral("添加文件..."), [this] { Q_EMIT AddFilesClicked(); });
    AddPick(menu, QStringLiteral("添加文件夹..."), [this] { Q_EMIT AddFolderClicked(); });
    AddPick(menu, QStringLiteral("添加 filelist(.f)..."), [this] { Q_EMIT AddFilelistClicked(); });
    AddPick(menu, QStringLiteral("刷新"), [this] { Q_EMIT RefreshClicked(); });
    menu->addSeparator();
    AddPick(menu, QStringLiteral("展开所有"), [this] { m_tree->expandAll(); });
    AddPick(menu, QStringLiteral("折叠所有"), [this] { m_tree->collapseAll(); });
    HierarchyNode* selected = NodeOf(m_tree->currentItem() && m_tree->currentItem()->isSelected() ? m_tree->currentItem()
                                                                                                   : nullptr);
    AddPick(menu, QStringLiteral("转码 GBK 文件为 UTF-8"), [this, selected] { Q_EMIT BatchConvertRequested(selected); })
        ->setEnabled(selected != nullptr);
    AddPick(menu, m_hideUndefined ? QStringLiteral("显示未定义模块") : QStringLiteral("不显示未定义模块"), [this] {
        m_hideUndefined = !m_hideUndefined;
        ApplyUndefinedNodesVisibility();
    })->setEnabled(HasUndefinedModule());
    menu->addSeparator();
    AddPick(menu, QStringLiteral("清空面板"), [this] { Q_EMIT ClearPanelRequested(); });
    AddPick(menu, QStringLiteral("关闭面板"), [this] { Q_EMIT ClosePanelRequested(); });
    menu->addSeparator();
    AddSharedItems(menu, true);
    return menu;
}

bool DesignSourcesPanel::HasUndefinedModule() const {
    auto holds = [](const HierarchyResult* r) {
        if (!r) return false;
        std::vector<const HierarchyNode*> stack;
        for (const auto& root : r->Roots) stack.push_back(root.get());
        while (!stack.empty()) {
            const HierarchyNode* n = stack.back();
            stack.pop_back();
            if (n->Status == NodeStatus::UndefinedModule) return true;
            for (const auto& c : n->Children) stack.push_back(c.get());
        }
        return false;
    };
    if (m_groups.isEmpty()) return holds(m_singleResult.get());
    for (const FileSetGroup& g : m_groups)
        if (holds(g.Result.get())) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Drops

bool DesignSourcesPanel::IsFilelistFile(const QString& path) { return FileKinds::Is(FileKind::Filelist, path); }

bool DesignSourcesPanel::AcceptsDrop(const QStringList& paths, const QPoint&) const {
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) return true;
        if (info.isFile() && (FileKinds::Is(FileKind::Hdl, p) || IsFilelistFile(p) || FileKinds::Is(FileKind::Xdc, p))) return true;
    }
    return false;
}

bool DesignSourcesPanel::HandleDrop(const QStringList& paths, const QPoint&) {
    QStringList hdl, filelists, xdc;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) {
            for (const QString& f : FileKinds::FolderFiles(p)) {
                if (FileKinds::Is(FileKind::Hdl, f))
                    hdl.append(f);
                else if (FileKinds::Is(FileKind::Xdc, f))
                    xdc.append(f);
            }
        } else if (info.isFile()) {
            if (IsFilelistFile(p))
                filelists.append(p);
            else if (FileKinds::Is(FileKind::Hdl, p))
                hdl.append(p);
            else if (FileKinds::Is(FileKind::Xdc, p))
                xdc.append(p);
        }
        if (hdl.size() + xdc.size() > kDropLimit) {
            hdl = hdl.mid(0, kDropLimit);
            xdc = xdc.mid(0, std::max<qsizetype>(0, kDropLimit - hdl.size()));
            Prompt::Current().Message(this, QStringLiteral("提示"),
                                      QStringLiteral("文件数量超过 500 个，已截取前 500 个文件。\n建议选择更具体的子文件夹。"),
                                      Prompt::Icon::Information);
            break;
        }
    }
    bool raised = false;
    if (!filelists.isEmpty()) {
        Q_EMIT FilelistDropped(filelists);
        raised = true;
    }
    if (!hdl.isEmpty()) {
        Q_EMIT FilesDropped(hdl);
        raised = true;
    }
    if (!xdc.isEmpty()) {
        Q_EMIT XdcDropped(xdc);
        raised = true;
    }
    return raised;
}

namespace {

bool SameFile(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString ResultKey(const QString& path) { return PathUtil::NormPath(path).toLower(); }

bool HoldsFile(const HierarchyNode* node, const QString& path) {
    std::vector<const HierarchyNode*> stack{node};
    while (!stack.empty()) {
        const HierarchyNode* n = stack.back();
        stack.pop_back();
        if (SameFile(n->File, path)) return true;
        for (const auto& child : n->Children) stack.push_back(child.get());
    }
    return false;
}

// The first root (in order) of the file's group whose subtree holds the file.
const HierarchyNode* RootHolding(const FileSetGroup* group, const QString& path) {
    if (!group || !group->Result) return nullptr;
    for (const auto& root : group->Result->Roots)
        if (HoldsFile(root.get(), path)) return root.get();
    return nullptr;
}

// The parent of the first node of the file in pre-order; null when it is the root or absent.
const HierarchyNode* ParentOfFirst(const HierarchyNode* root, const QString& path) {
    if (SameFile(root->File, path)) return nullptr;
    std::vector<std::pair<const HierarchyNode*, const HierarchyNode*>> stack{{root, nullptr}};
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        if (SameFile(node->File, path)) return parent;
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.emplace_back(it->get(), node);
    }
    return nullptr;
}

}  // namespace

QStringList DesignSourcesPanel::GetRelatedFiles(const QString& path) const {
    QStringList files;
    if (path.isEmpty()) return files;
    if (const HierarchyNode* root = RootHolding(FindGroupForFile(path), path)) CollectFiles(root, files);
    return files;
}

const SignalTracker::TrackResult* DesignSourcesPanel::TrackedResultFor(const QString& path) const {
    auto it = m_resultsByFile.constFind(ResultKey(path));
    return it == m_resultsByFile.constEnd() ? nullptr : &it.value();
}

const DesignSourcesPanel::SignalMark* DesignSourcesPanel::MarkOf(const QTreeWidgetItem* item) const {
    auto it = m_marks.constFind(item);
    return it == m_marks.constEnd() ? nullptr : &it.value();
}

QColor DesignSourcesPanel::GetSignalMarkerColor(bool multiple, const QString& direction, bool aliased, bool driver,
                                                bool aliasedDriver) {
    if (multiple) return {255, 80, 80};
    if (driver && aliasedDriver) return {176, 132, 255};
    if (driver) return {255, 200, 50};
    if (direction == QLatin1String("input")) return aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
    if (direction == QLatin1String("inout")) return {255, 80, 140};
    if (direction == QLatin1String("output") || direction == QLatin1String("both"))
        return aliased ? QColor(176, 132, 255) : QColor(255, 200, 50);
    return {255, 200, 50};
}

QList<QLineF> DesignSourcesPanel::ArrowSegments(const QString& direction, const QPointF& o) {
    const auto seg = [&o](double x1, double y1, double x2, double y2) {
        return QLineF(o.x() + x1, o.y() + y1, o.x() + x2, o.y() + y2);
    };
    const QList<QLineF> leftHead{seg(0, 0, 5, -4), seg(0, 0, 5, 4)};
    const QList<QLineF> rightHead{seg(16, 0, 11, -4), seg(16, 0, 11, 4)};
    if (direction == QLatin1String("input")) return QList<QLineF>{seg(2, 0, 16, 0)} + leftHead;
    if (direction == QLatin1String("output")) return QList<QLineF>{seg(0, 0, 14, 0)} + rightHead;
    if (direction == QLatin1String("inout") || direction == QLatin1String("both"))
        return QList<QLineF>{seg(2, 0, 14, 0)} + leftHead + rightHead;
    return {};
}

void DesignSourcesPanel::ClearLastMarkers() {
    const QColor fallback = Theme::ColorTheme::Current().TreeFg;
    for (QTreeWidgetItem* item : m_markedItems)
        if (const HierarchyNode* node = NodeOf(item))
            item->setForeground(0, StateColorForNode(*node, fallback, m_nonUtf8.contains(item->data(0, PathRole).toString())));
    m_marks.clear();
    m_markedItems.clear();
}

void DesignSourcesPanel::ClearSignalTracking() {
    if (!m_signalTracked && m_resultsByFile.isEmpty()) return;
    m_trackedSignal.clear();
    m_signalTracked = false;
    m_resultsByFile.clear();
    m_resultOrder.clear();
    m_tree->setUpdatesEnabled(false);
    ClearLastMarkers();
    m_tree->setUpdatesEnabled(true);
}

void DesignSourcesPanel::SetSignalTracking(const QString& signal, const QList<SignalTracker::TrackResult>& results,
                                           const QString& currentFile) {
    m_tree->setUpdatesEnabled(false);
    ClearLastMarkers();
    m_multiDriverFiles.clear();
    m_trackedSignal = signal;
    m_signalTracked = true;
    m_resultsByFile.clear();
    m_resultOrder.clear();

    // Two or more sibling files that drive the signal.
    if (!currentFile.isEmpty() && !results.isEmpty()) {
        if (const HierarchyNode* root = RootHolding(FindGroupForFile(currentFile), currentFile)) {
            QStringList siblings;
            if (const HierarchyNode* parent = ParentOfFirst(root, currentFile)) {
                for (const auto& child : parent->Children) {
                    const QString& f = child->File;
                    if (f.isEmpty() || SameFile(f, currentFile) || siblings.contains(f, Qt::CaseInsensitive)) continue;
                    siblings.append(f);
                }
            }
            QList<const SignalTracker::TrackResult*> drivers;
            for (const SignalTracker::TrackResult& r : results)
                if (siblings.contains(r.File) &&
                    (r.Direction == QLatin1String("output") || r.Direction == QLatin1String("inout")))
                    drivers.append(&r);
            if (drivers.size() >= 2)
                for (const SignalTracker::TrackResult* r : drivers) m_multiDriverFiles.insert(ResultKey(r->File));
        }
    }

    for (const SignalTracker::TrackResult& r : results) {
        const QString key = ResultKey(r.File);
        if (m_resultsByFile.contains(key)) continue;
        m_resultsByFile.insert(key, r);
        m_resultOrder.append(key);
    }
    ApplyMarksFromResults();
    m_tree->setUpdatesEnabled(true);
    m_tree->viewport()->update();
}

bool DesignSourcesPanel::IsGroupRoot(const HierarchyNode* node) const {
    const auto rootOf = [node](const FileSetGroup& group) {
        if (!group.Result) return false;
        for (const auto& root : group.Result->Roots) {
            if (root.get() == node) return true;
            if (root->Module.compare(node->Module, Qt::CaseInsensitive) == 0 && SameFile(root->File, node->File))
                return true;
        }
        return false;
    };
    // Roots are few and finding the group walks its trees: most nodes are no root of any group.
    if (std::none_of(m_groups.cbegin(), m_groups.cend(), rootOf)) return false;
    const FileSetGroup* group = FindGroupForFile(node->File);
    return group && rootOf(*group);
}

void DesignSourcesPanel::ApplyMarksFromResults() {
    const QColor fallback = Theme::ColorTheme::Current().TreeFg;
    for (const QString& key : m_resultOrder) {
        SignalTracker::TrackResult& r = m_resultsByFile[key];
        if (r.Count <= 0 && r.Direction.isEmpty() && !r.NoDirection) continue;
        for (QTreeWidgetItem* item : m_itemIndex.value(PathUtil::NormPath(r.File))) {
            const HierarchyNode* node = NodeOf(item);
            if (!node || node->File.isEmpty()) continue;
            if (!node->Instance.isEmpty() && !r.MatchedInstances.isEmpty() &&
                !r.MatchedInstances.contains(node->Instance))
                continue;
            const QString lower = r.Direction.toLower();
            if ((lower == QLatin1String("input") || lower == QLatin1String("both")) && IsGroupRoot(node))
                r.TopInput = true;
            SignalMark mark;
            mark.Count = r.Count > 0 ? r.Count : 0;
            const bool aliased = r.Aliased || r.PortRoleAliased;
            if (r.MixedPortRoles) {
                mark.Color = fallback;
            } else {
                const QString d = r.NoDirection && !r.FallbackDirection.isEmpty() ? r.FallbackDirection : r.Direction;
                mark.Color = GetSignalMarkerColor(m_multiDriverFiles.contains(ResultKey(node->File)), d.toLower(),
                                                  aliased, r.IsDriver, r.AliasedDriver);
                if (r.DrivenWithoutDirection) mark.Color = aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
            }
            mark.Direction = r.Direction;
            mark.Driver = r.IsDriver;
            mark.CurrentFileInput = r.InputOfCurrentFile;
            mark.TopInput = !r.InputOfCurrentFile && r.TopInput;
            mark.NoDirection = r.NoDirection;
            mark.DrivenWithoutDirection = r.NoDirection && r.DrivenWithoutDirection;
            mark.Aliased = r.Aliased;
            m_marks.insert(item, mark);
            item->setForeground(0, StateColorForNode(*node, fallback, m_nonUtf8.contains(item->data(0, PathRole).toString())));
            m_markedItems.append(item);
        }
    }
}
