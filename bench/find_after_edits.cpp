// A find on a 200 000-line RTL file after a user's edits in the real window: typing at a line end
// and inside a module head, Ctrl+End, Ctrl+Home, then a find of the file's commonest name and a
// click into it (which tracks the name across files). The process's CPU time (every thread)
// of the find and of the click until the window is idle, with the files read from disk meanwhile;
// then the same click after an edit was saved.
#include "Editor/FindReplaceForm.h"
#include "Text/SavedText.h"
#include "Editor/Sci.h"
#include "Hierarchy/TextScans.h"
#include "Shell/MainForm.h"
#include "common/QtBenchMain.h"
#include "common/Typing.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using SB = QsciScintillaBase;

struct Rtl {
    QTemporaryDir dir;
    QString path;
    QString word;  // the commonest name that is no keyword
    QString other;  // the next commonest
    int moduleLine = 0;  // 0-based, a module head past the middle
};

// The bench's RTL repeated with renamed modules to 200 000 lines.
const Rtl& Rtl200k() {
    static Rtl r;
    if (!r.path.isEmpty()) return r;
    // A relative __FILE__ (a compiler cache's base folder) is relative to the build folder, the
    // parent of this program's folder.
    QString data = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("data/lint_rtl_3000.v"));
    if (QFileInfo(data).isRelative())
        data = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).filePath(data);
    QFile in(data);
    QStringList src;
    if (in.open(QIODevice::ReadOnly)) src = QString::fromUtf8(in.readAll()).split(u'\n');
    if (src.size() < 2) return r;
    static const QRegularExpression head(QStringLiteral(R"(^(\s*module\s+)(\w+))"));
    QStringList out;
    for (int k = 0; out.size() < 200000; ++k)
        for (const QString& l : src) {
            QString line = l;
            line.replace(head, QStringLiteral("\\1\\2_%1").arg(k));
            out.append(line);
        }
    out = out.mid(0, 200000);
    for (int i = 100000; i < out.size() && !r.moduleLine; ++i)
        if (out[i].trimmed().startsWith(QLatin1String("module "))) r.moduleLine = i;
    QHash<QString, int> counts;
    static const QRegularExpression name(QStringLiteral(R"(\b[a-z_][a-z0-9_]{3,}\b)"));
    for (const QString& l : out)
        for (auto it = name.globalMatch(l); it.hasNext();) ++counts[it.next().captured(0)];
    const QStringList keywords = {"wire", "assign", "reg", "input", "output", "begin", "end", "always", "module",
                                  "endmodule", "posedge", "else", "case", "logic"};
    int best = 0, next = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!keywords.contains(it.key()) && it.value() > best) best = it.value(), r.word = it.key();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (!keywords.contains(it.key()) && it.key() != r.word && it.value() > next) next = it.value(), r.other = it.key();
    r.path = r.dir.filePath(QStringLiteral("rtl200k.v"));
    QFile f(r.path);
    if (f.open(QIODevice::WriteOnly)) f.write((out.join(u'\n') + u'\n').toUtf8());
    return r;
}

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

void TypeTen(QWidget* target) {
    for (const QChar c : QStringLiteral("abcdefghij")) BenchTyping::TypeChar(target, c);
}

void BM_FindAfterEdits200k(benchmark::State& state) {
    const Rtl& r = Rtl200k();
    if (r.path.isEmpty()) {
        state.SkipWithError("bench/data/lint_rtl_3000.v not found");
        return;
    }
    double cpu = 0, left = 0, again = 0, other = 0, saved = 0;
    long long reads = 0, savedReads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<MainForm>();
        w->resize(1200, 800);
        w->show();
        BenchTyping::Settle(100);
        w->OpenOrSwitchFile(r.path);
        Sci* ed = w->LeftEditor();
        ed->setFocus();
        BenchTyping::SettleUntilIdle();
        // At a line end, inside the keyword of a module head, Ctrl+End, Ctrl+Home.
        ed->DF(SB::SCI_GOTOLINE, uintptr_t(r.moduleLine - 2));
        Key(ed, Qt::Key_End);
        TypeTen(ed);
        BenchTyping::SettleUntilIdle();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(r.moduleLine)) + 3));
        TypeTen(ed);
        BenchTyping::SettleUntilIdle();
        Key(ed, Qt::Key_End, Qt::ControlModifier);
        BenchTyping::SettleUntilIdle();
        Key(ed, Qt::Key_Home, Qt::ControlModifier);
        BenchTyping::SettleUntilIdle();
        w->ShowFind();
        FindReplaceForm* form = w->FindForm();
        if (!form) {
            state.SkipWithError("no find form");
            break;
        }
        form->FindBox()->setText(r.word);
        BenchTyping::SettleUntilIdle();
        const long long before = SavedText::DiskReads();
        const double start = BenchTyping::CpuMs();
        state.ResumeTiming();
        Key(form->FindBox(), Qt::Key_Return);
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        state.PauseTiming();
        cpu = BenchTyping::CpuMs() - start;
        const bool found = ed->SelectionStart() != ed->SelectionEnd();
        const int inside = ed->SelectionStart() + 2;
        // The find leaves the caret after the name; a click inside it tracks it.
        const double back = BenchTyping::CpuMs();
        ed->setFocus();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(inside));
        // As the editor's update notice calls it in the window.
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        left = BenchTyping::CpuMs() - back;
        // Out of the name and back into it: the same name tracked again in the unchanged file.
        const double second = BenchTyping::CpuMs();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(inside - 2));
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(inside));
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        again = BenchTyping::CpuMs() - second;
        // Another name found and clicked into in the same file.
        const double third = BenchTyping::CpuMs();
        form->FindBox()->setText(r.other);
        Key(form->FindBox(), Qt::Key_Return);
        ed->setFocus();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(ed->SelectionStart() + 1));
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        other = BenchTyping::CpuMs() - third;
        reads = SavedText::DiskReads() - before;
        // A word typed at a line end and saved, then a click into the first name again: the saved
        // text differs from the one tracked before by that edit.
        const int at = inside;
        ed->DF(SB::SCI_GOTOLINE, uintptr_t(r.moduleLine - 2));
        Key(ed, Qt::Key_End);
        TypeTen(ed);
        w->SaveFile();
        BenchTyping::SettleUntilIdle();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(at - 2));
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        const long long readBefore = SavedText::DiskReads();
        const double fourth = BenchTyping::CpuMs();
        ed->DF(SB::SCI_GOTOPOS, uintptr_t(at));
        w->TrackSignal(ed);
        BenchTyping::SettleUntilIdle();
        saved = BenchTyping::CpuMs() - fourth;
        savedReads = SavedText::DiskReads() - readBefore;
        state.SetIterationTime(cpu / 1e3);
        if (!found) {
            state.SkipWithError("the find found nothing");
            break;
        }
        w.reset();
        SavedText::Clear();
        TextScans::Clear();
        BenchTyping::Settle(100);
        state.ResumeTiming();
    }
    state.counters["cpu_ms_to_idle"] = cpu;
    state.counters["caret_into_name_cpu_ms"] = left;
    state.counters["same_name_again_cpu_ms"] = again;
    state.counters["other_name_cpu_ms"] = other;
    state.counters["disk_reads"] = double(reads);
    state.counters["after_saved_edit_cpu_ms"] = saved;
    state.counters["after_saved_edit_disk_reads"] = double(savedReads);
}
BENCHMARK(BM_FindAfterEdits200k)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }
