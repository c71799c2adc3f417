#include "Editor/PreprocShading.h"

#include "Text/CondCompAnalyzer.h"
#include "Editor/DocumentBytes.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Platform/FreedMemory.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The changes of a large document since its text was last read for an analysis: the lines they
// touched (numbered as now) and how far the lines and bytes after them moved.
struct Edits {
    bool tracking = false;    // an analysis is cached or under way
    bool any = false;
    bool structural = false;  // a touched line holds or held a backtick or a block-comment mark
    int first = 0;
    int last = -1;
    int lineDelta = 0;
    long long byteDelta = 0;
};

// The analysis of a document the editor no longer shows, kept for when it is shown again.
struct Shelved {
    Sci* editor = nullptr;
    std::shared_ptr<const PreprocAnalysis> analysis;
};

struct ShadingState {
    QHash<Sci*, std::shared_ptr<const PreprocAnalysis>> PreprocCache;
    // The document whose text the cached or running analysis of an editor describes.
    QHash<Sci*, void*> analysedDocs;
    QHash<void*, Shelved> shelved;
    QHash<Sci*, std::pair<int, int>> DrawnRanges;
    QHash<Sci*, int> PreprocVersions;
    QHash<Sci*, Edits> edits;
    QHash<Sci*, QTimer*> timers;
    QSet<Sci*> watched;
};

// A change of this many bytes, or over this many lines, is analysed afresh.
constexpr int kLargeEdit = 1 << 16;
constexpr int kMaxPatchedLines = 4000;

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
        st.analysedDocs.remove(editor);
        st.shelved.removeIf([editor](const auto& it) { return it.value().editor == editor; });
        st.DrawnRanges.remove(editor);
        st.PreprocVersions.remove(editor);
        st.edits.remove(editor);
        st.timers.remove(editor);
        st.watched.remove(editor);
    });
    QObject::connect(editor, &QsciScintillaBase::SCN_MODIFIED, editor,
                     [editor](int position, int type, const char*, int length, int linesAdded, int, int, int, int,
                              int) { PreprocShading::OnModified(editor, position, type, length, linesAdded); });
}

// What the shading of a line depends on beyond the branch it lies in.
bool Structural(QStringView line) {
    return line.contains(u'`') || line.contains(u"/*") || line.contains(u"*/");
}

bool LinesStructural(Sci* editor, int first, int last) {
    for (int line = first; line <= last; ++line)
        if (Structural(editor->Lines()[line].Text())) return true;
    return false;
}

// Byte start and length (the line feed excluded, a carriage return kept) of an editor line.
std::pair<int, int> LineBytes(Sci* editor, int line, int count, int total) {
    const int start = editor->PositionFromLine(line);
    const int end = line + 1 < count ? editor->PositionFromLine(line + 1) - 1 : total;
    return {start, std::max(0, end - start)};
}

// Edits that added or removed no line, applied to `a` where it is: its touched lines read again,
// the lines after them moved. False, with `a` untouched, when they cannot be applied this way.
bool PatchWithinLines(Sci* editor, PreprocAnalysis& a, const Edits& e) {
    const int count = editor->LinesCount();
    if (e.lineDelta != 0 || a.LineCount() != count || count <= 0) return false;
    if (a.InCommentAtStart.size() != size_t(count)) return false;
    const int first = std::clamp(e.first, 0, count - 1);
    const int last = std::clamp(e.last, first, count - 1);
    if (last - first > kMaxPatchedLines) return false;
    if (last + 1 < count && a.LineStart[size_t(last + 1)] + e.byteDelta != editor->PositionFromLine(last + 1))
        return false;
    std::vector<QString> texts;
    for (int i = first; i <= last; ++i) {
        QString text = editor->Lines()[i].Text();
        if (Structural(text)) return false;
        if (text.endsWith(u'\n')) text.chop(1);
        texts.push_back(std::move(text));
    }
    // No touched line holds a directive or a block-comment mark: they all lie in the branch and
    // the comment state of the first one.
    const bool inactive = a.InactiveLines[first];
    const bool inComment = a.InCommentAtStart[first];
    const int total = editor->TextLength();
    for (int i = first; i <= last; ++i) {
        const auto [start, length] = LineBytes(editor, i, count, total);
        a.InactiveLines[i] = inactive;
        a.CommentLines[i] = inComment || CondCompAnalyzer::StartsAsLineComment(texts[size_t(i - first)]);
        a.InCommentAtStart[i] = inComment;
        a.LineStart[i] = start;
        a.LineLength[i] = length;
        a.DirectiveStart[i] = -1;
        a.DirectiveLength[i] = 0;
    }
    if (e.byteDelta != 0)
        for (size_t i = size_t(last) + 1; i < a.LineStart.size(); ++i) a.LineStart[i] = int(a.LineStart[i] + e.byteDelta);
    return true;
}

