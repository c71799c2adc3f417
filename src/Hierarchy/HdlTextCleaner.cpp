#include "Hierarchy/HdlTextCleaner.h"

#include "Text/CondCompAnalyzer.h"
#include "Text/FileUtil.h"
#include "Text/HdlReader.h"
#include "Text/ProtectedText.h"

#include <algorithm>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class Found { Comment, String };

// The first position in [from, to) holding a comment mark or a quote; `to` without one.
qsizetype NextSlashOrQuote(const QChar* c, qsizetype from, qsizetype to) {
    qsizetype i = from;
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi16(HdlReader::kCommentMark), quote = _mm_set1_epi16('"');
    for (; i + 8 <= to; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, slash), _mm_cmpeq_epi16(v, quote)));
        if (mask) return i + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    while (i < to && c[i] != QChar(HdlReader::kCommentMark) && c[i] != u'"') ++i;
    return i;
}

// Walks the text by the shared lexical rules and reports each comment and string as
// (kind, start, end). `stringsEndAtLineEnd`: a string also ends after a CR or LF.
// A `pragma protect envelope is reported as a comment: its encrypted text opens nothing.
// From `from`, a position read as code, up to the first position p from `stopFrom` on, read as
// code, for which `stop(p)` holds; returns p (the text's end without one).
template <typename Sink, typename Stop>
qsizetype Scan(const QString& text, bool stringsEndAtLineEnd, Sink&& sink, qsizetype from, qsizetype stopFrom,
               Stop&& stop, bool* enveloped = nullptr) {
    const qsizetype n = text.size();
    const std::vector<ProtectedText::Range> envelopes = ProtectedText::Ranges(text);
    if (enveloped) *enveloped = !envelopes.empty();
    auto envelope = envelopes.begin();
    qsizetype i = from;
    while (i < n) {
        if (i >= stopFrom && stop(i)) return i;
        while (envelope != envelopes.end() && envelope->first < i) ++envelope;
        if (envelope != envelopes.end() && envelope->first == i) {
            sink(Found::Comment, i, envelope->second);
            i = std::max(i + 1, envelope->second);
        } else {
            switch (HdlReader::At(text, i)) {
            case HdlReader::Opens::LineComment: {
                // A line comment ends before the LF, or before a CR that no LF follows, so text
                // with CR-only line ends keeps its following lines.
                const qsizetype j = HdlReader::LineCommentEnd(text, i, HdlReader::LineEnds::LfOrLoneCr);
                sink(Found::Comment, i, j);
                i = j;
                break;
            }
            case HdlReader::Opens::BlockComment: {
                const qsizetype j = HdlReader::BlockCommentEnd(text, i);
                sink(Found::Comment, i, j);
                i = j;
                break;
            }
            case HdlReader::Opens::String: {
                const qsizetype j = HdlReader::StringEnd(
                    text, i, stringsEndAtLineEnd ? HdlReader::StringEnds::AfterLineEnd : HdlReader::StringEnds::Quote);
                sink(Found::String, i, j);
                i = j;
                break;
            }
            case HdlReader::Opens::Nothing: {
                // Nothing opens before the next comment mark or quote, the next envelope or where
                // stops are asked.
                qsizetype limit = i < stopFrom ? std::min(n, stopFrom) : i + 1;
                if (envelope != envelopes.end()) limit = std::min(limit, envelope->first);
                i = NextSlashOrQuote(text.constData(), i + 1, limit);
                break;
            }
            }
        }
    }
    return n;
}

template <typename Sink>
void Scan(const QString& text, bool stringsEndAtLineEnd, Sink&& sink) {
    Scan(text, stringsEndAtLineEnd, sink, 0, text.size() + 1, [](qsizetype) { return false; });
}

HdlTextCleaner::Ranges RangesOf(const QString& text, Found kind, bool stringsEndAtLineEnd) {
    HdlTextCleaner::Ranges ranges;
    Scan(text, stringsEndAtLineEnd, [&](Found k, qsizetype start, qsizetype end) {
        if (k == kind) ranges.emplace_back(start, end);
    });
    return ranges;
}

// The ranges are sorted and disjoint: only the last one starting at or before the position can hold it.
bool InRanges(qsizetype position, const HdlTextCleaner::Ranges& ranges) {
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), position,
                                     [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.first; });
    return it != ranges.begin() && position < std::prev(it)->second;
}

}  // namespace

QString HdlTextCleaner::Clean(const QString& text) {
    if (text.isEmpty()) return text;
    QString out = text;
    QChar* chars = out.data();
    Scan(text, false, [&](Found, qsizetype start, qsizetype end) { Erase(chars, start, end); });
    return out;
}

