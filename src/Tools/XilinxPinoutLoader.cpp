/*
 * Finds the pin table of a Xilinx device and turns it into a PinMap. ResolvePinoutRoot picks a
 * folder or the embedded root, FindCsv reduces a part name to candidate device names under that
 * root and returns a key, and Load turns the key into pins and caches them. Embedded text and
 * folder files end in the same ParsePinsArray. The mutex covers the source, the held text and the
 * cache for short accesses, while reading and parsing run outside it. The parsed embedded document
 * is not kept, so each embedded lookup parses the held text again.
 */
#include "Tools/XilinxPinoutLoader.h"

#include "Text/FileUtil.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

// At global scope, as the resource macro needs.
static void InitPinoutResource() { Q_INIT_RESOURCE(pinout); }

namespace {

using Json = nlohmann::json;

constexpr int kFoldersUp = 6;  // the program folder and five ancestors

// Searches the whole resource tree and takes the first readable file whose path ends in the name,
// so the prefix the resource was registered under does not matter. The registration has to run
// before the search, or the tree may not hold the file yet.
QByteArray ResourceText() {
    InitPinoutResource();
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(QStringLiteral("xilinxpinout.json"), Qt::CaseInsensitive)) continue;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) return f.readAll();
    }
    throw std::runtime_error("Embedded xilinxpinout.json not found");
}

Json ParseUtf8(QByteArray bytes) {
    // Drops the UTF-8 byte order mark that some editors write. The parser then gets the text by
    // its byte count, and malformed JSON throws.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size());
}

// JSON null becomes an empty string; a number or another type that is no string throws.
QString Text(const Json& v) { return v.is_null() ? QString() : QString::fromStdString(v.get<std::string>()); }

// Codes match with their case, so "h" gives NA just as an unknown code does.
QString IoTypeOf(const QString& code) {
    static const QHash<QString, QString> types = {{"H", "HR"},  {"P", "HP"},  {"G", "GTX"},
                                                  {"T", "GTP"}, {"E", "GTH"}, {"C", "CONFIG"}};
    return types.value(code, QStringLiteral("NA"));
}

// A device name that names exactly one file in the folder: no separator, no control character,
// not "." or "..".
bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) return false;
    return true;
}

// The <name>.json files directly in the folder (suffix ignoring case).
QFileInfoList JsonFilesIn(const QString& folder) {
    QFileInfoList files;
    // The length test leaves out a file called just ".json", whose device name would be empty once
    // the suffix is cut.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name))
        if (f.fileName().size() > 5 && f.fileName().endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) files << f;
    return files;
}

// Embedded devices are found ignoring case, so "embedded:XC7" and "embedded:xc7" share one entry.
// A file path keeps its case, since two paths that differ in case may be two files.
QString CacheKey(const QString& key) { return key.startsWith(XilinxPinoutLoader::kEmbeddedRoot) ? key.toLower() : key; }

}  // namespace

XilinxPinoutLoader& XilinxPinoutLoader::Shared() {
    static XilinxPinoutLoader loader;
    return loader;
}

// An empty function selects the program's resource again. Maps loaded from folder files are
// dropped too, since the cache does not separate them from the embedded ones.
void XilinxPinoutLoader::SetEmbeddedSource(std::function<QByteArray()> source) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_source = std::move(source);
    m_text.clear();
    m_cache.clear();
}

QByteArray XilinxPinoutLoader::GetEmbeddedJson() {
    std::function<QByteArray()> source;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_text.isEmpty()) return m_text;
        // Copies the source so that it can run after the lock is released; a slow read then blocks
        // no other caller. Two first callers may both read. An empty text counts as not read, and
        // the source is asked again next time.
        source = m_source ? m_source : ResourceText;
    }
    QByteArray text = source();
    std::lock_guard<std::mutex> lock(m_lock);
    m_text = text;
    return text;
}

Json XilinxPinoutLoader::ParseEmbedded() { return ParseUtf8(GetEmbeddedJson()); }

