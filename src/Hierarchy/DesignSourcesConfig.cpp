/*
 * Stores each project folder's design as JSON in a folder of its own and remembers the last
 * project root in a text file beside them. Save runs GetConfigPath and Serialize and then writes;
 * Load goes back through Parse and the typed readers. A reader that meets a wrong type throws
 * WrongType, which Parse turns into nullopt and Load into defaults, so a configuration is not
 * taken by halves. Load swallows read errors, whereas Save lets write errors reach its caller.
 */
#include "Hierarchy/DesignSourcesConfig.h"

#include "Text/FileUtil.h"
#include "Platform/AppPaths.h"
#include "Text/FileUtil.h"
#include "Base/JsonText.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

using Json = nlohmann::ordered_json;

constexpr QChar kBom(0xFEFF);

// Strips marks only; white space between a mark and the text stays.
QString TrimBoms(QString text) {
    while (text.startsWith(kBom)) text.remove(0, 1);
    while (text.endsWith(kBom)) text.chop(1);
    return text;
}

// Thrown by the readers on a member of the wrong type.
struct WrongType {};

// Null and an empty string stay apart: null gives nullopt, "" an empty QString.
std::optional<QString> ReadText(const Json& j) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_string()) throw WrongType{};
    return QString::fromStdString(j.get<std::string>());
}

std::optional<QStringList> ReadList(const Json& j) {
    if (j.is_null()) return std::nullopt;
    if (!j.is_array()) throw WrongType{};
    QStringList list;
    for (const Json& item : j) {
        if (!item.is_string()) throw WrongType{};
        list.append(QString::fromStdString(item.get<std::string>()));
    }
    return list;
}

// The JSON parser stores non-negative whole numbers as unsigned and negative ones as signed, so
// each branch needs one bound. 320 and -5 pass; 2147483648 exceeds the bound and throws, as does
// 220.0, a floating-point number.
int ReadInt(const Json& j) {
    if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() <= INT32_MAX) return j.get<int>();
    } else if (j.is_number_integer()) {
        const auto v = j.get<long long>();
        if (v >= INT32_MIN) return static_cast<int>(v);
    }
    throw WrongType{};
}

bool ReadBool(const Json& j) {
    if (!j.is_boolean()) throw WrongType{};
    return j.get<bool>();
}

// Unknown keys are skipped and absent ones keep the default: without "files" the list is empty,
// with "files":null it is absent.
FileSetConfigEntry ReadEntry(const Json& j) {
    if (!j.is_object()) throw WrongType{};
    FileSetConfigEntry e;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key == "name") e.Name = ReadText(*it);
        else if (key == "source") e.SourcePath = ReadText(*it);
        else if (key == "files") e.Files = ReadList(*it);
        else if (key == "manualTop") e.ManualTop = ReadText(*it);
    }
    return e;
}

void WriteText(std::string& out, const std::optional<QString>& text) {
    if (text)
        JsonText::WriteString(out, *text);
    else
        out += "null";
}

void WriteList(std::string& out, const std::optional<QStringList>& list) {
    if (!list) {
        out += "null";
        return;
    }
    out += '[';
    for (qsizetype i = 0; i < list->size(); ++i) {
        if (i) out += ',';
        JsonText::WriteString(out, list->at(i));
    }
    out += ']';
}

}  // namespace

QString DesignSourcesConfig::KorrinDir() { return AppPaths::WritableProgramDir(QStringLiteral(".korrin")); }

QString DesignSourcesConfig::ProjectKey(const QString& projectDir) {
    // The key names the folder on disk, so changing a step here would cut existing projects off
    // from their stored files. Trailing slashes go, so /work/demo/ and /work/demo share a key.
    QString text = TrimBoms(projectDir.trimmed());
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex().toUpper().left(16));
}

QString DesignSourcesConfig::GetConfigPath(const QString& projectDir) {
    // The empty path makes Load return defaults and Save do nothing.
    if (projectDir.isEmpty()) return {};
    return KorrinDir() + QLatin1Char('/') + ProjectKey(projectDir) + QStringLiteral("/design_sources.json");
}

DesignSourcesConfig DesignSourcesConfig::Load(const QString& projectDir) {
    const QString path = GetConfigPath(projectDir);
    if (path.isEmpty() || !QFileInfo::exists(path)) return {};
    try {
        return Parse(FileUtil::ReadTextFile(path)).value_or(DesignSourcesConfig());
    } catch (...) {
        return {};
    }
}

void DesignSourcesConfig::Save(const DesignSourcesConfig& config, const QString& projectDir) {
    const QString path = GetConfigPath(projectDir);
    if (path.isEmpty()) return;
    const QString folder = QFileInfo(path).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) throw FileError(folder, QStringLiteral("无法创建文件夹"));
    FileUtil::WriteText(path, QString::fromStdString(Serialize(config)));
}

QString DesignSourcesConfig::GlobalRootFile() { return KorrinDir() + QStringLiteral("/last_project.txt"); }

// Errors end here, so callers cannot tell whether the root was written.
void DesignSourcesConfig::SaveLastProjectRoot(const QString& projectDir) {
    if (projectDir.isEmpty()) return;
    try {
        QDir().mkpath(KorrinDir());
        FileUtil::WriteText(GlobalRootFile(), projectDir);
    } catch (...) {
    }
}