// Fills the edits' lines of `a` from the editor and moves the lines after them; false when the
// edits cannot be applied this way.
bool Patch(Sci* editor, const PreprocAnalysis& a, const Edits& e, PreprocAnalysis& out) {
    const int count = editor->LinesCount();
    const int oldCount = a.LineCount();
    if (oldCount + e.lineDelta != count || count <= 0) return false;
    const int first = std::clamp(e.first, 0, count - 1);
    const int last = std::clamp(e.last, first, count - 1);
    const int oldLast = last - e.lineDelta;
    if (oldLast < first || oldLast >= oldCount || last - first > kMaxPatchedLines) return false;
    if (a.InCommentAtStart.size() != size_t(oldCount)) return false;
    const int total = editor->TextLength();

    // No touched line holds a directive or a block-comment mark: they all lie in the branch and
    // the comment state of the first one.
    const bool inactive = a.InactiveLines[first];
    const bool inComment = a.InCommentAtStart[first];
    if (e.lineDelta == 0) {
        out = a;
        return PatchWithinLines(editor, out, e);
    }

    out = PreprocAnalysis();
    const auto copyRange = [&](int from, int to, long long shift) {
        if (from >= to) return;
        // Whole ranges at a time: a large document has a million lines to carry over.
        const auto copy = [&](auto& into, const auto& of) { into.insert(into.end(), of.begin() + from, of.begin() + to); };
        copy(out.InactiveLines, a.InactiveLines);
        copy(out.CommentLines, a.CommentLines);
        copy(out.InCommentAtStart, a.InCommentAtStart);
        const size_t moved = out.LineStart.size();
        copy(out.LineStart, a.LineStart);
        if (shift != 0)
            for (size_t i = moved; i < out.LineStart.size(); ++i) out.LineStart[i] = int(out.LineStart[i] + shift);
        copy(out.LineLength, a.LineLength);
        copy(out.DirectiveStart, a.DirectiveStart);
        copy(out.DirectiveLength, a.DirectiveLength);
    };
    for (auto* v : {&out.InactiveLines, &out.CommentLines, &out.InCommentAtStart}) v->reserve(size_t(count));
    for (auto* v : {&out.LineStart, &out.LineLength, &out.DirectiveStart, &out.DirectiveLength})
        v->reserve(size_t(count));
    copyRange(0, first, 0);
    for (int i = first; i <= last; ++i) {
        QString text = editor->Lines()[i].Text();
        if (Structural(text)) return false;
        if (text.endsWith(u'\n')) text.chop(1);
        const auto [start, length] = LineBytes(editor, i, count, total);
        out.InactiveLines.push_back(inactive);
        out.CommentLines.push_back(inComment || CondCompAnalyzer::StartsAsLineComment(text));
        out.InCommentAtStart.push_back(inComment);
        out.LineStart.push_back(start);
        out.LineLength.push_back(length);
        out.DirectiveStart.push_back(-1);
        out.DirectiveLength.push_back(0);
    }
    copyRange(oldLast + 1, oldCount, e.byteDelta);
    if (last + 1 < count && out.LineStart[size_t(last + 1)] != editor->PositionFromLine(last + 1)) return false;
    return true;
}

// Up to `count` of the editor's bytes from `from` on, read where they lie, into `out`.
void CopyBytes(Sci* editor, qsizetype from, qsizetype count, QByteArray& out) {
    const Sci::BytesInPlace b = editor->TextInPlace();
    from = std::clamp<qsizetype>(from, 0, b.size);
    const qsizetype to = std::min(b.size, from + count);
    out.resize(to - from);
    char* at = out.data();
    if (from < b.gap) {
        const qsizetype n = std::min(to, b.gap) - from;
        std::memcpy(at, b.before + from, size_t(n));
        at += n;
    }
    if (to > b.gap) {
        const qsizetype start = std::max(from, b.gap);
        std::memcpy(at, b.after + (start - b.gap), size_t(to - start));
    }
}

int RaiseVersion(Sci* editor) {
    Watch(editor);
    return ++S().PreprocVersions[editor];
}