// The order sets the priority: a pinout folder inside the program folder, then the nearest
// pinout_ext, then a documentation folder, and last the embedded data.
QString XilinxPinoutLoader::ResolvePinoutRoot() {
    const QDir program(AppPaths::ProgramDir());
    for (const char* sub : {"pinout/xilinx", "pinout/ext"}) {
        const QString dir = program.filePath(QString::fromLatin1(sub));
        if (QFileInfo(dir).isDir()) return dir;
    }
    // Tries each name in one folder before going up, so the nearest folder wins over the order of
    // the names. At the file system's root cdUp fails and ends the walk early.
    const auto walkUp = [&program](const QStringList& subs) -> QString {
        QDir folder = program;
        for (int i = 0; i < kFoldersUp; ++i) {
            for (const QString& sub : subs) {
                const QString dir = folder.filePath(sub);
                if (QFileInfo(dir).isDir()) return dir;
            }
            if (!folder.cdUp()) break;
        }
        return {};
    };
    if (QString dir = walkUp({QStringLiteral("pinout_ext")}); !dir.isEmpty()) return dir;
    if (QString dir = walkUp({QStringLiteral("文档/xilinx_pinout/ext"), QStringLiteral("doc/xilinx_pinout/ext")});
        !dir.isEmpty())
        return dir;
    // Reads the text now, so that a missing resource throws here and not at the first lookup.
    GetEmbeddedJson();
    return kEmbeddedRoot;
}

