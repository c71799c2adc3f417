// Signal-tracking marks of the tree items: the related files, the marks' colours and their upkeep.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/DesignSourcesPanelSupport.h"

#include "Text/PathUtil.h"
#include "Base/ColorTheme.h"

#include <algorithm>

using namespace DesignSourcesPanelSupport;

namespace {

// Ignores case but does not normalise, so two spellings of one path with different separators
// differ here. ResultKey goes through NormPath as well.
bool SameFile(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Key form of both m_resultsByFile and m_multiDriverFiles; a lookup with a raw path could miss its
// entry.
QString ResultKey(const QString& path) { return PathUtil::NormPath(path).toLower(); }

// The node itself counts as well as its descendants. It must not be null.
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
        // Pushed in reverse so that the leftmost child is popped first; otherwise the "first" node
        // would be the last sibling's.
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) stack.emplace_back(it->get(), node);
    }
    return nullptr;
}

}  // namespace

// Returns the files of the whole tree under the root that holds the path, not just those below the
// path's own node. The list is empty when no group or root holds it.
QStringList DesignSourcesPanel::GetRelatedFiles(const QString& path) const {
    QStringList files;
    if (path.isEmpty()) return files;
    if (const HierarchyNode* root = RootHolding(FindGroupForFile(path), path)) CollectFiles(root, files);
    return files;
}

// The pointer leads into m_resultsByFile, so it must not be kept across SetSignalTracking or
// ClearSignalTracking, which empty that container. Null means the file has no result.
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
    // The order of the tests is the priority: several drivers beat a single driver, which beats
    // the direction. An input that is also a driver without an alias thus gets (255, 200, 50), the
    // plain output colour. Directions are compared in lower case, so callers must lower them
    // first; an empty or unknown one falls to the last line.
    if (multiple) return {255, 80, 80};
    if (driver && aliasedDriver) return {176, 132, 255};
    if (driver) return {255, 200, 50};
    if (direction == QLatin1String("input")) return aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
    if (direction == QLatin1String("inout")) return {255, 80, 140};
    if (direction == QLatin1String("output") || direction == QLatin1String("both"))
        return aliased ? QColor(176, 132, 255) : QColor(255, 200, 50);
    return {255, 200, 50};
}

void DesignSourcesPanel::ClearLastMarkers() {
    const QColor fallback = Theme::ColorTheme::Current().TreeFg;
    // Each stored item is dereferenced here, so the list must hold live items only. It is walked
    // before it is emptied, since it is the record of which rows to reset.
    for (QTreeWidgetItem* item : m_markedItems)
        if (const HierarchyNode* node = NodeOf(item))
            item->setForeground(0, StateColorForNode(*node, fallback, m_nonUtf8.contains(item->data(0, PathRole).toString())));
    m_marks.clear();
    m_markedItems.clear();
}

void DesignSourcesPanel::ClearSignalTracking() {
    // Both are tested because a signal can be tracked with no results at all, and its name still
    // has to be cleared.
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
    // Old marks go first, while m_markedItems still names their rows. The multi-driver set is then
    // filled before ApplyMarksFromResults, which reads it to choose colours.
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
            // Siblings are the other files directly below the parent of the current file's first
            // node. A root has no parent, so no sibling is found and no file is flagged.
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
            // With one sibling as output and another as inout, both keys go in and both files get
            // the multiple-driver colour; a lone driver is left out.
            if (drivers.size() >= 2)
                for (const SignalTracker::TrackResult* r : drivers) m_multiDriverFiles.insert(ResultKey(r->File));
        }
    }

    for (const SignalTracker::TrackResult& r : results) {
        const QString key = ResultKey(r.File);
        // The first result for a file wins and later ones are dropped. m_resultOrder keeps the
        // order of arrival for the marking pass.
        if (m_resultsByFile.contains(key)) continue;
        m_resultsByFile.insert(key, r);
        m_resultOrder.append(key);
    }
    ApplyMarksFromResults();
    m_tree->setUpdatesEnabled(true);
    m_tree->viewport()->update();
}

bool DesignSourcesPanel::IsGroupRoot(const HierarchyNode* node) const {
    // A node counts as a root by address or by equal module and file, so another instance of a
    // root's module matches too.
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
    // The root must belong to the group that FindGroupForFile picks for this file; being a root of
    // some other group is not enough.
    const FileSetGroup* group = FindGroupForFile(node->File);
    return group && rootOf(*group);
}

void DesignSourcesPanel::ApplyMarksFromResults() {
    const QColor fallback = Theme::ColorTheme::Current().TreeFg;
    for (const QString& key : m_resultOrder) {
        // Taken by reference: TopInput set below is stored with the result, and TrackedResultFor
        // then returns it.
        SignalTracker::TrackResult& r = m_resultsByFile[key];
        // A result with no count, no direction and no NoDirection flag has nothing to show. A
        // count of 0 with direction "input" still gets a mark.
        if (r.Count <= 0 && r.Direction.isEmpty() && !r.NoDirection) continue;
        for (QTreeWidgetItem* item : m_itemIndex.value(PathUtil::NormPath(r.File))) {
            const HierarchyNode* node = NodeOf(item);
            if (!node || node->File.isEmpty()) continue;
            // One file can have several items. With matched instances {u0}, the item of u1 stays
            // unmarked; a node without an instance name, or a result without matched instances, is
            // not filtered.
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
                // Mixed roles take the tree's text colour and bypass the colour rules below, the
                // multiple-driver one included.
                mark.Color = fallback;
            } else {
                // The fallback only picks the colour; mark.Direction below keeps the result's own
                // direction.
                const QString d = r.NoDirection && !r.FallbackDirection.isEmpty() ? r.FallbackDirection : r.Direction;
                mark.Color = GetSignalMarkerColor(m_multiDriverFiles.contains(ResultKey(node->File)), d.toLower(),
                                                  aliased, r.IsDriver, r.AliasedDriver);
                // Comes last so that it overrides the colour just chosen, even the multiple-driver
                // one, with the input colours.
                if (r.DrivenWithoutDirection) mark.Color = aliased ? QColor(100, 180, 255) : QColor(80, 200, 120);
            }
            mark.Direction = r.Direction;
            mark.Driver = r.IsDriver;
            mark.CurrentFileInput = r.InputOfCurrentFile;
            // The two input flags exclude each other, and the current file's input wins.
            mark.TopInput = !r.InputOfCurrentFile && r.TopInput;
            mark.NoDirection = r.NoDirection;
            mark.DrivenWithoutDirection = r.NoDirection && r.DrivenWithoutDirection;
            mark.Aliased = r.Aliased;
            m_marks.insert(item, mark);
            // The text keeps its state colour; the signal's colour lives only in the mark. Listing
            // the item next is what lets ClearLastMarkers find it again.
            item->setForeground(0, StateColorForNode(*node, fallback, m_nonUtf8.contains(item->data(0, PathRole).toString())));
            m_markedItems.append(item);
        }
    }
}
