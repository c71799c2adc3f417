/*
 * Parses a set of source texts in order, indexes the definitions found and grows instance trees
 * from them, gathering warnings on the way. Build drives the steps and hands one State to the
 * helpers: the index must be complete before a name is resolved, and the instantiated names before
 * the top is chosen. The index, the port cache and the tree frames point into result.Modules, so
 * that vector must keep its size and order once indexing starts. Resolve decides which definition
 * an instance means, for the size count, the wildcard ports and the tree alike.
 */
#include "Hierarchy/HierarchyBuilder.h"

#include "Text/CondCompAnalyzer.h"
#include "Text/PathUtil.h"
#include "Hierarchy/HdlName.h"
#include "Hierarchy/IpXpmRecognizer.h"
#include "Hierarchy/PrimitivesManager.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// Defs is never empty once indexing is done: an entry is added together with its first definition,
// and First and Resolve rely on that when they take front().
struct IndexEntry {
    QString Name;  // as first written
    std::vector<const ModuleDef*> Defs;
};

// Drops the last suffix alone: «/rtl/fifo.v2.sv» gives «fifo.v2».
QString BaseName(const QString& path) { return QFileInfo(path).completeBaseName(); }

// The folder part of a path, or none when it has no "/".
std::optional<QStringView> FolderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return std::nullopt;
    // The view points into `path`, which must outlive it. A slash at 0 is kept, so «/top.v» gives
    // «/», while «/rtl/top.v» gives «/rtl».
    return QStringView(path).left(slash == 0 ? 1 : slash);
}

std::unique_ptr<HierarchyNode> Leaf(const QString& module, const QString& instance, const QString& file, int line,
                                    NodeStatus status) {
    // ModuleLine stays 0 here; BuildNode sets it for the nodes that stand for a definition.
    auto node = std::make_unique<HierarchyNode>();
    node->Module = module;
    node->Instance = instance;
    node->File = file;
    node->Line = line;
    node->Status = status;
    return node;
}

}  // namespace

// Working data of one Build. It refers to the result and the missing files rather than holding
// them, so it must not outlive the call.
struct HierarchyBuilder::State {
    HierarchyResult& Result;
    const QStringList& MissingFiles;
    std::vector<IndexEntry> Index;     // in the order names first appear
    QHash<QString, qsizetype> ByKey;   // HdlName::Key -> Index entry
    // Types that some module instantiates, apart from a module's own parameterized recursion.
    // Empty until Build has walked all instances.
    HdlNameSet Instantiated;
    QHash<QString, QString> MissingByName;  // HdlName::Key of a missing file's name -> its path
    // Names that already have a node. It grows over all BuildNode calls, which is how Build knows
    // which modules still need a root.
    HdlNameSet Placed;
    // Names from the current root down to the node being expanded; meeting one of them again means
    // recursion.
    HdlNameSet Path;
    // Names whose cycle has been reported, so that a ring reached over several branches gives one
    // warning.
    HdlNameSet Warned;

    // The pointer is into Index, so it holds only while no entry is added.
    const IndexEntry* Find(QStringView name) const {
        const auto it = ByKey.constFind(HdlName::Key(name));
        return it == ByKey.cend() ? nullptr : &Index[static_cast<std::size_t>(*it)];
    }
    bool Defined(QStringView name) const { return Find(name) != nullptr; }
    const ModuleDef* First(QStringView name) const {
        const IndexEntry* e = Find(name);
        return e ? e->Defs.front() : nullptr;
    }
};

