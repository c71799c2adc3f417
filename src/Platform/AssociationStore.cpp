/*
 * Registers the program with a freedesktop desktop as a handler for the file extensions marked in
 * the file kind table. The table's rows yield MIME types, and these feed the desktop entry, the
 * MIME package and the user's mimeapps.list. The text builders only return strings; Register does
 * the writing and then runs the database tools. A failed write throws and ends the registration,
 * while a tool that is absent or fails is passed over.
 */
#include "Platform/AssociationStore.h"

#include "Platform/AppIcon.h"
#include "Platform/AtomicWrite.h"
#include "Platform/FileKindTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Our own types, for the extensions the system's database has none for: the table's rows that
// name one.
const FileKindRow* OwnTypeOf(const QString& extension) {
    for (const FileKindRow& row : FileKindTable::Rows())
        if (row.OwnMime && extension == QLatin1String(row.Extension)) return &row;
    return nullptr;
}

bool IsOwnType(const QString& type) {
    for (const FileKindRow& row : FileKindTable::Rows())
        if (row.OwnMime && type == QLatin1String(row.OwnMime)) return true;
    return false;
}

[[noreturn]] void Fail(const QString& reason) { throw std::runtime_error(reason.toStdString()); }

// Creates missing parent folders and leaves a file that already holds these bytes untouched, so a
// repeated registration rewrites nothing. Throws std::runtime_error through Fail when the folder
// or the file cannot be written.
void WriteWhole(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) Fail(QStringLiteral("无法创建文件夹 ") + folder);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes) return;
    if (const auto failure = AtomicWrite::Write(path, {bytes}))
        Fail(path + QStringLiteral(": ") + AtomicWrite::Reason(*failure));
}

// Blocks the caller for up to 5 seconds while the tool starts and 15 more while it runs. True only
// for a normal exit with code 0.
bool RunTool(const QString& program, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) return false;  // not installed: skipped
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, args);
    if (!p.waitForStarted(5000)) return false;
    if (!p.waitForFinished(15000)) {
        p.kill();
        // Gives the killed process a moment to be reaped before the QProcess is destroyed.
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

const QStringList& AssociationStore::Extensions() {
    static const QStringList list = [] {
        QStringList l;
        for (const FileKindRow& row : FileKindTable::Rows())
            if (row.Registered) l << QString::fromLatin1(row.Extension);
        return l;
    }();
    return list;
}

AssociationStore::AssociationStore(QString programPath, QString dataHome, QString configHome)
    : m_program(std::move(programPath)),
      m_dataHome(dataHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                    : std::move(dataHome)),
      m_configHome(configHome.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                        : std::move(configHome)),
      m_runTool(RunTool) {}

QString AssociationStore::DesktopPath() const { return m_dataHome + QStringLiteral("/applications/") + kDesktopId; }
QString AssociationStore::PackagePath() const { return m_dataHome + QStringLiteral("/mime/packages/tarvik.xml"); }
QString AssociationStore::IconPath(int size) const {
    return m_dataHome + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + AppIcon::kName + QStringLiteral(".png");
}
QString AssociationStore::MimeAppsPath() const { return m_configHome + QStringLiteral("/mimeapps.list"); }

// The extension carries its own dot, so a bare "x" in front makes a file name to look up.
// mimeTypesForFileName returns an empty list when no pattern matches, which is what lets the
// fallback to our own type work. The result is empty when the table has no own type either.
QStringList AssociationStore::MimeTypesFor(const QString& extension) const {
    QStringList types;
    // Our own package, once installed, must not count as the system knowing the extension.
    for (const QMimeType& t : QMimeDatabase().mimeTypesForFileName(QStringLiteral("x") + extension))
        if (!IsOwnType(t.name())) types << t.name();
    if (types.isEmpty()) {
        if (const FileKindRow* own = OwnTypeOf(extension)) types << QString::fromLatin1(own->OwnMime);
    }
    return types;
}

// Types keep the order in which the extensions first yield them, and one shared by several
// extensions appears once.
QStringList AssociationStore::AllTypes() const {
    QStringList all;
    for (const QString& ext : Extensions())
        for (const QString& t : MimeTypesFor(ext))
            if (!all.contains(t)) all << t;
    return all;
}

// Escapes in two layers, and the order matters: first the quoting inside the double quotes, then
// the string value, which doubles every backslash including those just added. So a$b becomes a\$b
// and then a\\$b, a single backslash ends up as four, and 100% becomes 100%%.
QString AssociationStore::QuoteExec(const QString& path) {
    QString inner;
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') inner += u'\\';
        inner += c;
    }
    // The value is a string: each backslash is doubled; "%" introduces field codes.
    inner.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    inner.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return u'"' + inner + u'"';
}