// The byte runs (start, length) of the two shadings, each sorted and apart.
struct Shading {
    std::vector<std::pair<int, int>> dead, directive;
    static void Add(std::vector<std::pair<int, int>>& runs, int start, int length) {
        if (length > 0 && start >= 0) runs.emplace_back(start, length);
    }
};

// Puts `indicator` on exactly `runs` and clears it from the rest of the text. Only bytes whose
// state changes are touched, so an unchanged shading asks for no drawing.
void SetRuns(Sci* editor, int indicator, const std::vector<std::pair<int, int>>& runs) {
    const int len = editor->TextLength();
    editor->DF(Sci::SCI_SETINDICATORCURRENT, uintptr_t(indicator));
    int at = 0;
    for (const auto& [start, length] : runs) {
        if (start > at) editor->DF(Sci::SCI_INDICATORCLEARRANGE, uintptr_t(at), start - at);
        editor->DF(Sci::SCI_INDICATORFILLRANGE, uintptr_t(start), length);
        at = std::max(at, start + length);
    }
    if (len > at) editor->DF(Sci::SCI_INDICATORCLEARRANGE, uintptr_t(at), len - at);
}

void Apply(Sci* editor, const Shading& shading) {
    SetRuns(editor, SciRes::IndicPreprocDead, shading.dead);
    SetRuns(editor, SciRes::IndicPreprocDirective, shading.directive);
}

// Whether an analysis has the lines and bytes of the editor's text.
bool Fits(Sci* editor, const PreprocAnalysis& a) {
    const int count = a.LineCount();
    if (count <= 0 || count != editor->LinesCount()) return false;
    if (a.NoDirective) return a.Bytes == editor->TextLength();
    return a.LineStart.back() + a.LineLength.back() == editor->TextLength();
}

// Whether the editor's text holds a backtick, read where its bytes lie.
bool HoldsBacktick(Sci* editor) {
    const DocumentBytes b(editor);
    const qsizetype gap = b.Gap(), size = b.Size();
    if (gap > 0 && PreprocAnalysis::HoldsBacktick(QByteArrayView(b.At(0), gap))) return true;
    return gap < size && PreprocAnalysis::HoldsBacktick(QByteArrayView(b.At(gap), size - gap));
}

// A text without a backtick holds no directive: nothing of it is shaded.
void Unshade(Sci* editor) {
    Apply(editor, Shading());
    // A background result still under way is for an older text.
    PreprocShading::Invalidate(editor);
}

}  // namespace

void PreprocShading::RefreshPreproc(Sci* editor, const QString& text) {
    if (!editor || text.isEmpty()) return;
    if (editor->LinesCount() > kSyncLineLimit)
        RefreshLarge(editor, &text);
    else
        RefreshPreprocHighlight(editor, text);
}

void PreprocShading::RefreshPreproc(Sci* editor) {
    if (!editor || editor->TextLength() == 0) return;
    if (editor->LinesCount() > kSyncLineLimit)
        RefreshLarge(editor, nullptr);
    else if (HoldsBacktick(editor))
        RefreshPreprocHighlight(editor, editor->Text());
    else
        Unshade(editor);
}

void PreprocShading::RefreshLarge(Sci* editor, const QString* text) {
    ShadingState& s = S();
    const auto e = s.edits.constFind(editor);
    if (e != s.edits.constEnd() && e->tracking) {
        // Typing goes on: one run after it pauses.
        if (e->any) {
            Debounce(editor);
            return;
        }
        // Nothing changed since the text was read: draw what is there, or wait for it.
        if (const auto cached = s.PreprocCache.constFind(editor); cached != s.PreprocCache.constEnd()) {
            const std::shared_ptr<const PreprocAnalysis> analysis = *cached;
            s.DrawnRanges.remove(editor);
            DrawVisible(editor, *analysis);
        }
        return;
    }
    if (Unshelve(editor)) return;
    if (text)
        AnalyzeAndDrawVisible(editor, *text);
    else
        AnalyzeAndDrawVisible(editor);
}

bool PreprocShading::Unshelve(Sci* editor) {
    ShadingState& s = S();
    if (s.shelved.isEmpty()) return false;
    void* doc = editor->Document();
    const auto it = s.shelved.constFind(doc);
    if (it == s.shelved.constEnd()) return false;
    const Shelved kept = *it;
    s.shelved.erase(it);
    if (kept.editor != editor || !kept.analysis || !Fits(editor, *kept.analysis)) return false;
    // Its lines are where they were when it was put aside: only the view is drawn.
    s.PreprocCache.insert(editor, kept.analysis);
    s.analysedDocs.insert(editor, doc);
    s.edits[editor] = Edits{true};
    s.DrawnRanges.remove(editor);
    DrawVisible(editor, *kept.analysis);
    return true;
}