HierarchyResult HierarchyBuilder::Build(const std::vector<SourceUnit>& units, const QString& requestedTop) const {
    HierarchyResult result;
    State state{result, MissingFiles, {}, {}, {}, {}, {}, {}, {}};

    // 1-2. Parse the files in order as the compiler reads them: each starts with the macros in
    // effect after the one before. The files without a definition become file leaves. A macro
    // that has no definition in effect where it is used, but one of one word somewhere in the
    // set, stands for that word.
    MacroWords macros;
    // A pass of its own before any parsing, because a macro may be used in an earlier file than
    // the one that defines it.
    for (const SourceUnit& unit : units) HierarchyParser::CollectMacroWords(unit.Text, macros);
    CondCompContext context;
    for (const auto& [name, value] : Defines)
        if (!name.isEmpty()) context.Macros.insert(name, value);
    result.Reading.IncludeDirs = IncludeDirs;
    for (const SourceUnit& unit : units) result.Reading.Files.append(unit.Path);
    IncludeReader reader(IncludeDirs, result.Reading.Files, &units);
    // The lambda refers to the local reader, so this context must not leave Build; the result
    // receives copies of its macro table only.
    context.ReadInclude = [&reader](const QString& name, const QString& from) { return reader.Read(name, from); };
    QHash<QString, std::vector<bool>> skipped;  // path -> lines the compiler does not read
    QSet<QString> defining;
    for (const SourceUnit& unit : units) {
        // Parse compares this path with the including file's to tell the text's own `include lines
        // from nested ones.
        context.File = unit.Path;
        // The queries of a file read it as here; a file listed twice keeps its first reading.
        const QString key = PathUtil::NormPath(unit.Path);
        // Has to come before Parse, which changes context.Macros to those in effect after the
        // file.
        if (!key.isEmpty() && !result.Reading.MacrosBefore.contains(key))
            result.Reading.MacrosBefore.insert(key, context.Macros);
        std::vector<bool> skip;
        std::vector<ModuleDef> defs = HierarchyParser::Parse(unit.Text, unit.Path, context, &macros, &skip);
        // A file without skipped lines gets no entry, which ExpandWildcards takes as "nothing to
        // blank".
        if (!skip.empty()) skipped.insert(unit.Path, std::move(skip));
        if (!defs.empty()) defining.insert(unit.Path);
        for (ModuleDef& d : defs) result.Modules.push_back(std::move(d));
    }
    for (const SourceUnit& unit : units)
        if (!unit.Path.isEmpty() && !defining.contains(unit.Path))
            result.FileLeaves.push_back(Leaf(BaseName(unit.Path), {}, unit.Path, 0, NodeStatus::FileOnly));

    // 3. Nothing defined.
    if (result.Modules.empty()) {
        // Unfiltered, as there are no instances that could show a missing file. The result then
        // has file leaves but neither a top nor roots.
        AddMissingLeaves(state, false);
        result.Warnings.append(QStringLiteral("未在所选文件中解析到 module 定义"));
        return result;
    }

    // 4-5. Index and duplicates.
    for (const ModuleDef& def : result.Modules) {
        const QString key = HdlName::Key(def.Name);
        auto it = state.ByKey.constFind(key);
        if (it == state.ByKey.cend()) {
            // ByKey holds positions and not pointers, since Index may move its entries while it
            // grows.
            it = state.ByKey.insert(key, static_cast<qsizetype>(state.Index.size()));
            state.Index.push_back({def.Name, {}});
        }
        state.Index[static_cast<std::size_t>(*it)].Defs.push_back(&def);
    }
    for (const IndexEntry& e : state.Index) {
        if (e.Defs.size() < 2) continue;
        ++result.DuplicateModuleCount;
        QStringList places;
        for (const ModuleDef* d : e.Defs) places.append(DistinctPath(d->File));
        result.Warnings.append(QStringLiteral("模块 '%1' 有 %2 个定义（%3），例化时优先匹配同目录定义")
                                   .arg(e.Name)
                                   .arg(e.Defs.size())
                                   .arg(places.join(QStringLiteral(", "))));
    }

    // Needs the finished index to find each child. It changes port maps in place and adds no
    // module, so the indexed pointers stay good.
    ExpandWildcards(state, units, skipped);

    // 6-7. Instantiated names, missing files by name.
    for (const ModuleDef& def : result.Modules)
        for (const InstInfo& inst : def.Instances)
            // A module's recursion into itself does not place it below another.
            if (!inst.Parameters || !HdlName::Equal(inst.ModuleType, def.Name)) state.Instantiated.Insert(inst.ModuleType);
    for (const QString& path : MissingFiles) {
        const QString name = BaseName(path);
        if (path.isEmpty() || name.isEmpty()) continue;
        const QString key = HdlName::Key(name);
        // The first missing path of a name wins: with «a/fifo.v» and «b/fifo.v», an undefined
        // «fifo» points to «a/fifo.v».
        if (!state.MissingByName.contains(key)) state.MissingByName.insert(key, path);
    }
    // Runs after the two loops above because the filter reads Instantiated.
    AddMissingLeaves(state, true);

    // 8. Candidates: what nothing instantiates, by name.
    std::vector<const ModuleDef*> firsts;
    // One definition per name: further definitions of a duplicate never become roots, and enter
    // the tree only where Resolve picks them.
    for (const IndexEntry& e : state.Index) firsts.push_back(e.Defs.front());
    std::vector<const ModuleDef*> byName = firsts;
    std::stable_sort(byName.begin(), byName.end(),
                     [](const ModuleDef* a, const ModuleDef* b) { return HdlName::Compare(a->Name, b->Name) < 0; });
    std::vector<const ModuleDef*> candidates;
    for (const ModuleDef* d : byName)
        if (!state.Instantiated.Contains(d->Name)) candidates.push_back(d);

    // 9. Top choice.
    const ModuleDef* top = nullptr;
    const QString wanted = requestedTop.trimmed();
    if (!wanted.isEmpty()) {
        // Any defined name is accepted, even one that others instantiate; its parents then appear
        // as further roots below.
        top = state.First(wanted);
        if (!top)
            result.Warnings.append(QStringLiteral("指定的顶层模块 '%1' 未找到，改为自动识别").arg(wanted));
    }
    if (!top) {
        result.AutoTop = true;
        // A module is the top rather than an interface nothing instantiates.
        std::vector<const ModuleDef*> pool = candidates.empty() ? firsts : candidates;
        // Interfaces are removed only if something else remains, so the pool is never empty when
        // PickTopBySize takes its front.
        if (std::any_of(pool.begin(), pool.end(), [](const ModuleDef* d) { return !d->IsInterface; }))
            pool.erase(std::remove_if(pool.begin(), pool.end(), [](const ModuleDef* d) { return d->IsInterface; }),
                       pool.end());
        top = PickTopBySize(state, pool);
        if (candidates.empty())
            result.Warnings.append(QStringLiteral(
                "所有模块都被例化（可能存在例化环或工程文件不全），已按子树规模选择顶层；可在节点右键手动指定"));
    }

    // 10-12. The tree under the top, then the roots nothing placed.
    result.Top = top->Name;
    result.Roots.push_back(BuildNode(state, *top, QString(), 0));
    // Candidates go first, then all names, for rings that no candidate reaches. If a and b
    // instantiate each other, neither is a candidate: a becomes a root with b below it, and b, now
    // placed, gets no root of its own.
    for (const auto* list : {&candidates, &byName})
        for (const ModuleDef* d : *list)
            if (!state.Placed.Contains(d->Name)) result.Roots.push_back(BuildNode(state, *d, QString(), 0));
    if (result.Roots.size() >= 2) {
        QStringList names;
        // Starts at 1 because Roots[0] is the top.
        for (std::size_t i = 1; i < result.Roots.size(); ++i) names.append(result.Roots[i]->Module);
        result.Warnings.append(QStringLiteral("顶层为 '%1'；另有 %2 个与之无例化隶属关系的并行模块（%3），已并列显示")
                                   .arg(top->Name)
                                   .arg(names.size())
                                   .arg(names.join(QStringLiteral(", "))));
    }

    // 13. Undefined modules, one per name ignoring case, sorted.
    std::map<QString, QString> undefined;  // key -> first spelling
    // Walks every definition, so an undefined type is reported even if it is used only in a
    // duplicate that the tree does not show.
    for (const ModuleDef& def : result.Modules)
        for (const InstInfo& inst : def.Instances) {
            const QString& t = inst.ModuleType;
            if (t.isEmpty() || state.Defined(t) || PrimitivesManager::IsPrimitive(t) || IpXpmRecognizer::IsIp(t) ||
                IpXpmRecognizer::IsXpm(t) || state.MissingByName.contains(HdlName::Key(t)))
                continue;
            // try_emplace keeps the first spelling, and the map's key order sorts the warning.
            undefined.try_emplace(HdlName::Key(t), t);
        }
    if (!undefined.empty()) {
        QStringList names;
        for (const auto& [key, name] : undefined) names.append(name);
        result.Warnings.append(QStringLiteral("以下被例化模块在工程内未找到定义（标为缺失，可能是 IP/黑盒或未添加文件）：") +
                               names.join(QStringLiteral(", ")));
    }

    // 14.
    for (const ModuleDef& def : result.Modules)
        if (!def.Name.isEmpty() && !def.File.isEmpty()) ++result.FileModuleCount[def.File];
    return result;
}

