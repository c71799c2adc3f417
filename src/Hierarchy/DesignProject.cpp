/*
 * Holds the design's files and filelist sets and moves them between the stored configuration, the
 * hierarchy refresh and the panel. A refresh takes copies through Snapshot, and its build comes
 * back through Built, which drops manual tops that were not found and then shows the groups. Since
 * builds and panel events carry copies, a set is found again in Sets by its SourcePath, which
 * serves as its identity. LoadFilelist and Restore both turn a parsed filelist into a set through
 * Fill.
 */
#include "Hierarchy/DesignProject.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/FilelistParser.h"

#include <QFileInfo>

// The callbacks look at m_host when they are called, so a host set after this call is used too,
// and hooks left empty are skipped.
HierarchyRefresh::Host DesignProject::RefreshHost() {
    HierarchyRefresh::Host h;
    h.Empty = [this] { return Empty(); };
    // Empty looks only at Files and Sets, so a manual top can outlast the last file. It is cleared
    // before Save is called, so a save that goes through Store writes none.
    h.Emptied = [this] {
        Top.clear();
        if (DesignSourcesPanel* panel = Panel()) panel->ClearTree();
        if (m_host.Save) m_host.Save();
    };
    h.Snapshot = [this] { return Snapshot(); };
    h.Built = [this](const HierarchySnapshot& snapshot, const QList<FileSetGroup>& groups) {
        ForgetLostTops(snapshot, groups);
        if (DesignSourcesPanel* panel = Panel()) panel->DisplayFileSets(groups);
    };
    h.Shown = [this](const QDateTime& taken) {
        LastRefresh = taken;
        if (m_host.Save) m_host.Save();
    };
    h.SetStatus = [this](const QString& text, std::optional<QColor> colour) {
        if (m_host.SetStatus) m_host.SetStatus(text, colour);
    };
    h.SetErrorStatus = [this](const QString& message) {
        if (m_host.SetErrorStatus) m_host.SetErrorStatus(message);
    };
    h.RepaintStatus = [this] {
        if (m_host.RepaintStatus) m_host.RepaintStatus();
    };
    return h;
}

HierarchySnapshot DesignProject::Snapshot() const {
    // Qt lists share their data until one side changes, so these copies are cheap, and later edits
    // to the project do not reach them.
    HierarchySnapshot s;
    s.GlobalFiles = Files;
    s.GlobalTop = Top;
    s.Sets = Sets;
    s.TakenUtc = QDateTime::currentDateTimeUtc();
    return s;
}

int DesignProject::AddFiles(const QStringList& paths) {
    int added = 0;
    for (const QString& p : paths) {
        // Each new path is appended at once, so repeats within paths are caught too: with a.v
        // listed, adding a.v, b.v, b.v returns 1.
        if (Files.contains(p)) continue;
        Files.append(p);
        ++added;
    }
    return added;
}

int DesignProject::CountFiles() const { return HierarchyRefresh::CountGlobalFiles(Files, &Sets); }

QStringList DesignProject::AllFiles() const { return HierarchyRefresh::AllHierarchyFiles(Files, Sets); }

DesignProject::FilelistLoad DesignProject::Fill(FileSet& set, const FilelistParseResult& parsed) {
    FilelistLoad load;
    for (const QString& f : parsed.Sources)
        if (set.AddFile(f)) ++load.Added;
    for (const QString& f : parsed.XdcFiles)
        if (set.AddFile(f)) ++load.Added;
    for (const QString& m : parsed.Missing)
        if (set.AddMissing(m)) load.MissingNames.append(QFileInfo(m).fileName());
    // These replace the set's old values, while the files and missing entries above are added to
    // what it holds; the set should therefore come in new or emptied.
    set.IncludeDirs = parsed.IncludeFolders;
    set.Defines = parsed.Defines;
    set.Notes = FilelistParser::Notes(parsed);
    load.Notes = set.Notes;
    return load;
}

DesignProject::FilelistLoad DesignProject::LoadFilelist(const QString& path) {
    // Parsing comes before Upsert, so a Parse that throws leaves an existing set as it was.
    const FilelistParseResult parsed = FilelistParser::Parse(path);
    return Fill(FileSet::Upsert(Sets, path, QFileInfo(path).fileName()), parsed);
}

