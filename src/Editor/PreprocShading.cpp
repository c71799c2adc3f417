#include "Editor/PreprocShading.h"

#include "Editor/CondCompAnalyzer.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace {

struct ShadingState {
    QHash<Sci*, std::shared_ptr<const PreprocAnalysis>> PreprocCache;
    QHash<Sci*, std::pair<int, int>> DrawnRanges;
    QHash<Sci*, int> PreprocVersions;
    QSet<Sci*> watched;
};

ShadingState& S() {
    static ShadingState s;
    return s;
}

// Drops every entry of an editor when it goes away, so a new editor at the same address starts clean.
void Watch(Sci* editor) {
    ShadingState& s = S();
    if (s.watched.contains(editor)) return;
    s.watched.insert(editor);
    QObject::connect(editor, &QObject::destroyed, [editor] {
        ShadingState& st = S();
        st.PreprocCache.remove(editor);
        st.DrawnRanges.remove(editor);
        st.PreprocVersions.remove(editor);
        st.watched.remove(editor);
    });
}

int RaiseVersion(Sci* editor) {
    Watch(editor);
    return ++S().PreprocVersions[editor];
}

void ClearIndicators(Sci* editor) {
    const int len = editor->TextLength();
    for (int indicator : {SciRes::IndicPreprocDead, SciRes::IndicPreprocDirective}) {
        editor->DF(Sci::SCI_SETINDICATORCURRENT, uintptr_t(indicator));
        editor->DF(Sci::SCI_INDICATORCLEARRANGE, 0, len);
    }
}

void Fill(Sci* editor, int indicator, int start, int length) {
    if (length <= 0 || start < 0) return;
    editor->DF(Sci::SCI_SETINDICATORCURRENT, uintptr_t(indicator));
    editor->DF(Sci::SCI_INDICATORFILLRANGE, uintptr_t(start), length);
}

}  // namespace

void PreprocShading::RefreshPreproc(Sci* editor, const QString& text) {
    if (!editor || text.isEmpty()) return;
    if (editor->LinesCount() > kSyncLineLimit)
        AnalyzeAndDrawVisible(editor, text);
    else
        RefreshPreprocHighlight(editor, text);
}

void PreprocShading::RefreshPreprocHighlight(Sci* editor, const QString& text) {
    if (!editor) return;
    ClearIndicators(editor);
    const QStringList lines = text.split(u'\n');
    const CondCompResult cc = CondCompAnalyzer::AnalyzeLines(lines);
    for (int i = 0; i < lines.size(); ++i) {
        if (cc.CommentLines[i]) continue;
        const QStringView line(lines[i]);
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        if (!cc.InactiveLines[i] && !hit.found) continue;
        const int start = editor->PositionFromLine(i);
        if (start < 0) break;
        if (cc.InactiveLines[i]) Fill(editor, SciRes::IndicPreprocDead, start, Utf8Length(line));
        if (hit.found)
            Fill(editor, SciRes::IndicPreprocDirective, start + Utf8Length(line.left(hit.start)),
                 Utf8Length(line.mid(hit.start, hit.length)));
    }
    // A background result still under way is for an older text.
    Invalidate(editor);
}

void PreprocShading::AnalyzeAndDrawVisible(Sci* editor, const QString& text) {
    if (!editor) return;
    S().PreprocCache.remove(editor);
    S().DrawnRanges.remove(editor);
    const int request = RaiseVersion(editor);
    QPointer<Sci> guard(editor);
    (void)QtConcurrent::run([guard, request, text] {
        std::shared_ptr<const PreprocAnalysis> analysis;
        try {
            analysis = std::make_shared<const PreprocAnalysis>(PreprocAnalysis::Build(text));
        } catch (...) {
            analysis.reset();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, request, analysis] {
                Sci* ed = guard.data();
                if (!analysis || !ed || ed->TextLength() == 0) return;
                ShadingState& s = S();
                if (s.PreprocVersions.value(ed) != request) return;
                s.PreprocCache.insert(ed, analysis);
                DrawVisible(ed, *analysis);
            },
            Qt::QueuedConnection);
    });
}

void PreprocShading::DrawVisible(Sci* editor, const PreprocAnalysis& a) {
    if (!editor) return;
    ShadingState& s = S();
    const int n = std::max(1, editor->LinesOnScreen());
    const int first = editor->FirstVisibleLine();
    const auto drawn = s.DrawnRanges.constFind(editor);
    if (drawn != s.DrawnRanges.constEnd() && drawn->first <= first && drawn->second >= first + n) return;
    const auto [start, end] = PreprocAnalysis::VisibleRange(first, n, a.LineCount());
    if (start >= end) return;
    ClearIndicators(editor);
    for (int i = start; i < end; ++i) {
        if (a.CommentLines[i]) continue;
        if (a.InactiveLines[i]) Fill(editor, SciRes::IndicPreprocDead, a.LineStart[i], a.LineLength[i]);
        if (a.DirectiveStart[i] >= 0)
            Fill(editor, SciRes::IndicPreprocDirective, a.LineStart[i] + a.DirectiveStart[i], a.DirectiveLength[i]);
    }
    Watch(editor);
    s.DrawnRanges.insert(editor, {start, end});
}

void PreprocShading::Invalidate(Sci* editor) {
    if (!editor) return;
    ShadingState& s = S();
    s.PreprocCache.remove(editor);
    s.DrawnRanges.remove(editor);
    RaiseVersion(editor);
}

void PreprocShading::OnScrolled(Sci* editor) {
    if (!editor) return;
    const auto it = S().PreprocCache.constFind(editor);
    if (it == S().PreprocCache.constEnd()) return;
    const std::shared_ptr<const PreprocAnalysis> analysis = *it;
    DrawVisible(editor, *analysis);
}

bool PreprocShading::HasCachedAnalysis(Sci* editor) { return S().PreprocCache.contains(editor); }

int PreprocShading::RequestNumber(Sci* editor) { return S().PreprocVersions.value(editor); }

std::pair<int, int> PreprocShading::DrawnRange(Sci* editor) { return S().DrawnRanges.value(editor, {0, 0}); }