// With `filtered`, a missing file is left out if its name is instantiated and undefined. One whose
// module is defined in another file, or which nothing instantiates, still gets its leaf.
void HierarchyBuilder::AddMissingLeaves(State& state, bool filtered) {
    for (const QString& path : state.MissingFiles) {
        if (path.isEmpty()) continue;
        const QString name = BaseName(path);
        // An instantiated, undefined name shows at its instantiation instead.
        if (filtered && !name.isEmpty() && state.Instantiated.Contains(name) && !state.Defined(name)) continue;
        state.Result.FileLeaves.push_back(Leaf(name, {}, path, 0, NodeStatus::MissingFile));
    }
}

// Ranks by subtree size, then by number of direct instances, then by name. With sizes 5, 5 and 3
// and instance counts 2, 4 and 9, the second wins. `pool` must not be empty.
const ModuleDef* HierarchyBuilder::PickTopBySize(const State& state, const std::vector<const ModuleDef*>& pool) {
    struct Ranked {
        const ModuleDef* Def;
        int Size;
    };
    std::vector<Ranked> ranked;
    // Sizes are computed once up front, as each is a full walk and the comparison would repeat it.
    for (const ModuleDef* d : pool) ranked.push_back({d, SubtreeSize(state, *d)});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.Size != b.Size) return a.Size > b.Size;
        const std::size_t ia = a.Def->Instances.size();
        const std::size_t ib = b.Def->Instances.size();
        if (ia != ib) return ia > ib;
        return HdlName::Compare(a.Def->Name, b.Def->Name) < 0;
    });
    return ranked.front().Def;
}