void PreprocShading::Debounce(Sci* editor) {
    ShadingState& s = S();
    QTimer*& timer = s.timers[editor];
    if (!timer) {
        timer = new QTimer(editor);
        timer->setSingleShot(true);
        timer->setInterval(kDebounceMs);
        QPointer<Sci> guard(editor);
        QObject::connect(timer, &QTimer::timeout, editor, [guard] {
            if (guard) Settle(guard);
        });
    }
    timer->start();
}

void PreprocShading::Settle(Sci* editor) {
    ShadingState& s = S();
    const auto e = s.edits.constFind(editor);
    if (e == s.edits.constEnd() || !e->tracking || !e->any) return;
    if (editor->TextLength() == 0 || editor->LinesCount() <= kSyncLineLimit) {
        // The document shrank below the limit, or emptied: the ordinary path takes over.
        Invalidate(editor);
        if (editor->TextLength() > 0) RefreshPreprocHighlight(editor, editor->Text());
        return;
    }
    const auto cached = s.PreprocCache.constFind(editor);
    if (cached == s.PreprocCache.constEnd()) {
        // The analysis under way applies the edits when it arrives, unless they need a new one.
        if (e->structural) AnalyzeAndDrawVisible(editor);
        return;
    }
    if ((*cached)->NoDirective) {
        // A touched line that holds a backtick now may have brought a directive: the text is
        // looked at again. Otherwise there is still none.
        if (e->structural) {
            AnalyzeAndDrawVisible(editor);
            return;
        }
        const auto none = std::make_shared<PreprocAnalysis>(
            PreprocAnalysis::WithoutDirectives(editor->LinesCount(), editor->TextLength()));
        s.edits[editor] = Edits{true};
        s.PreprocCache.insert(editor, none);
        s.DrawnRanges.remove(editor);
        DrawVisible(editor, *none);
        return;
    }
    if (!e->structural && e->lineDelta == 0 && cached->use_count() == 1) {
        // Nothing else holds the analysis: it is moved along where it is, without a copy.
        const std::shared_ptr<const PreprocAnalysis>& kept = *cached;
        if (PatchWithinLines(editor, const_cast<PreprocAnalysis&>(*kept), *e)) {
            s.edits[editor] = Edits{true};
            s.DrawnRanges.remove(editor);
            DrawVisible(editor, *kept);
            return;
        }
    }
    const std::shared_ptr<const PreprocAnalysis> analysis = *cached;
    auto patched = std::make_shared<PreprocAnalysis>();
    if (e->structural || !Patch(editor, *analysis, *e, *patched)) {
        AnalyzeAndDrawVisible(editor);
        return;
    }
    s.edits[editor] = Edits{true};
    s.PreprocCache.insert(editor, patched);
    s.DrawnRanges.remove(editor);
    DrawVisible(editor, *patched);
}

void PreprocShading::OnModified(Sci* editor, int position, int type, int length, int linesAdded) {
    using SB = QsciScintillaBase;
    ShadingState& s = S();
    const bool text = type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE | SB::SC_MOD_INSERTTEXT |
                              SB::SC_MOD_DELETETEXT);
    // A document put aside that changes, as when a reload replaces its text, is analysed afresh.
    if (text && !s.shelved.isEmpty()) s.shelved.remove(editor->Document());
    const auto it = s.edits.find(editor);
    if (it == s.edits.end() || !it->tracking) return;
    // The text of a document shown in place of the analysed one, before the switch invalidates.
    if (s.analysedDocs.value(editor) != editor->Document()) return;
    Edits& e = *it;
    const bool before = type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE);
    const bool after = type & (SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT);
    if (!before && !after) return;
    if (length > kLargeEdit) {
        // A new text rather than an edit: what was drawn no longer applies.
        Invalidate(editor);
        return;
    }
    const int line = editor->LineFromPosition(position);
    if (before) {
        // The old text of the lines about to change.
        const int last = type & SB::SC_MOD_BEFOREDELETE ? editor->LineFromPosition(position + length) : line;
        if (!e.structural && LinesStructural(editor, line, last)) e.structural = true;
        return;
    }
    const bool inserted = type & SB::SC_MOD_INSERTTEXT;
    const int last = inserted ? line + linesAdded : line;
    if (!e.structural && LinesStructural(editor, line, last)) e.structural = true;
    const int oldLast = last - linesAdded;  // the last touched line as numbered before
    const auto moved = [&](int x) { return x < line ? x : x > oldLast ? x + linesAdded : last; };
    if (e.any) {
        e.first = std::min(moved(e.first), line);
        e.last = std::max(moved(e.last), last);
    } else {
        e.first = line;
        e.last = last;
    }
    e.any = true;
    e.lineDelta += linesAdded;
    e.byteDelta += inserted ? length : -length;
}

