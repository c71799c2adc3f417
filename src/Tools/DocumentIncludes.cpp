/*
 * Gives a parser a callback that reads `include files for one document, limited to certain places.
 * The allowed roots and the set's own files are reduced to canonical paths once; each read then
 * goes through the shared reader, and its result is compared with those paths before it is
 * returned.
 */
#include "Tools/DocumentIncludes.h"

#include "Text/PathUtil.h"
#include "Hierarchy/FileSetReading.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

// The canonical folder with a closing "/", or empty when it does not exist.
QString FolderKey(const QString& folder) {
    QString key = QFileInfo(folder).canonicalFilePath();
    // The closing slash keeps the prefix test on whole folder names: "/p/rtl/" does not match
    // "/p/rtl2/a.v".
    if (!key.isEmpty() && !key.endsWith(u'/')) key += u'/';
    return key;
}

}  // namespace

VerilogParser::IncludeSource DocumentIncludes::For(const std::optional<QString>& file, const QStringList& includeDirs,
                                                   const QStringList& setFiles) {
    VerilogParser::IncludeSource includes;
    if (!file || file->isEmpty()) return includes;
    includes.File = PathUtil::NormPath(*file);
    QStringList roots;
    for (const QString& folder : QStringList{QFileInfo(*file).absolutePath()} + includeDirs)
        if (const QString key = FolderKey(folder); !key.isEmpty()) roots << key;
    if (roots.isEmpty()) return includes;
    QSet<QString> own;
    for (const QString& f : setFiles)
        if (const QString c = QFileInfo(f).canonicalFilePath(); !c.isEmpty()) own.insert(c);
    auto reader = std::make_shared<IncludeReader>(includeDirs, setFiles);
    // The captures are values, so the callback can outlive this call; its copies share one reader.
    includes.Read = [reader, roots, own](const QString& name, const QString& from) -> std::optional<CondCompInclude> {
        if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
            return std::nullopt;
        std::optional<CondCompInclude> found = reader->Read(name, from);
        if (!found) return std::nullopt;
        // The path is empty when the found file does not exist, and the read is then refused.
        const QString path = QFileInfo(found->Path).canonicalFilePath();
        const bool allowed = own.contains(path) || std::any_of(roots.cbegin(), roots.cend(), [&](const QString& root) {
                                 return path.startsWith(root);
                             });
        if (path.isEmpty() || !allowed) return std::nullopt;
        return found;
    };
    return includes;
}