HdlTextCleaner::Ranges HdlTextCleaner::FindCommentRanges(const QString& text) {
    return RangesOf(text, Found::Comment, false);
}

void HdlTextCleaner::FindBlankedRanges(const QString& text, Ranges& comments, Ranges& blanked, bool* enveloped) {
    comments.clear();
    blanked.clear();
    (void)FindBlankedRangesFrom(text, 0, text.size() + 1, [](qsizetype) { return false; }, comments, blanked, enveloped);
}

qsizetype HdlTextCleaner::FindBlankedRangesFrom(const QString& text, qsizetype from, qsizetype stopFrom,
                                                const std::function<bool(qsizetype)>& stop, Ranges& comments,
                                                Ranges& blanked, bool* enveloped) {
    return Scan(
        text, false,
        [&](Found k, qsizetype start, qsizetype end) {
            if (k == Found::Comment) comments.emplace_back(start, end);
            blanked.emplace_back(start, end);
        },
        from, stopFrom, stop, enveloped);
}

HdlTextCleaner::Ranges HdlTextCleaner::FindStringRanges(const QString& text) {
    return RangesOf(text, Found::String, true);
}

bool HdlTextCleaner::IsInComment(qsizetype position, const Ranges& ranges) { return InRanges(position, ranges); }

bool HdlTextCleaner::IsInString(qsizetype position, const Ranges& ranges) { return InRanges(position, ranges); }

qsizetype HdlTextCleaner::CharIndexFromBytePos(const QString& text, qsizetype byteOffset) {
    if (text.isEmpty() || byteOffset <= 0) return 0;
    // Entry i + 1 is the byte count after unit i: the first unit whose end passes the offset.
    const std::vector<int> map = FileUtil::BuildCharToByteMap(text);
    const auto it = std::upper_bound(map.begin() + 1, map.end(), byteOffset,
                                     [](qsizetype offset, int bytes) { return offset < bytes; });
    return static_cast<qsizetype>(it - (map.begin() + 1));
}

void HdlTextCleaner::Erase(QChar* chars, qsizetype start, qsizetype end) {
    for (qsizetype i = start; i < end; ++i)
        if (chars[i] != u'\n' && chars[i] != u'\r') chars[i] = u' ';
}

qsizetype HdlTextCleaner::AttributeEnd(QStringView text, qsizetype i) {
    if (i + 1 >= text.size() || text.at(i) != u'(' || text.at(i + 1) != u'*') return -1;
    qsizetype k = i + 2;
    while (k < text.size() && text.at(k).isSpace()) ++k;
    if (k < text.size() && text.at(k) == u')') return -1;
    qsizetype before = i - 1;
    while (before >= 0 && text.at(before).isSpace()) --before;
    if (before >= 0 && text.at(before) == u'@') return -1;
    const qsizetype close = text.indexOf(u"*)", i + 2);
    return close < 0 ? -1 : close + 2;
}

void HdlTextCleaner::BlankAttributes(QString& cleaned) {
    for (qsizetype p = cleaned.indexOf(u"(*"); p >= 0; p = cleaned.indexOf(u"(*", p + 1)) {
        const qsizetype end = AttributeEnd(cleaned, p);
        if (end < 0) continue;
        Erase(cleaned.data(), p, end);
        p = end - 1;
    }
}

