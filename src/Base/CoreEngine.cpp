#include "Base/CoreEngine.h"

#include "Base/JsonText.h"

#include "format/orvane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

CoreEngineError::CoreEngineError(const QString& message) : std::runtime_error(message.toStdString()) {}

namespace {

using GetVersionFn = char* (*)();
using FreeStringFn = void (*)(char*);
using FormatVerilogFn = int (*)(const char*, int, char*, int);
using LintCheckFn = char* (*)(const char*, int);
using XdcHighlightFn = int (*)(const unsigned char*, int, unsigned char*, int);

enum Fn { kGetVersion, kFreeString, kFormatVerilog, kLintCheck, kXdcHighlight, kFnCount };
constexpr std::array<const char*, kFnCount> kFnNames = {"get_version", "free_string", "format_verilog",
                                                         "lint_check", "xdc_highlight"};

struct Binding {
    std::mutex mu;
    QString path;  // empty: the default beside the program
    std::unique_ptr<QLibrary> lib;
    std::vector<std::unique_ptr<QLibrary>> retired;  // libraries bound before a re-point
    std::array<std::atomic<void*>, kFnCount> fns{};
};

Binding& TheBinding() {
    static Binding b;
    return b;
}

QString DefaultPath() {
    const QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty()) return {};
    return QDir(dir).absoluteFilePath("liborvane.so");
}

QString PathLocked(const Binding& b) { return b.path.isEmpty() ? DefaultPath() : b.path; }

// Loads the library by absolute path only: a bare name would let the loader's search path
// (LD_LIBRARY_PATH, the cache) pick a library planted elsewhere.
void LoadLocked(Binding& b) {
    if (b.lib && b.lib->isLoaded()) return;
    const QString path = PathLocked(b);
    if (path.isEmpty() || QDir::isRelativePath(path))
        throw CoreEngineError(QString("engine library path is not absolute: %1").arg(path));
    if (!QFileInfo(path).isFile()) throw CoreEngineError(QString("engine library not found: %1").arg(path));
    auto lib = std::make_unique<QLibrary>(path);
    if (!lib->load()) throw CoreEngineError(QString("cannot load engine library: %1").arg(lib->errorString()));
    b.lib = std::move(lib);
}

template <typename F>
F Resolve(Fn which) {
    Binding& b = TheBinding();
    if (void* p = b.fns[which].load(std::memory_order_acquire)) return reinterpret_cast<F>(p);
    std::lock_guard<std::mutex> lock(b.mu);
    if (void* p = b.fns[which].load(std::memory_order_relaxed)) return reinterpret_cast<F>(p);
    LoadLocked(b);
    QFunctionPointer fp = b.lib->resolve(kFnNames[which]);
    if (!fp) throw CoreEngineError(QString("engine function %1 not found").arg(kFnNames[which]));
    void* p = reinterpret_cast<void*>(fp);
    b.fns[which].store(p, std::memory_order_release);
    return reinterpret_cast<F>(p);
}

// Copies an engine string and hands it back to the engine, whatever happens during the copy.
QByteArray TakeEngineString(char* s, FreeStringFn release) {
    struct Releaser {
        char* s;
        FreeStringFn f;
        ~Releaser() {
            if (s) f(s);
        }
    } guard{s, release};
    if (!s) return {};
    return QByteArray(s, static_cast<qsizetype>(std::strlen(s)));
}