QString AssociationStore::DesktopEntryText() const {
    // The %f is appended after QuoteExec, outside the quotes, so its percent sign is not doubled
    // and it remains a field code.
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=MyTarvik\nExec=") + QuoteExec(m_program) +
           QStringLiteral(" %f\nIcon=") + AppIcon::kName + QStringLiteral("\nNoDisplay=true\nMimeType=") +
           AllTypes().join(u';') + QStringLiteral(";\n");
}

QString AssociationStore::MimePackageText() const {
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    for (const FileKindRow& t : FileKindTable::Rows()) {
        // An own type is declared only while MimeTypesFor falls back to it; once the system knows
        // the extension, its type is used and ours is left out.
        if (!t.OwnMime || !MimeTypesFor(QString::fromLatin1(t.Extension)).contains(QLatin1String(t.OwnMime))) continue;
        xml += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n"
                              "    <sub-class-of type=\"%3\"/>\n    <glob pattern=\"*%4\"/>\n  </mime-type>\n")
                   .arg(QLatin1String(t.OwnMime), QLatin1String(t.MimeComment), QLatin1String(t.MimeParent),
                        QLatin1String(t.Extension));
    }
    return xml + QStringLiteral("</mime-info>\n");
}

// Works on text alone and settles after one pass: fed its own result with the same types, it
// returns it unchanged. Register relies on this to tell whether the file needs writing.
QString AssociationStore::EditMimeApps(const QString& text, const QStringList& types) {
    const QString added = QStringLiteral("[Added Associations]");
    QStringList lines = text.split(u'\n');
    // Text ending in a newline splits into a last empty piece; dropping it keeps the final join
    // from adding a blank line on each run.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // The old ids leave every list.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString& line = lines[i];
        const qsizetype eq = line.indexOf(u'=');
        // Entries of every group are examined; headers, comments and lines without "=" stay as
        // they are.
        if (line.startsWith(u'[') || line.startsWith(u'#') || eq < 0) continue;
        QStringList ids = line.mid(eq + 1).split(u';', Qt::SkipEmptyParts);
        const qsizetype before = ids.size();
        for (const QString& old : kOldIds) ids.removeAll(old);
        if (ids.size() == before) continue;
        // An entry whose ids were all old ones goes entirely instead of staying as an empty list.
        // Removal is why the loop runs backwards: the indexes still to visit do not shift.
        if (ids.isEmpty()) lines.removeAt(i);
        else lines[i] = line.left(eq + 1) + ids.join(u';') + u';';
    }
    qsizetype group = lines.indexOf(added);
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << added;
        group = lines.size() - 1;
    }
    for (const QString& type : types) {
        // Found anew for each type, since an insertion for the previous one moves the group's end.
        qsizetype end = group + 1;
        while (end < lines.size() && !lines[end].startsWith(u'[')) ++end;
        qsizetype found = -1;
        for (qsizetype i = group + 1; i < end; ++i)
            if (lines[i].startsWith(type + u'=')) found = i;
        if (found < 0) {
            // After the group's last entry, before the blank lines that end it.
            qsizetype at = end;
            while (at > group + 1 && lines[at - 1].trimmed().isEmpty()) --at;
            // With the header at 0, one entry at 1, a blank at 2 and the next header at 3, end is
            // 3 and at steps back to 2, so the blank still separates the groups.
            lines.insert(at, type + u'=' + kDesktopId + u';');
            continue;
        }
        QString& line = lines[found];
        const QStringList ids = line.mid(type.size() + 1).split(u';', Qt::SkipEmptyParts);
        // Our id goes last, so programs already listed keep their places before it.
        if (!ids.contains(kDesktopId)) line = type + u'=' + (ids + QStringList{kDesktopId}).join(u';') + u';';
    }
    return lines.join(u'\n') + u'\n';
}

// The entry and package are written before the list that refers to them, and the old desktop files
// go only after their ids have left that list. A throw midway leaves the earlier steps in place;
// calling again skips the files that already match.
void AssociationStore::Register() {
    // Step 1: the entry and the package.
    WriteWhole(DesktopPath(), DesktopEntryText().toUtf8());
    WriteWhole(PackagePath(), MimePackageText().toUtf8());
    // The entry's icon, in the user's icon theme folder at every shipped size.
    for (int size : AppIcon::Sizes()) WriteWhole(IconPath(size), AppIcon::Png(size));

    QFile list(MimeAppsPath());
    const QString before = list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    list.close();
    const QString withOurs = EditMimeApps(before, AllTypes());
    if (withOurs != before) WriteWhole(MimeAppsPath(), withOurs.toUtf8());

    // The older registrations, each step on its own.
    for (const QString& old : kOldIds) QFile::remove(m_dataHome + QStringLiteral("/applications/") + old);

    // Run last because the tools build their caches from the files written above; their results
    // are ignored.
    m_runTool(QStringLiteral("update-mime-database"), {m_dataHome + QStringLiteral("/mime")});
    m_runTool(QStringLiteral("update-desktop-database"), {m_dataHome + QStringLiteral("/applications")});
}