namespace {

// Whether a backtick of the text may open a conditional («`if…», «`els…», «`endif»).
bool MayHoldConditional(const QString& text) {
    for (qsizetype p = text.indexOf(u'`'); p >= 0; p = text.indexOf(u'`', p + 1)) {
        const QStringView rest = QStringView(text).mid(p + 1, 5);
        if (rest.startsWith(u"if") || rest.startsWith(u"els") || rest.startsWith(u"endif")) return true;
        // A `pragma protect envelope: its lines are read as nothing either.
        if (rest.startsWith(u"pragm")) return true;
    }
    return false;
}

bool IsLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The directive lines of a text without conditionals as ranges, a `define's continued lines
// included. Only the lines a backtick opens are looked at. Lines inside comments may be taken
// too; they hold nothing to read either way.
HdlTextCleaner::Ranges DirectiveRanges(const QString& text) {
    HdlTextCleaner::Ranges ranges;
    const qsizetype n = text.size();
    const auto lineEnd = [&](qsizetype from) {
        while (from < n && !IsLineBreak(text.at(from))) ++from;
        return from;
    };
    for (qsizetype p = text.indexOf(u'`'); p >= 0; p = text.indexOf(u'`', p + 1)) {
        qsizetype start = p;
        while (start > 0 && !IsLineBreak(text.at(start - 1))) --start;
        if (!QStringView(text).mid(start, p - start).trimmed().isEmpty()) continue;
        qsizetype e = p + 1;
        while (e < n && CondCompAnalyzer::IsIdentChar(text.at(e))) ++e;
        const QStringView word = QStringView(text).mid(p + 1, e - p - 1);
        if (!CondCompAnalyzer::IsDirectiveWord(word)) continue;
        qsizetype lineStart = start;
        qsizetype end = lineEnd(e);
        // A define's continued lines belong to it.
        while (word == u"define" && end < n &&
               QStringView(text).mid(lineStart, end - lineStart).trimmed().endsWith(u'\\')) {
            lineStart = end + (text.at(end) == u'\r' && end + 1 < n && text.at(end + 1) == u'\n' ? 2 : 1);
            end = lineEnd(lineStart);
        }
        ranges.emplace_back(start, end);
        p = end;
    }
    return ranges;
}

}  // namespace

std::vector<bool> HdlTextCleaner::SkippedLines(const QString& text, CondCompContext* context,
                                               QHash<int, QString>* leadingMacros) {
    // Without a backtick the text neither switches lines off nor changes a macro.
    if (!text.contains(u'`')) return {};
    CondCompContext alone;
    const CondCompResult cc = CondCompAnalyzer::AnalyzeText(text, context ? *context : alone);
    std::vector<bool> skipped(cc.InactiveLines.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < skipped.size(); ++i)
        if (cc.InactiveLines[i] || cc.DirectiveLines[i] || cc.ProtectedLines[i]) skipped[i] = any = true;
    if (leadingMacros) *leadingMacros = cc.LeadingMacros;
    if (!any) skipped.clear();
    return skipped;
}

void HdlTextCleaner::BlankLines(QStringList& lines, const std::vector<bool>& skipped) {
    const qsizetype n = std::min<qsizetype>(lines.size(), static_cast<qsizetype>(skipped.size()));
    for (qsizetype i = 0; i < n; ++i)
        if (skipped[static_cast<std::size_t>(i)]) lines[i].clear();
}

namespace {

// The lines marked in `skipped` (as TextLines::Split finds them) as ranges without their line
// ends; a run of marked lines is one range.
HdlTextCleaner::Ranges RangesOfLines(const QString& text, const std::vector<bool>& skipped) {
    HdlTextCleaner::Ranges ranges;
    if (skipped.empty()) return ranges;
    const qsizetype n = text.size();
    qsizetype start = 0;
    std::size_t line = 0;
    bool previous = false;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && text.at(i) != u'\r' && text.at(i) != u'\n') continue;
        const bool skip = line < skipped.size() && skipped[line];
        if (skip && previous) ranges.back().second = i;
        else if (skip) ranges.emplace_back(start, i);
        previous = skip;
        if (i < n && text.at(i) == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
        ++line;
    }
    return ranges;
}

}  // namespace

HdlTextCleaner::Ranges HdlTextCleaner::FindUncompiledRanges(const QString& text) {
    if (!text.contains(u'`')) return {};
    if (!MayHoldConditional(text)) return DirectiveRanges(text);
    return RangesOfLines(text, SkippedLines(text));
}

HdlTextCleaner::Ranges HdlTextCleaner::FindUncompiledRanges(const QString& text, CondCompContext& context) {
    if (!text.contains(u'`')) return {};
    // Without a conditional of its own nothing of the text is switched off, whatever is defined.
    if (!MayHoldConditional(text)) return DirectiveRanges(text);
    return RangesOfLines(text, SkippedLines(text, &context));
}

namespace {

QString EraseRanges(QString text, const HdlTextCleaner::Ranges& ranges) {
    if (ranges.empty()) return text;
    QChar* chars = text.data();
    for (const HdlTextCleaner::Range& r : ranges) HdlTextCleaner::Erase(chars, r.first, r.second);
    return text;
}

}  // namespace

QString HdlTextCleaner::BlankUncompiled(const QString& text) { return EraseRanges(text, FindUncompiledRanges(text)); }

QString HdlTextCleaner::BlankUncompiled(const QString& text, CondCompContext& context) {
    return EraseRanges(text, FindUncompiledRanges(text, context));
}

QString HdlTextCleaner::CleanCompiled(const QString& text) {
    return EraseRanges(Clean(text), FindUncompiledRanges(text));
}