// The pointer leads into Sets and holds only until that list next changes. An empty SourcePath
// marks the direct files, which have no set.
FileSet* DesignProject::LiveSet(const FileSet* shown) {
    if (!shown || shown->SourcePath.isEmpty()) return nullptr;
    for (FileSet& set : Sets)
        if (set.SourcePath == shown->SourcePath) return &set;
    return nullptr;
}

void DesignProject::RemoveSet(const QString& source) {
    for (qsizetype i = 0; i < Sets.size(); ++i) {
        if (Sets[i].SourcePath != source) continue;
        Sets.removeAt(i);
        return;
    }
}

int DesignProject::RemovePaths(const QStringList& paths, const DesignSourcesPanel* panel) {
    int removed = 0;
    for (const QString& path : paths) {
        const FileSetGroup* group = panel ? panel->FindGroupForFile(path) : nullptr;
        FileSet* live = group ? LiveSet(&group->Set) : nullptr;
        if (live) {
            // Missing is searched only when the path was not among the set's files. A path counts
            // once here, while each duplicate taken out of Files counts below.
            if (live->RemoveFile(path) || live->Missing.removeAll(path) > 0) ++removed;
        } else {
            removed += static_cast<int>(Files.removeAll(path));
        }
    }
    return removed;
}

void DesignProject::Clear() {
    Files.clear();
    Sets.clear();
    Top.clear();
}

void DesignProject::Restore(const DesignSourcesConfig& config) {
    Files = config.Files.value_or(QStringList());
    Top = config.TopModule.value_or(QString());
    Sets.clear();
    for (const FileSetConfigEntry& entry : config.FileSets.value_or(QList<FileSetConfigEntry>())) {
        const QString source = entry.SourcePath.value_or(QString());
        if (source.isEmpty()) continue;
        FileSet set;
        set.Name = entry.Name.value_or(QString());
        if (set.Name.isEmpty()) set.Name = QFileInfo(source).fileName();
        set.SourcePath = source;
        set.ManualTop = entry.ManualTop.value_or(QString());
        // A Parse that throws leaves the set empty, so the stored files are used, as for a
        // vanished filelist. Include folders and defines are not stored and come back only from
        // the filelist itself.
        if (QFileInfo(source).isFile()) {
            try {
                Fill(set, FilelistParser::Parse(source));
            } catch (...) {
            }
        }
        // The filelist is gone or empty: the files it had when saved.
        if (set.Files.isEmpty() && set.Missing.isEmpty())
            for (const QString& f : entry.Files.value_or(QStringList())) set.AddFile(f);
        Sets.append(set);
    }
}

// Replaces only these three members; the panel settings, expanded nodes and refresh time already
// in config stay.
void DesignProject::Store(DesignSourcesConfig& config) const {
    config.Files = Files;
    config.TopModule = Top.isEmpty() ? std::nullopt : std::optional<QString>(Top);
    QList<FileSetConfigEntry> entries;
    for (const FileSet& set : Sets) {
        if (set.SourcePath.isEmpty()) continue;
        FileSetConfigEntry e;
        e.Name = set.Name;
        e.SourcePath = set.SourcePath;
        e.Files = set.Files;
        if (!set.ManualTop.isEmpty()) e.ManualTop = set.ManualTop;
        entries.append(e);
    }
    config.FileSets = entries;
}

QString DesignProject::ExportText(const QStringList& files) {
    QString text;
    for (const QString& line : FilelistParser::BuildExportLines(files)) text += line + QStringLiteral("\r\n");
    return text;
}

void DesignProject::ForgetLostTops(const HierarchySnapshot& snapshot, const QList<FileSetGroup>& groups) {
    for (const FileSetGroup& group : groups) {
        if (!group.Result || !group.Result->AutoTop) continue;
        if (group.Set.SourcePath.isEmpty()) {
            // A top chosen while the build ran is kept: if the build used A and Top is now B, B
            // stays; if it is still A, it is cleared.
            if (!snapshot.GlobalTop.isEmpty() && Top == snapshot.GlobalTop) Top.clear();
        } else if (!group.Set.ManualTop.isEmpty()) {
            for (FileSet& live : Sets)
                if (live.SourcePath == group.Set.SourcePath) live.ManualTop.clear();
        }
    }
}