void PreprocShading::RefreshPreprocHighlight(Sci* editor, const QString& text) {
    if (!editor) return;
    if (!text.contains(u'`')) {
        Unshade(editor);
        return;
    }
    const QStringList lines = text.split(u'\n');
    Shading shading;
    const CondCompResult cc = CondCompAnalyzer::AnalyzeLines(lines);
    for (int i = 0; i < lines.size(); ++i) {
        if (cc.CommentLines[i]) continue;
        const QStringView line(lines[i]);
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        if (!cc.InactiveLines[i] && !hit.found) continue;
        const int start = editor->PositionFromLine(i);
        if (start < 0) break;
        if (cc.InactiveLines[i]) shading.Add(shading.dead, start, Utf8Length(line));
        if (hit.found)
            shading.Add(shading.directive, start + Utf8Length(line.left(hit.start)),
                        Utf8Length(line.mid(hit.start, hit.length)));
    }
    Apply(editor, shading);
    // A background result still under way is for an older text.
    Invalidate(editor);
}

void PreprocShading::AnalyzeAndDrawVisible(Sci* editor, const QString& text) { Analyze(editor, &text); }

void PreprocShading::AnalyzeAndDrawVisible(Sci* editor) { Analyze(editor, nullptr); }

void PreprocShading::Analyze(Sci* editor, const QString* text) {
    if (!editor) return;
    S().PreprocCache.remove(editor);
    S().DrawnRanges.remove(editor);
    S().analysedDocs.insert(editor, editor->Document());
    const int request = RaiseVersion(editor);
    // Changes from here on are measured against this text.
    S().edits[editor] = Edits{true};
    if (QTimer* timer = S().timers.value(editor)) timer->stop();
    if (!HoldsBacktick(editor)) {
        // No directive anywhere: nothing is read, analysed or kept line by line.
        const auto none = std::make_shared<PreprocAnalysis>(
            PreprocAnalysis::WithoutDirectives(editor->LinesCount(), editor->TextLength()));
        S().PreprocCache.insert(editor, none);
        DrawVisible(editor, *none);
        return;
    }
    if (!text) {
        ReadSlice(editor, request, editor->ChangeCount(), 0, std::make_shared<SlicedRead>(editor->LinesCount()));
        return;
    }
    QPointer<Sci> guard(editor);
    (void)QtConcurrent::run([guard, request, text = *text] {
        std::shared_ptr<const PreprocAnalysis> analysis;
        try {
            // Made writable: a later patch may move it along where it is.
            analysis = std::make_shared<PreprocAnalysis>(PreprocAnalysis::Build(text));
        } catch (...) {
            analysis.reset();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [guard, request, analysis] { Arrive(guard.data(), request, analysis); },
            Qt::QueuedConnection);
    });
}

// The state of one analysis whose text is read a slice at a time; used by one thread at a time.
struct PreprocShading::SlicedRead {
    explicit SlicedRead(int lines) : builder(std::size_t(std::max(0, lines))) {}
    PreprocAnalysisBuilder builder;
    QByteArray slice;  // the same buffer for every slice
};

void PreprocShading::ReadSlice(Sci* editor, int request, std::uint64_t changes, qsizetype from,
                               std::shared_ptr<SlicedRead> read) {
    ShadingState& s = S();
    if (!editor || s.PreprocVersions.value(editor) != request) return;
    if (editor->ChangeCount() != changes) {
        // The slices still to read no longer continue those read: a new analysis after the pause.
        if (const auto e = s.edits.find(editor); e != s.edits.end()) {
            e->any = true;
            e->structural = true;
        }
        Debounce(editor);
        return;
    }
    CopyBytes(editor, from, kSliceBytes, read->slice);
    const qsizetype next = from + read->slice.size();
    const bool last = next >= editor->TextLength();
    QPointer<Sci> guard(editor);
    (void)QtConcurrent::run([guard, request, changes, next, last, read = std::move(read)] {
        std::shared_ptr<const PreprocAnalysis> analysis;
        bool failed = false;
        try {
            read->builder.Add(read->slice);
            // Made writable: a later patch may move it along where it is.
            if (last) analysis = std::make_shared<PreprocAnalysis>(read->builder.Finish());
        } catch (...) {
            failed = true;
        }
        if (last || failed) read->slice = QByteArray();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, request, changes, next, last, failed, read, analysis] {
                if (last || failed)
                    Arrive(guard.data(), request, analysis);
                else
                    ReadSlice(guard.data(), request, changes, next, read);
            },
            Qt::QueuedConnection);
    });
}