std::optional<int> LengthAsInt(qsizetype n) {
    if (n < 0 || n > INT_MAX) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

std::optional<int> CoreEngine::FormatBufferSize(qint64 inputBytes, qint64 lineEnds) {
    if (inputBytes < 0 || lineEnds < 0 || lineEnds > inputBytes || inputBytes > INT_MAX) return std::nullopt;
    const long long bound = orvane_format_bound(inputBytes, lineEnds);
    if (bound > INT_MAX) return std::nullopt;
    return static_cast<int>(bound);
}

QString CoreEngine::GetVersion() {
    auto getVersion = Resolve<GetVersionFn>(kGetVersion);
    auto release = Resolve<FreeStringFn>(kFreeString);
    char* s = getVersion();
    if (!s) return "unknown";
    return QString::fromUtf8(TakeEngineString(s, release));
}

QString CoreEngine::FormatVerilog(const QString& text) {
    if (text.isEmpty()) return text;
    const QByteArray in = text.toUtf8();
    const auto n = LengthAsInt(in.size());
    const auto cap = FormatBufferSize(in.size(), in.count('\n'));
    if (!n || !cap) throw CoreEngineError(QStringLiteral("格式化失败：Verilog 文本过大，格式化器无法处理，原文未改动"));
    auto format = Resolve<FormatVerilogFn>(kFormatVerilog);

    // The engine never writes more than its bound and fails instead, so one call decides; the
    // buffer is not cleared first, as nothing is read from it that the engine did not write.
    const std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(*cap)]);
    const int r = format(in.constData(), *n, out.get(), *cap);
    // The status says why in the window's words; -1 is the engine giving up, anything else a size.
    if (r == -1)
        throw CoreEngineError(QStringLiteral("格式化失败：格式化器无法排版这段文本（匹配超限或内存不足），原文未改动"));
    const auto pastBuffer = [](qint64 bytes) {
        return CoreEngineError(QStringLiteral("格式化失败：结果需要 %1 字节，超出预留的缓冲区，原文未改动").arg(bytes));
    };
    if (r < 0) throw pastBuffer(-static_cast<qint64>(r));
    // r bytes and a NUL must fit the buffer the engine was given.
    if (r >= *cap) throw pastBuffer(static_cast<qint64>(r) + 1);
    return QString::fromUtf8(out.get(), r);
}

QString CoreEngine::LintCheckJson(const QString& text) {
    if (text.isEmpty()) return "[]";
    const QByteArray in = text.toUtf8();
    const auto n = LengthAsInt(in.size());
    if (!n) throw CoreEngineError("Verilog text too large for the lint");
    auto lint = Resolve<LintCheckFn>(kLintCheck);
    auto release = Resolve<FreeStringFn>(kFreeString);
    char* s = lint(in.constData(), *n);
    if (!s) return "[]";
    return QString::fromUtf8(TakeEngineString(s, release));
}

QList<LintIssueCpp> CoreEngine::LintCheck(const QString& text) {
    const QString json = LintCheckJson(text);
    // Only the reading is guarded: an unreadable text drops every finding.
    try {
        const auto issues = JsonText::ReadLintIssues(json.toStdString());
        if (!issues) return {};
        return QList<LintIssueCpp>(issues->begin(), issues->end());
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<QByteArray> CoreEngine::XdcHighlight(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    try {
        const QByteArray in = text.toUtf8();
        const auto n = LengthAsInt(in.size());
        if (!n) return std::nullopt;
        auto highlight = Resolve<XdcHighlightFn>(kXdcHighlight);
        QByteArray styles(*n, '\0');
        const int r = highlight(reinterpret_cast<const unsigned char*>(in.constData()), *n,
                                reinterpret_cast<unsigned char*>(styles.data()), *n);
        if (r < 0) return std::nullopt;
        return styles;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString CoreEngine::LibraryPath() {
    Binding& b = TheBinding();
    std::lock_guard<std::mutex> lock(b.mu);
    return PathLocked(b);
}

void CoreEngine::SetLibraryPath(const QString& absolutePath) {
    Binding& b = TheBinding();
    std::lock_guard<std::mutex> lock(b.mu);
    for (auto& f : b.fns) f.store(nullptr, std::memory_order_release);
    // Never unloaded: a background call may still be running inside the old library.
    if (b.lib) b.retired.push_back(std::move(b.lib));
    b.path = absolutePath;
}

bool CoreEngine::IsLoaded() {
    Binding& b = TheBinding();
    std::lock_guard<std::mutex> lock(b.mu);
    return b.lib && b.lib->isLoaded();
}