// Counts the distinct module names reachable from `def`, itself included: a top with two instances
// of b, which holds one c, gives 3. Cycles end the walk because a visited name is not expanded
// again.
int HierarchyBuilder::SubtreeSize(const State& state, const ModuleDef& def) {
    HdlNameSet visited;
    std::vector<const ModuleDef*> stack{&def};
    while (!stack.empty()) {
        const ModuleDef* d = stack.back();
        stack.pop_back();
        // A module can be pushed twice before it is first popped, so the check on pushing alone is
        // not enough.
        if (!visited.Insert(d->Name)) continue;
        for (const InstInfo& inst : d->Instances)
            if (const ModuleDef* first = Resolve(state, inst.ModuleType, QString());
                first && !visited.Contains(first->Name))
                stack.push_back(first);
    }
    return static_cast<int>(visited.size());
}

// Builds the tree depth first. Each frame remembers the next instance to handle, and a child with
// a definition is entered at once, before its later siblings. Path is empty on entry and again on
// return, so calls for several roots do not disturb each other.
std::unique_ptr<HierarchyNode> HierarchyBuilder::BuildNode(State& state, const ModuleDef& def,
                                                           const QString& instance, int line) {
    // An explicit stack, so the depth of the design never reaches the thread's stack.
    struct Frame {
        const ModuleDef* Def;
        HierarchyNode* Node;
        std::size_t Next;
    };
    std::vector<Frame> stack;
    auto enter = [&](const ModuleDef& d, const QString& inst, int ln, bool parameters) {
        auto node = Leaf(d.Name, inst, d.File, ln > 0 ? ln : d.Line, NodeStatus::Ok);
        node->ModuleLine = d.Line;
        node->Interface = d.IsInterface;
        state.Placed.Insert(d.Name);
        // Reached again with other parameters: a recursion that a generate condition ends (an
        // instance with the same parameters would never end, and the compiler refuses it).
        if (state.Path.Contains(d.Name) && parameters) {
            node->Recursive = true;
            return node;
        }
        if (state.Path.Contains(d.Name)) {
            node->Status = NodeStatus::Cycle;
            if (state.Warned.Insert(d.Name))
                state.Result.Warnings.append(
                    QStringLiteral("检测到例化环，已在 '%1' 处截断，不再向下展开").arg(d.Name));
            return node;
        }
        state.Path.Insert(d.Name);
        // The raw pointer stays valid when the owner moves into the parent's Children, since the
        // node itself does not move.
        stack.push_back({&d, node.get(), 0});
        return node;
    };
    auto root = enter(def, instance, line, false);
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.Next == f.Def->Instances.size()) {
            // Leaving the path lets a sibling instance of the same module be expanded in full;
            // only an ancestor of the same name cuts a branch.
            state.Path.Remove(f.Def->Name);
            stack.pop_back();
            continue;
        }
        // `inst` lives in the definition and `parent` is a copy, so both survive a push that moves
        // the frames; `f` does not and is not used after it.
        const InstInfo& inst = f.Def->Instances[f.Next++];
        HierarchyNode* parent = f.Node;
        const QString& t = inst.ModuleType;
        // A definition among the set's files comes before the vendor's primitive of its name.
        if (const ModuleDef* child = Resolve(state, t, f.Def->File)) {
            parent->Children.push_back(enter(*child, inst.InstanceName, inst.Line, inst.Parameters));  // may move the frames
        } else if (!t.isEmpty() && PrimitivesManager::IsPrimitive(t)) {
            // Primitives get no node at all.
            continue;
        } else if (IpXpmRecognizer::IsIp(t) || IpXpmRecognizer::IsXpm(t)) {
            parent->Children.push_back(Leaf(t, inst.InstanceName, {}, inst.Line, NodeStatus::KnownExternal));
        } else if (const auto missing = state.MissingByName.constFind(HdlName::Key(t));
                   missing != state.MissingByName.cend()) {
            parent->Children.push_back(Leaf(t, inst.InstanceName, *missing, inst.Line, NodeStatus::MissingFile));
        } else {
            parent->Children.push_back(Leaf(t, inst.InstanceName, {}, inst.Line, NodeStatus::UndefinedModule));
        }
    }
    return root;
}