void PreprocShading::Arrive(Sci* editor, int request, std::shared_ptr<const PreprocAnalysis> analysis) {
    if (!editor) return;
    ShadingState& s = S();
    if (s.PreprocVersions.value(editor) != request) return;
    if (!analysis || editor->TextLength() == 0 || s.analysedDocs.value(editor) != editor->Document()) {
        // Nothing to move along: the next refresh analyses again.
        s.edits.remove(editor);
        return;
    }
    s.PreprocCache.insert(editor, analysis);
    // The analysis of a large text leaves much memory behind.
    FreedMemory::ReturnWhenIdle();
    // Typed while the analysis ran: brought up to date after the pause.
    if (s.edits.value(editor).any) {
        Settle(editor);
        return;
    }
    DrawVisible(editor, *analysis);
}

void PreprocShading::DrawVisible(Sci* editor, const PreprocAnalysis& a) {
    if (!editor) return;
    ShadingState& s = S();
    const int n = std::max(1, editor->LinesOnScreen());
    const int first = editor->FirstVisibleLine();
    const auto drawn = s.DrawnRanges.constFind(editor);
    if (drawn != s.DrawnRanges.constEnd() && drawn->first <= first && drawn->second >= first + n) return;
    const auto [start, end] = a.NoDirective ? std::pair(0, a.LineCount())
                                            : PreprocAnalysis::VisibleRange(first, n, a.LineCount());
    if (start >= end) return;
    Shading shading;
    for (int i = start; i < end && !a.NoDirective; ++i) {
        if (a.CommentLines[i]) continue;
        if (a.InactiveLines[i]) shading.Add(shading.dead, a.LineStart[i], a.LineLength[i]);
        if (a.DirectiveStart[i] >= 0)
            shading.Add(shading.directive, a.LineStart[i] + a.DirectiveStart[i], a.DirectiveLength[i]);
    }
    Apply(editor, shading);
    Watch(editor);
    s.DrawnRanges.insert(editor, {start, end});
}

void PreprocShading::Invalidate(Sci* editor) {
    if (!editor) return;
    ShadingState& s = S();
    void* doc = s.analysedDocs.take(editor);
    const auto cached = s.PreprocCache.constFind(editor);
    if (cached != s.PreprocCache.constEnd() && doc && doc != editor->Document()) {
        // The editor shows another document now. An analysis of the one it showed that no change
        // since has overtaken is kept for its return.
        const auto e = s.edits.constFind(editor);
        if (e != s.edits.constEnd() && e->tracking && !e->any) s.shelved.insert(doc, Shelved{editor, *cached});
    }
    s.PreprocCache.remove(editor);
    s.DrawnRanges.remove(editor);
    s.edits.remove(editor);
    if (QTimer* timer = s.timers.value(editor)) timer->stop();
    RaiseVersion(editor);
}

void PreprocShading::OnScrolled(Sci* editor) {
    if (!editor) return;
    const auto it = S().PreprocCache.constFind(editor);
    if (it == S().PreprocCache.constEnd()) return;
    const std::shared_ptr<const PreprocAnalysis> analysis = *it;
    DrawVisible(editor, *analysis);
}

void PreprocShading::KeepDocuments(Sci* editor, const QSet<void*>& documents) {
    S().shelved.removeIf([&](const auto& it) {
        return it.value().editor == editor && !documents.contains(it.key());
    });
}

bool PreprocShading::HasCachedAnalysis(Sci* editor) { return S().PreprocCache.contains(editor); }

bool PreprocShading::HasShelvedAnalysis(void* document) { return S().shelved.contains(document); }

int PreprocShading::RequestNumber(Sci* editor) { return S().PreprocVersions.value(editor); }

std::pair<int, int> PreprocShading::DrawnRange(Sci* editor) { return S().DrawnRanges.value(editor, {0, 0}); }
