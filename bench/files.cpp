// Decoding, opening and switching of source files.
#include "Editor/FileUtil.h"
#include "common/Generators.h"

#include <QApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QTemporaryDir& Dir() {
    static QTemporaryDir dir;
    return dir;
}

QString WriteFile(const QString& name, const QByteArray& bytes) {
    const QString path = Dir().filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// About 10 MB of Verilog with Chinese comments, ASCII for the first 4096 bytes so that detection
// has to read the whole file.
QByteArray TenMegabytesOfSource(bool gbk) {
    const QString module = QString::fromStdString(BenchGen::VerilogModule(25000));
    QString text;
    const QStringList lines = module.split('\n');
    qsizetype size = 0;
    for (int i = 0; size < 10 * 1024 * 1024; ++i) {
        QString l = lines[i % lines.size()];
        if (size > 4096 && i % 3 == 0) l += QString::fromUtf8(" // 计数器与状态机模块，复位后清零");
        text += l;
        text += '\n';
        size += l.size() + l.size() / 3 + 1;
    }
    if (!gbk) return text.toUtf8();
    QStringEncoder enc("GBK");
    if (!enc.isValid()) qFatal("GBK codec missing");
    return enc.encode(text);
}

void BM_DetectAndDecodeGbk10MB(benchmark::State& state) {
    const QByteArray bytes = TenMegabytesOfSource(true);
    const QString path = WriteFile("gbk.v", bytes);
    for (auto _ : state) {
        const TextEncoding enc = FileUtil::DetectEncodingSmart(path);
        if (enc != TextEncoding::Gbk) state.SkipWithError("not detected as GBK");
        QString text = FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DetectAndDecodeGbk10MB)->Unit(benchmark::kMillisecond);

void BM_DetectUtf8_10MB(benchmark::State& state) {
    const QByteArray bytes = TenMegabytesOfSource(false);
    const QString path = WriteFile("utf8.v", bytes);
    for (auto _ : state) {
        const TextEncoding enc = FileUtil::DetectEncodingSmart(path);
        if (enc != TextEncoding::Utf8) state.SkipWithError("not detected as UTF-8");
        benchmark::DoNotOptimize(enc);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DetectUtf8_10MB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