// Explicit connections win: for ports clk, rst and d, «.*, .d(x)» gains clk and rst and keeps d on
// x.
void HierarchyBuilder::ExpandWildcards(State& state, const std::vector<SourceUnit>& units,
                                       const QHash<QString, std::vector<bool>>& skipped) {
    QHash<QString, const QString*> texts;  // path -> text, built on the first «.*»
    QHash<const ModuleDef*, QStringList> ports;
    for (ModuleDef& def : state.Result.Modules)
        for (InstInfo& inst : def.Instances) {
            if (!inst.PortMap.Wildcard()) continue;
            const ModuleDef* child = Resolve(state, inst.ModuleType, def.File);
            if (!child) continue;
            // Ports are cached by definition, not by name, because duplicates of one name can have
            // different ports.
            auto known = ports.constFind(child);
            if (known == ports.cend()) {
                if (texts.isEmpty())
                    for (const SourceUnit& unit : units) texts.insert(unit.Path, &unit.Text);
                const QString* text = texts.value(child->File);
                const auto skip = skipped.constFind(child->File);
                // The skipped lines are passed on so that ports declared in a branch not taken are
                // not connected. A child whose text is not found gets an empty list.
                known = ports.insert(child, text ? HierarchyParser::ModulePorts(
                                                       *text, child->Line, skip == skipped.cend() ? nullptr : &*skip)
                                                 : QStringList());
            }
            for (const QString& port : *known)
                if (!inst.PortMap.Contains(port)) inst.PortMap.Set(port, port);
        }
}

// Null when the name has no definition that it can mean. Among several, the first in the parent's
// own folder wins, otherwise the first parsed; for a parent in «/p/a», «/p/a/x.v» beats an earlier
// «/p/b/x.v». An empty `parentFile` skips the folder test.
const ModuleDef* HierarchyBuilder::Resolve(const State& state, QStringView name, const QString& parentFile) {
    const IndexEntry* e = state.Find(name);
    if (!e) return nullptr;
    // A vendor primitive's name names a module of the set only as that module spells it: beside a
    // module "iddr", "IDDR" is the primitive.
    std::vector<const ModuleDef*> spelled;
    const std::vector<const ModuleDef*>* defs = &e->Defs;
    if (PrimitivesManager::IsPrimitive(name)) {
        for (const ModuleDef* d : e->Defs)
            if (d->Name == name) spelled.push_back(d);
        if (spelled.empty()) return nullptr;
        defs = &spelled;
    }
    if (defs->size() > 1) {
        if (const auto folder = FolderOf(parentFile))
            for (const ModuleDef* d : *defs)
                if (FolderOf(d->File) == folder) return d;
    }
    return defs->front();
}

QString HierarchyBuilder::DistinctPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) return path;
    // Without this, slash - 1 would be -1, which Qt takes as the last character; «/top.v» would
    // then lose its slash.
    if (slash == 0) return path;  // a file in the root folder
    const qsizetype folderStart = path.lastIndexOf(u'/', slash - 1) + 1;
    // The two are equal when the folder name is empty, as in «a//top.v», which stays whole.
    // «rtl/top.v» has no earlier slash, so it starts at 0 and stays whole too.
    return folderStart == slash ? path : path.mid(folderStart);
}