QStringList XilinxPinoutLoader::ListDevices(const QString& root) {
    QStringList names;
    const Json doc = ParseEmbedded();
    for (const Json& d : doc.at("devices")) names << Text(d.at("name"));
    if (root != kEmbeddedRoot && QFileInfo(root).isDir())
        for (const QFileInfo& f : JsonFilesIn(root)) names << f.fileName().chopped(5);
    // Embedded names were added first, so their spelling survives when a folder file differs only
    // in case.
    QStringList unique;
    for (const QString& n : names)
        if (!unique.contains(n, Qt::CaseInsensitive)) unique << n;
    std::stable_sort(unique.begin(), unique.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return unique;
}

bool XilinxPinoutLoader::IsEmbeddedDevice(const QString& device) {
    const Json doc = ParseEmbedded();
    for (const Json& d : doc.at("devices"))
        if (Text(d.at("name")).compare(device, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QString XilinxPinoutLoader::DeviceOfPart(const QString& part) {
    // -<speed>[temperature and voltage letters] or -L<speed>, then an optional -<temperature>
    // (-2, -1I, -2LI, -3E, -L1, -2-e).
    static const QRegularExpression grade(QStringLiteral("-(?:\\d[A-Z]{0,3}|L\\d[A-Z]?)(?:-[A-Z]{1,2})?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = grade.match(part);
    // For xc7z020clg400-1I the match starts at 13, which leaves xc7z020clg400. A text that is
    // nothing but a grade, such as "-2", is returned whole instead of empty.
    return m.hasMatch() && m.capturedStart() > 0 ? part.left(m.capturedStart()) : part;
}

QStringList XilinxPinoutLoader::DevicesOfPart(const QString& part) {
    // device, an optional temperature letter, package: xc7a35t + i + csg324, also with a dash after
    // the device (xc7a35t-csg324). The name without the letter comes last, since a package may begin
    // with one of those letters (xc7z020 + clg400).
    static const QRegularExpression parts(QStringLiteral("^(x[a-z]{1,2}7[a-z]\\d+t?)-?([a-z]{2,5}\\d+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression graded(QStringLiteral("^[ciqea][a-z]{2,4}\\d+$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The ordering code: device, speed grade, package, temperature letter (XC7K325T-2FFG900C,
    // XC7A35T-L1CSG324I, XC7A100T-2LFGG484E, also with a dash before the package).
    static const QRegularExpression ordering(
        QStringLiteral("^(x[a-z]{1,2}\\d[a-z0-9]*?)-(?:l\\d|\\dl?)-?([a-z]{2,5}\\d+)[a-z]{0,2}$"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = ordering.match(part.trimmed()); m.hasMatch())
        return {m.captured(1) + m.captured(2)};
    const QString device = DeviceOfPart(part);
    QStringList names{device};
    // xc7a35ticsg324 splits into xc7a35t and icsg324, and cutting the leading i adds xc7a35tcsg324
    // as the second name.
    if (const QRegularExpressionMatch m = parts.match(device); m.hasMatch()) {
        const QString package = m.captured(2);
        // The two captures are shorter than the whole name when a dash stood between them.
        if (m.captured(1).size() + package.size() != device.size()) names << m.captured(1) + package;
        if (graded.match(package).hasMatch()) names << m.captured(1) + package.mid(1);
    }
    return names;
}

std::optional<QString> XilinxPinoutLoader::FindCsv(const QString& part, const QString& root) {
    if (root.isEmpty()) return std::nullopt;
    // The first candidate found wins, so an earlier name in the folder beats a later name in the
    // embedded data.
    for (const QString& device : DevicesOfPart(part)) {
        if (!IsPlainName(device)) continue;
        if (IsEmbeddedDevice(device)) return kEmbeddedRoot + device;
        if (root == kEmbeddedRoot) continue;
        const QString wanted = device + QStringLiteral(".json");
        // Compares listed names instead of opening a built path, so case is ignored on a
        // case-sensitive file system too and the key carries the file's real spelling.
        for (const QFileInfo& f : JsonFilesIn(root))
            if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0) return f.absoluteFilePath();
    }
    return std::nullopt;
}

PinMap XilinxPinoutLoader::Load(const QString& key) {
    if (key.isEmpty()) throw std::invalid_argument("引脚数据键为空");
    const QString cacheKey = CacheKey(key);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (const auto it = m_cache.constFind(cacheKey); it != m_cache.constEnd()) return *it;
    }
    // The lock must be free here, because GetEmbeddedJson takes the same non-recursive mutex. A
    // load that throws leaves nothing in the cache. A file changed after its first load is not
    // read again while its entry stands.
    PinMap pins;
    if (key.startsWith(kEmbeddedRoot))
        pins = LoadEmbeddedDevice(key.mid(kEmbeddedRoot.size()));
    else if (key.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        pins = LoadJsonFile(key);
    else
        throw std::invalid_argument("Unknown pin data key: " + key.toStdString());
    std::lock_guard<std::mutex> lock(m_lock);
    m_cache.insert(cacheKey, pins);
    return pins;
}

PinMap XilinxPinoutLoader::LoadEmbeddedDevice(const QString& device) {
    const Json doc = ParseEmbedded();
    for (const Json& d : doc.at("devices"))
        if (Text(d.at("name")).compare(device, Qt::CaseInsensitive) == 0) return ParsePinsArray(d.at("pins"));
    throw std::runtime_error("Embedded pin data not found for device " + device.toStdString());
}

PinMap XilinxPinoutLoader::LoadJsonFile(const QString& path) {
    return ParsePinsArray(ParseUtf8(FileUtil::ReadAllBytes(path)).at("pins"));
}

PinMap XilinxPinoutLoader::ParsePinsArray(const Json& pins) {
    PinMap map;
    const auto& rows = pins.get_ref<const Json::array_t&>();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i].get_ref<const Json::array_t&>();
        // Entries past the fifth are ignored. The message counts rows from 1.
        if (row.size() < 5)
            throw std::runtime_error("pin row " + std::to_string(i + 1) + " has " + std::to_string(row.size()) +
                                     " entries, 5 expected");
        PinInfo p;
        p.Pin = Text(row[0]);
        // A row with a null or empty pin is skipped, not reported.
        if (p.Pin.isEmpty()) continue;
        p.PinName = Text(row[1]);
        p.Bank = row[2].is_null() ? QStringLiteral("NA") : Text(row[2]);
        // The "N" put in for null is not in the code table, so the type comes out as NA.
        p.IoType = IoTypeOf(row[3].is_null() ? QStringLiteral("N") : Text(row[3]));
        p.IsGround = p.PinName.compare(QLatin1String("GND"), Qt::CaseInsensitive) == 0;
        p.IsPower = p.PinName.startsWith(QLatin1String("vcc"), Qt::CaseInsensitive) ||
                    p.PinName.startsWith(QLatin1String("vdd"), Qt::CaseInsensitive);
        p.IsNoConnect = Text(row[4]) == QLatin1String("NC");
        p.IsConfig = p.IoType == QLatin1String("CONFIG");
        // Keys are upper case, so a lookup has to use upper case, while the entry keeps the pin's
        // own spelling.
        map.insert(p.Pin.toUpper(), p);
    }
    return map;
}
