/*
 * Starting from the first module whose file is the given path, two separate recursive walks follow
 * the signal: one through the modules that instantiate it, one through the modules it
 * instantiates. Each step translates the name across a connection, records the reached file
 * through AddChainChild and recurs with the new name. The upward walk does not turn down again, so
 * it does not reach sibling instances under a parent.
 */
#include "Hierarchy/SignalChain.h"

#include "Text/PathUtil.h"

namespace {

bool IsPositional(const QString& key) { return key.startsWith(QLatin1String("__pos_")); }

void AppendOnce(QStringList& list, const QString& name) {
    if (!list.contains(name)) list.append(name);
}

}  // namespace

void SignalChainResult::RecordMatchedInstance(const QString& file, const QString& instance) {
    if (file.isEmpty() || instance.isEmpty()) return;
    AppendOnce(MatchedInstances[file], instance);
}

SignalChainResult SignalChainResolver::Resolve(const std::vector<ModuleDef>* modules, const QString& path,
                                               const QString& signal) {
    SignalChainResult out;
    const QString start = path.isEmpty() ? QString() : PathUtil::NormPath(path);
    const auto startOnly = [&] {
        if (path.isEmpty()) return;
        out.Files.insert(start);
        out.Aliases[start] = QStringList{signal};
    };
    if (!modules || modules->empty() || path.isEmpty() || signal.isEmpty()) {
        startOnly();
        return out;
    }
    const ModuleDef* first = nullptr;
    for (const ModuleDef& m : *modules) {
        if (PathUtil::NormPath(m.File) == start) {
            first = &m;
            break;
        }
    }
    // Before the walks, since it assigns the start file's alias list while they append to it.
    startOnly();
    if (!first) return out;
    // The start pair enters both walks; with one shared set the downward walk would return at
    // once.
    Visited up, down;
    Upward(*modules, *first, signal, false, up, out);
    Downward(*modules, *first, signal, false, down, out);
    return out;
}

void SignalChainResolver::Upward(const std::vector<ModuleDef>& modules, const ModuleDef& module, const QString& name,
                                 bool aliased, Visited& visited, SignalChainResult& out) {
    // Each pair is walked once, which ends the recursion when modules instantiate each other in a
    // loop.
    if (!visited.emplace(&module, name).second) return;
    for (const ModuleDef& parent : modules) {
        if (&parent == &module) continue;
        for (const InstInfo& inst : parent.Instances) {
            if (inst.PortMap.isEmpty() || inst.ModuleType != module.Name) continue;
            if (const std::optional<QString> upper = inst.PortMap.Value(name)) {
                // With .d(data_in), port d goes on in the parent as data_in, marked aliased; the
                // mark stays further up even if a later name equals the first.
                const bool a = aliased || *upper != name;
                AddChainChild(parent, *upper, a, out);
                out.RecordMatchedInstance(module.File, inst.InstanceName);
                Upward(modules, parent, *upper, a, visited, out);
                continue;
            }
            // A positional key gives no port name, so the connection counts only when the parent's
            // signal is spelled like the port, and the name goes on unchanged.
            for (const auto& [key, value] : inst.PortMap) {
                if (!IsPositional(key) || value != name) continue;
                AddChainChild(parent, name, aliased, out);
                out.RecordMatchedInstance(module.File, inst.InstanceName);
                Upward(modules, parent, name, aliased, visited, out);
            }
        }
    }
}

void SignalChainResolver::Downward(const std::vector<ModuleDef>& modules, const ModuleDef& module,
                                   const QString& name, bool aliased, Visited& visited, SignalChainResult& out) {
    if (!visited.emplace(&module, name).second) return;
    for (const InstInfo& inst : module.Instances) {
        if (inst.PortMap.isEmpty()) continue;
        const ModuleDef* child = nullptr;
        for (const ModuleDef& m : modules) {
            if (m.Name == inst.ModuleType) {
                child = &m;
                break;
            }
        }
        if (!child) continue;
        for (const auto& [key, value] : inst.PortMap) {
            if (value != name) continue;
            const QString port = IsPositional(key) ? name : key;
            // With .clk_i(clk) the walk for clk goes on as clk_i, aliased; a positional clk goes
            // on as clk and adds no mark of its own.
            const bool a = aliased || (!IsPositional(key) && key != value);
            AddChainChild(*child, port, a, out);
            out.RecordMatchedInstance(child->File, inst.InstanceName);
            Downward(modules, *child, port, a, visited, out);
        }
    }
}

void SignalChainResolver::AddChainChild(const ModuleDef& module, const QString& name, bool aliased,
                                        SignalChainResult& out) {
    const QString f = PathUtil::NormPath(module.File);
    out.Files.insert(f);
    AppendOnce(out.Aliases[f], name);
    if (aliased) out.AliasedFiles.insert(f);
}