std::optional<QString> DesignSourcesConfig::TryLoadLastProjectRoot() {
    try {
        const QString file = GlobalRootFile();
        if (!QFileInfo(file).isFile()) return std::nullopt;
        QString text = FileUtil::ReadTextFile(file);
        // White space and marks in any order at both ends.
        auto strip = [](QChar c) { return c.isSpace() || c == kBom; };
        while (!text.isEmpty() && strip(text.front())) text.remove(0, 1);
        while (!text.isEmpty() && strip(text.back())) text.chop(1);
        if (text.isEmpty() || text.contains(QChar(0)) || !QFileInfo(text).isDir()) return std::nullopt;
        return text;
    } catch (...) {
        return std::nullopt;
    }
}

QString DesignSourcesConfig::InferProjectDir(const QStringList& files) {
    if (files.isEmpty()) return QDir::currentPath();
    const QString& first = files.front();
    if (first.isEmpty() || first.contains(QChar(0))) return QDir::currentPath();
    const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
    // A bare name such as a.v gives no folder; GetConfigPath turns that empty result into an empty
    // path.
    if (slash < 0) return {};
    if (first.count(QLatin1Char('/')) == first.size()) return QDir::currentPath();  // a root
    // A run of slashes before the name counts as one: in /p//a.v the last slash is at 3, end moves
    // back to 2 and the result is /p. For /a.v end is 0, and the root is returned rather than an
    // empty text.
    qsizetype end = slash;
    while (end > 0 && first.at(end - 1) == QLatin1Char('/')) --end;
    return end == 0 ? QStringLiteral("/") : first.left(end);
}

std::string DesignSourcesConfig::Serialize(const DesignSourcesConfig& c) {
    // The keys must match those in Parse and ReadEntry, which skip names they do not know: a key
    // changed here alone would be lost on loading without an error.
    std::string out = "{\"files\":";
    WriteList(out, c.Files);
    out += ",\"topModule\":";
    WriteText(out, c.TopModule);
    out += ",\"expandedNodes\":";
    WriteList(out, c.ExpandedNodes);
    out += ",\"panelVisible\":";
    out += c.PanelVisible ? "true" : "false";
    out += ",\"panelWidth\":" + std::to_string(c.PanelWidth);
    out += ",\"defaultPanelWidth\":" + std::to_string(c.DefaultPanelWidth);
    out += ",\"lastRefresh\":";
    WriteText(out, c.LastRefresh);
    out += ",\"fileSets\":";
    if (!c.FileSets) {
        out += "null";
    } else {
        out += '[';
        for (qsizetype i = 0; i < c.FileSets->size(); ++i) {
            const FileSetConfigEntry& e = c.FileSets->at(i);
            if (i) out += ',';
            out += "{\"name\":";
            WriteText(out, e.Name);
            out += ",\"source\":";
            WriteText(out, e.SourcePath);
            out += ",\"files\":";
            WriteList(out, e.Files);
            out += ",\"manualTop\":";
            WriteText(out, e.ManualTop);
            out += '}';
        }
        out += ']';
    }
    out += '}';
    return out;
}

std::optional<DesignSourcesConfig> DesignSourcesConfig::Parse(const QString& text) {
    const std::optional<Json> map = JsonText::ReadObject(text.toStdString());
    if (!map) return std::nullopt;
    // Starts from the defaults, which members absent from the text keep, such as 320 for
    // DefaultPanelWidth.
    DesignSourcesConfig c;
    try {
        for (auto it = map->begin(); it != map->end(); ++it) {
            const std::string& key = it.key();
            if (key == "files") c.Files = ReadList(*it);
            else if (key == "topModule") c.TopModule = ReadText(*it);
            else if (key == "expandedNodes") c.ExpandedNodes = ReadList(*it);
            else if (key == "panelVisible") c.PanelVisible = ReadBool(*it);
            else if (key == "panelWidth") c.PanelWidth = ReadInt(*it);
            else if (key == "defaultPanelWidth") c.DefaultPanelWidth = ReadInt(*it);
            else if (key == "lastRefresh") c.LastRefresh = ReadText(*it);
            else if (key == "fileSets") {
                if (it->is_null()) {
                    c.FileSets.reset();
                } else if (!it->is_array()) {
                    throw WrongType{};
                } else {
                    QList<FileSetConfigEntry> entries;
                    // One bad entry throws and so rejects the whole text, not just its own set.
                    for (const Json& e : *it) entries.append(ReadEntry(e));
                    c.FileSets = entries;
                }
            }
        }
    } catch (const WrongType&) {
        return std::nullopt;
    }
    return c;
}

QString DesignSourcesConfig::FormatRefreshTime(const QDateTime& local) {
    // The offset comes in seconds: -12600 becomes -210 minutes and is written -03:30. The sign is
    // handled apart from the digits because at -30 minutes the hour part is 0 and would lose it.
    const int offset = local.offsetFromUtc() / 60;
    const int a = offset < 0 ? -offset : offset;
    // The milliseconds give three fraction digits and the fixed zeros the other four, so 678 ms
    // reads .6780000.
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000") +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) + QStringLiteral("%1:%2")
               .arg(a / 60, 2, 10, QLatin1Char('0'))
               .arg(a % 60, 2, 10, QLatin1Char('0'));
}
