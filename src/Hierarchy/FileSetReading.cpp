#include "Hierarchy/FileSetReading.h"

#include "Text/PathUtil.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/HierarchyResult.h"

#include <QDir>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <vector>

IncludeReader::IncludeReader(QStringList dirs, QStringList setFiles, const std::vector<SourceUnit>* units)
    : m_dirs(std::move(dirs)), m_setFiles(std::move(setFiles)), m_units(units) {}

std::optional<QString> IncludeReader::TextOf(const QString& path) {
    auto it = m_texts.constFind(path);
    if (it == m_texts.cend()) {
        // The state before the read: a write during it shows as a change.
        const SavedText::FileState state = SavedText::StateOf(path);
        std::optional<QString> text;
        if (state.Valid)
            if (const auto content = SavedText::Read(path)) text = content->Text;
        m_states.insert(path, state);
        it = m_texts.insert(path, text);
    }
    if (m_track)
        if (const auto state = m_states.constFind(path); state != m_states.cend())
            m_track->push_back(Looked{path, *state});
    return *it;
}

std::optional<CondCompInclude> IncludeReader::Read(const QString& name, const QString& from) {
    if (!m_indexed) {
        m_indexed = true;
        if (m_units)
            for (const SourceUnit& unit : *m_units) m_texts.insert(QDir::cleanPath(unit.Path), unit.Text);
        const auto index = [&](const QString& file) {
            const QString path = QDir::cleanPath(file);
            const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
            if (!m_byName.contains(fileName)) m_byName.insert(fileName, path);
        };
        if (m_units)
            for (const SourceUnit& unit : *m_units) index(unit.Path);
        else
            for (const QString& file : m_setFiles) index(file);
    }
    QStringList candidates;
    if (QDir::isAbsolutePath(name)) {
        candidates.append(name);
    } else {
        const qsizetype slash = from.lastIndexOf(u'/');
        if (slash >= 0) candidates.append(from.left(slash + 1) + name);
        for (const QString& dir : m_dirs)
            if (!dir.isEmpty()) candidates.append(dir + u'/' + name);
    }
    for (const QString& c : candidates) {
        const QString path = QDir::cleanPath(c);
        if (const std::optional<QString> text = TextOf(path)) return CondCompInclude{path, *text};
    }
    const auto named = m_byName.constFind(name.mid(name.lastIndexOf(u'/') + 1));
    if (named == m_byName.cend()) return std::nullopt;
    const std::optional<QString> text = TextOf(*named);
    if (!text) return std::nullopt;
    return CondCompInclude{*named, *text};
}

bool FileSetReading::Holds(const QString& path) const {
    return !path.isEmpty() && MacrosBefore.contains(PathUtil::NormPath(path));
}

namespace {

// The compiled texts of the large files last asked for, each with what it was made of, held so
// that buffer and table identities tell an unchanged input at no cost: asked again about an
// unchanged text of an unchanged reading, nothing is read again.
struct Made {
    QString Path, Text, Compiled;
    MacroTable Macros;
    QStringList Dirs, Files;
    std::vector<IncludeReader::Looked> Looked;  // the include files looked for on disk
};

// Whether every file looked for is on disk as it was then.
bool Unchanged(const std::vector<IncludeReader::Looked>& looked) {
    for (const IncludeReader::Looked& l : looked) {
        const SavedText::FileState now = SavedText::StateOf(l.Path);
        if (now.Valid != l.State.Valid) return false;
        if (now.Valid && (now.Key != l.State.Key || now.Size != l.State.Size || now.Written != l.State.Written))
            return false;
    }
    return true;
}

constexpr qsizetype kKeptFrom = 16 << 10;  // characters of a text whose compiled form is kept
constexpr size_t kKeptFiles = 16;
constexpr qsizetype kKeptChars = qsizetype(64) << 20;  // the last one made stays whatever its size

QMutex g_madeMutex;
std::vector<Made> g_made;  // most recently made last

}  // namespace

QString FileSetReading::Compiled(const QString& path, const QString& text, IncludeReader* includes) const {
    const auto before = MacrosBefore.constFind(PathUtil::NormPath(path));
    if (before == MacrosBefore.cend()) return text;
    const bool keep = text.size() >= kKeptFrom;
    if (keep) {
        std::optional<Made> kept;
        {
            QMutexLocker lock(&g_madeMutex);
            for (const Made& m : g_made)
                if (m.Text.constData() == text.constData() && m.Text.size() == text.size() &&
                    m.Macros.isSharedWith(*before) && m.Dirs.isSharedWith(IncludeDirs) &&
                    m.Files.isSharedWith(Files) && m.Path == path)
                    kept = m;
        }
        // The includes' stamps are checked outside the lock.
        if (kept && Unchanged(kept->Looked)) return kept->Compiled;
    }
    QString compiled = text;
    std::vector<IncludeReader::Looked> looked;
    // Without a backtick nothing is switched off, whatever is defined: no copy.
    if (text.contains(u'`')) {
        std::optional<IncludeReader> own;
        if (!includes) includes = &own.emplace(Includes());
        CondCompContext context;
        context.Macros = *before;
        context.File = path;
        context.ReadInclude = [includes](const QString& name, const QString& from) { return includes->Read(name, from); };
        struct Tracking {
            IncludeReader* reader;
            ~Tracking() { reader->Track(nullptr); }
        } tracking{includes};
        if (keep) includes->Track(&looked);
        compiled = HdlTextCleaner::BlankUncompiled(text, context);
    }
    if (keep) {
        // Each file once, its first state kept.
        QSet<QString> seen;
        std::erase_if(looked, [&](const IncludeReader::Looked& l) {
            if (seen.contains(l.Path)) return true;
            seen.insert(l.Path);
            return false;
        });
        QMutexLocker lock(&g_madeMutex);
        std::erase_if(g_made, [&](const Made& m) { return m.Path == path; });
        g_made.push_back(Made{path, text, compiled, *before, IncludeDirs, Files, std::move(looked)});
        qsizetype chars = 0;
        for (const Made& m : g_made) chars += m.Text.size() + m.Compiled.size();
        while (g_made.size() > 1 && (g_made.size() > kKeptFiles || chars > kKeptChars)) {
            chars -= g_made.front().Text.size() + g_made.front().Compiled.size();
            g_made.erase(g_made.begin());
        }
    }
    return compiled;
}

QString FileSetReading::Compiled(const FileSetReading* reading, const QString& path, const QString& text,
                                 IncludeReader* includes) {
    return reading ? reading->Compiled(path, text, includes) : text;
}
