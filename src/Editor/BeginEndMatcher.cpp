/*
 * Finds the partner of a block keyword by counting opening and closing words of its group, leaving
 * out comments and strings, and marks both ends in the editor. HighlightPair gets the comment
 * state at the asked line from per-editor checkpoints, then reads forward or backward only until
 * the count returns to zero. Walk picks the lines worth reading, ReadLine turns them into tokens,
 * and GetValidRanges tells code from the rest. The last answer is shared by all editors and keyed
 * by start and end alone, so it holds until another range is asked or InvalidateCache is called;
 * HasPartner and JumpToPair rely on it.
 */
#include "Editor/BeginEndMatcher.h"

#include "Editor/DocumentBytes.h"
#include "Text/HdlReader.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace {

using SB = QsciScintillaBase;

// The vectors run in parallel: index i in each of groups, patterns, words and needles means the
// same group, and groupOf gives that index. No word belongs to two groups.
struct Tables {
    std::vector<BeginEndMatcher::PairGroup> groups;
    QHash<QString, int> groupOf;  // word -> index into groups
    std::vector<QRegularExpression> patterns;
    std::vector<std::vector<QByteArray>> words;  // per group, for a cheap pre-check of a line
    // Per group, what a line must hold to matter: the words that hold no other word, and a slash.
    std::vector<std::vector<QByteArray>> needles;
    std::vector<QByteArray> slash{QByteArray(1, HdlReader::kCommentMark)};
};

const Tables& T() {
    // Built on first use and constant afterwards, so references into it stay valid.
    static const Tables t = [] {
        Tables r;
        const auto add = [&r](QStringList opens, QStringList closes) { r.groups.push_back({opens, closes}); };
        add({"begin"}, {"end"});
        add({"case", "casez", "casex"}, {"endcase"});
        add({"fork"}, {"join", "join_any", "join_none"});
        for (const char* w : {"module", "generate", "function", "task", "class", "interface", "package", "program",
                              "property", "sequence", "clocking"}) {
            const QString open = QString::fromLatin1(w);
            add({open}, {QStringLiteral("end") + open});
        }
        add({"covergroup"}, {"endgroup"});
        add({"primitive"}, {"endprimitive"});
        add({"specify"}, {"endspecify"});
        for (int i = 0; i < static_cast<int>(r.groups.size()); ++i) {
            QStringList all = r.groups[i].Opens + r.groups[i].Closes;
            std::vector<QByteArray> bytes;
            for (const QString& w : all) {
                r.groupOf.insert(w, i);
                bytes.push_back(w.toLatin1());
            }
            std::stable_sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
            // The word boundaries keep "end" from matching inside "endcase" or "end_flag".
            r.patterns.emplace_back(QStringLiteral("\\b(") + all.join(QLatin1Char('|')) + QStringLiteral(")\\b"));
            std::vector<QByteArray> needles{QByteArray("/")};
            // A search for "case" also hits "casez", "casex" and "endcase", so that group needs
            // only "case" and the slash. "begin" and "end" do not contain each other, so both
            // stay.
            for (const QByteArray& w : bytes)
                if (std::none_of(bytes.begin(), bytes.end(), [&w](const QByteArray& o) { return o != w && w.contains(o); }))
                    needles.push_back(w);
            r.needles.push_back(std::move(needles));
            r.words.push_back(std::move(bytes));
        }
        return r;
    }();
    return t;
}

// The remembered answer: asked range, partner index and partner start.
int g_lastStart = -1;
int g_lastEnd = -1;
// Later calls use only its sign: the index counts into a token list that is gone once
// HighlightPair returns.
int g_partnerIndex = -1;
int g_partnerStart = -1;

long Send(Sci* ed, unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); }

void Fill(Sci* ed, int indicator, int start, int end) {
    Send(ed, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    // Scintilla takes a start and a length here, not an end.
    Send(ed, SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

// Turns an offset in UTF-16 units into one in UTF-8 bytes: 2 units into "é begin" are 3 bytes.
// With `ascii` the two are equal and the conversion is spared.
int ByteCount(const QString& line, int chars, bool ascii) {
    return ascii ? chars : static_cast<int>(QStringView(line).left(chars).toUtf8().size());
}

// The document's bytes in place, read by lines.
class Bytes : public DocumentBytes {
public:
    explicit Bytes(Sci* editor) : DocumentBytes(editor) {
        // The text is stored in two pieces that meet at the gap, and Find does not see a word
        // split between them. The line there is noted so that Walk visits it in any case. A gap at
        // either end of the text splits no line.
        m_gapLine = Gap() > 0 && Gap() < Size() ? LineStart(Gap()) : -1;
    }

    // The start of the line holding byte `at`: one past the '\n' before it.
    qsizetype LineStart(qsizetype at) const {
        while (at > 0 && (*this)[at - 1] != '\n') --at;
        return at;
    }
    // The start of the line that holds both sides of the gap, or -1.
    qsizetype GapLine() const { return m_gapLine; }

    // The first place of `needle` in [from, to), or `to`; one that spans the gap is not found.
    qsizetype Find(QByteArrayView needle, qsizetype from, qsizetype to) const {
        // In [a, b), which lies on one side of the gap.
        const auto in = [&](qsizetype a, qsizetype b) -> qsizetype {
            if (b - a < needle.size()) return -1;
            const void* hit = memmem(At(a), size_t(b - a), needle.data(), size_t(needle.size()));
            return hit ? a + (static_cast<const char*>(hit) - At(a)) : -1;
        };
        // The piece before the gap goes first, so the hit is the earliest one in the range. If
        // `to` lies in that piece, `from` ends up at or past it and the second search is skipped.
        if (from < Gap()) {
            const qsizetype hit = in(from, std::min(to, Gap()));
            if (hit >= 0) return hit;
            from = Gap();
        }
        if (from < to) {
            const qsizetype hit = in(from, to);
            if (hit >= 0) return hit;
        }
        return to;
    }
    // Returns the start of the next line, or `to` when no line break comes before it. A single
    // byte cannot span the gap, so Find misses none here.
    qsizetype LineEnd(qsizetype at, qsizetype to) const {
        const qsizetype nl = Find("\n", at, to);
        return nl < to ? nl + 1 : to;
    }

private:
    qsizetype m_gapLine = -1;
};

// Calls visit(lineStart, lineEnd) for each line of [from, to) (from a line start) that holds one of
// `needles` or the line across the gap; visit returns true to stop. Other lines are passed over:
// with no block word and no slash, a line marks nothing and leaves the comment state as it was.
// Each needle is looked for a window at a time, no further than the nearest line to visit.
template <class F>
void Walk(const Bytes& doc, const std::vector<QByteArray>& needles, qsizetype from, qsizetype to, F&& visit) {
    // Without a window, a needle that is absent from a large text would be sought to its end even
    // though another one stands a few bytes ahead.
    constexpr qsizetype kWindow = qsizetype(1) << 16;
    // Per needle: its next place, or -1 with no place before `clear`.
    std::vector<qsizetype> next(needles.size(), -1);
    std::vector<qsizetype> clear(needles.size(), from);
    qsizetype at = from;
    while (at < to) {
        qsizetype hit = to;
        const qsizetype gap = doc.GapLine();
        // The gap line counts as a hit until the walk has passed it, as a needle split there would
        // go unnoticed.
        if (gap >= 0 && doc.Gap() >= at && gap < hit) hit = gap;
        for (;;) {
            size_t widen = needles.size();
            for (size_t k = 0; k < needles.size(); ++k) {
                // A place before `at` lies on a line already visited, so this needle has to be
                // looked for again from `at`.
                if (next[k] >= 0 && next[k] < at) next[k] = -1, clear[k] = at;
                if (next[k] >= 0) hit = std::min(hit, next[k]);
            }
            // The needle searched least far goes next, which moves all of them ahead in step. Once
            // each is either found or ruled out up to `hit`, no earlier line can matter and the
            // loop ends.
            for (size_t k = 0; k < needles.size(); ++k)
                if (next[k] < 0 && clear[k] < hit && (widen == needles.size() || clear[k] < clear[widen])) widen = k;
            if (widen == needles.size()) break;
            // Steps back by the needle's length less one, since a needle may start before the last
            // border and run across it. With `clear` at 65536, "begin" is sought from 65532.
            const qsizetype start = std::max(at, clear[widen] - needles[widen].size() + 1);
            // Nothing behind `hit` is needed now. A needle that runs across `hit` is on the same
            // line, which is visited as a whole.
            const qsizetype end = std::min(hit, clear[widen] + kWindow);
            const qsizetype found = doc.Find(needles[widen], start, end);
            if (found < end)
                next[widen] = found;
            else
                clear[widen] = end;
        }
        if (hit >= to) return;
        // A hit may be anywhere in its line, while visit needs the line from its start to read
        // comments and strings rightly.
        qsizetype lineStart = hit;
        while (lineStart > at && doc[lineStart - 1] != '\n') --lineStart;
        const qsizetype lineEnd = doc.LineEnd(hit, to);
        if (visit(lineStart, lineEnd)) return;
        at = lineEnd;
    }
}

// The tokens of group `gi` on the line [from, to), appended in order; carries the comment state.
void ReadLine(const Bytes& doc, int gi, qsizetype from, qsizetype to, bool& inComment,
              std::vector<BeginEndMatcher::Token>& tokens) {
    // `inComment` must be the state at `from`, so lines have to be handed over in text order,
    // starting from a known state.
    const Tables& t = T();
    const BeginEndMatcher::PairGroup& group = t.groups[gi];
    QByteArray spare;
    const QByteArrayView raw = doc.View(from, to, spare);
    // A line without the words matters only when it may open or close a block comment.
    const bool candidate = std::any_of(t.words[gi].begin(), t.words[gi].end(), [&raw](const QByteArray& w) { return raw.contains(w); });
    if (!candidate && !raw.contains(HdlReader::kCommentMark)) return;
    const QString line = QString::fromUtf8(raw);
    // Equal sizes mean that every byte gave one UTF-16 unit, so character offsets are byte offsets
    // as well.
    const bool ascii = line.size() == raw.size();
    // Done even for a line without a block word, because it carries `inComment` on to the next
    // line.
    const auto ranges = BeginEndMatcher::GetValidRanges(line, inComment);
    if (!candidate) return;
    for (const auto& [start, length] : ranges) {
        const QString code = line.mid(start, length);
        auto it = t.patterns[gi].globalMatch(code);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            BeginEndMatcher::Token tok;
            tok.Word = m.captured(1);
            // The match counts from the start of its range, so `start` is added before converting
            // to bytes. In a line "é; end" at byte 200 the word is at character 3 but byte 4,
            // giving Start 204 and End 207.
            tok.Start = int(from) + ByteCount(line, start + static_cast<int>(m.capturedStart(1)), ascii);
            tok.End = tok.Start + static_cast<int>(tok.Word.toUtf8().size());
            tok.IsOpen = group.Opens.contains(tok.Word);
            tokens.push_back(std::move(tok));
        }
    }
}

// The comment state at line starts every kCheckpointBytes or so of one editor's document: the first
// line start at or after each multiple, known from the start of the text up to some point. A change
// forgets those past its position.
class CommentStates : public QObject {
public:
    static constexpr qsizetype kCheckpointBytes = qsizetype(1) << 16;

    static CommentStates* For(Sci* editor) {
        static QHash<const Sci*, CommentStates*> all;
        if (CommentStates* s = all.value(editor)) return s;
        auto* s = new CommentStates(editor);
        all.insert(editor, s);
        // The object is a child of the editor and dies with it. Its entry must go too, or a new
        // editor at the same address would be given a dead object.
        QObject::connect(s, &QObject::destroyed, [editor] { all.remove(editor); });
        return s;
    }

    // The last checkpoint at or before `p` and the comment state there.
    std::pair<qsizetype, bool> Before(const Bytes& doc, qsizetype p) {
        const long document = m_editor->DF(QsciScintillaBase::SCI_GETDOCPOINTER);
        // A different document or a change that was not followed makes the checkpoints worthless.
        // The one at 0 outside a comment remains, as it holds for any text.
        if (document != m_document || m_editor->ChangeCount() != m_changes) {
            m_points.assign(1, {0, false});
            m_document = document;
            m_changes = m_editor->ChangeCount();
        }
        for (;;) {
            // The entry at index n belongs to the n-th multiple, so the size tells which comes
            // next. For p = 150000 the loop adds those of 65536 and 131072 and stops at 196608. A
            // line longer than a step gives several entries with the same place, which keeps this
            // numbering.
            const qsizetype q = qsizetype(m_points.size()) * kCheckpointBytes;
            if (q > p || q >= doc.Size()) break;
            const qsizetype at = doc[q - 1] == '\n' ? q : doc.LineEnd(q, doc.Size());
            bool inComment = m_points.back().second;
            // Reading goes on from the previous checkpoint, so each stretch is read once until a
            // change drops it.
            CarryState(doc, m_points.back().first, at, inComment);
            m_points.emplace_back(at, inComment);
        }
        // The newest entry may lie behind `p` when a long line pushed it on, hence the search. The
        // entry at 0 makes sure there is one to step back to.
        const auto it = std::upper_bound(m_points.begin(), m_points.end(), p,
                                         [](qsizetype v, const std::pair<qsizetype, bool>& c) { return v < c.first; });
        return *(it - 1);
    }

    // The comment state carried over the lines [from, to).
    static void CarryState(const Bytes& doc, qsizetype from, qsizetype to, bool& inComment) {
        // Only lines with a slash can open or close a block comment, and strings do not reach into
        // the next line, so the others are skipped.
        Walk(doc, T().slash, from, to, [&](qsizetype a, qsizetype b) {
            QByteArray spare;
            const QByteArrayView raw = doc.View(a, b, spare);
            if (raw.contains(HdlReader::kCommentMark)) BeginEndMatcher::GetValidRanges(QString::fromUtf8(raw), inComment);
            return false;
        });
    }

private:
    explicit CommentStates(Sci* editor) : QObject(editor), m_editor(editor) {
        connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                [this](int position, int type, const char*, int, int, int, int, int, int, int) {
                    // Styling and marker changes come through the same signal and leave the text
                    // alone.
                    if (!(type & (QsciScintillaBase::SC_MOD_INSERTTEXT | QsciScintillaBase::SC_MOD_DELETETEXT))) return;
                    // The text before a change is as it was, and so is the state at its end.
                    while (m_points.size() > 1 && m_points.back().first > position) m_points.pop_back();
                    // Accepts the new count only if this is the one change since the last one
                    // seen. From 7 a count of 8 is taken over; at 9 one was missed, the old count
                    // stays and Before starts afresh.
                    if (m_changes + 1 == m_editor->ChangeCount()) m_changes = m_editor->ChangeCount();
                });
    }

    Sci* m_editor;
    std::vector<std::pair<qsizetype, bool>> m_points{{0, false}};
    long m_document = 0;
    std::uint64_t m_changes = 0;
};

}  // namespace

const std::vector<BeginEndMatcher::PairGroup>& BeginEndMatcher::Groups() { return T().groups; }

bool BeginEndMatcher::IsBlockWord(const QString& word) { return T().groupOf.contains(word); }

std::vector<std::pair<int, int>> BeginEndMatcher::GetValidRanges(const QString& text, bool& inComment) {
    std::vector<std::pair<int, int>> ranges;
    const int n = static_cast<int>(text.size());
    int i = 0;
    if (inComment) {
        const int close = text.indexOf(QStringLiteral("*/"));
        if (close < 0) return ranges;
        i = close + 2;
        inComment = false;
    }
    int from = i;
    const auto flush = [&](int to) {
        if (to > from) ranges.emplace_back(from, to - from);
    };
    while (i < n) {
        const HdlReader::Opens opens = HdlReader::At(text, i);
        if (opens == HdlReader::Opens::String) {
            // A string that no quote closes hides the rest of the line.
            flush(i);
            i = int(HdlReader::StringEnd(text, i, HdlReader::StringEnds::Quote));
            from = i;
        } else if (opens == HdlReader::Opens::LineComment) {
            flush(i);
            return ranges;
        } else if (opens == HdlReader::Opens::BlockComment) {
            flush(i);
            const int close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) {
                inComment = true;
                return ranges;
            }
            i = close + 2;
            from = i;
        } else {
            ++i;
        }
    }
    flush(n);
    return ranges;
}

// Reads the whole document from its start, where no comment is open. Only the first opening word
// of `group` is used, to find the table's own group; an unknown one gives an empty list.
std::vector<BeginEndMatcher::Token> BeginEndMatcher::CollectTokens(Sci* editor, const PairGroup& group) {
    std::vector<Token> tokens;
    if (!editor || group.Opens.isEmpty()) return tokens;
    const int gi = T().groupOf.value(group.Opens.front(), -1);
    if (gi < 0) return tokens;
    const Bytes doc(editor);
    bool inComment = false;
    Walk(doc, T().needles[gi], 0, doc.Size(), [&](qsizetype from, qsizetype to) {
        ReadLine(doc, gi, from, to, inComment, tokens);
        return false;
    });
    return tokens;
}

// The token at `index` is counted too, so `isOpen` must agree with it for the depth to start at 1.
// For begin, begin, end, end and index 0 the depth runs 1, 2, 1, 0 and the answer is 3. Any
// opening word of the group pairs with any closing one.
int BeginEndMatcher::StackMatch(const std::vector<Token>& tokens, int index, bool isOpen) {
    if (index < 0 || index >= static_cast<int>(tokens.size())) return -1;
    int depth = 0;
    if (isOpen) {
        for (int i = index; i < static_cast<int>(tokens.size()); ++i) {
            depth += tokens[i].IsOpen ? 1 : -1;
            if (depth == 0) return i;
        }
    } else {
        for (int i = index; i >= 0; --i) {
            depth += tokens[i].IsOpen ? -1 : 1;
            if (depth == 0) return i;
        }
    }
    return -1;
}

BeginEndMatcher::PairResult BeginEndMatcher::HighlightPair(Sci* editor, int start, int end, const QString& keyword) {
    PairResult r;
    if (!editor) return r;
    r.Line = editor->LineFromPosition(start);
    // A repeated question is answered without a search and leaves the marks as drawn. Only Line
    // and Matched are filled in then; the other fields keep their defaults.
    if (start == g_lastStart && end == g_lastEnd) {
        r.Matched = g_partnerIndex >= 0;
        return r;
    }
    // Stored before the lookup, so that a word of no group is remembered as well.
    g_lastStart = start;
    g_lastEnd = end;
    ClearPairHighlights(editor);
    const Tables& t = T();
    const auto it = t.groupOf.constFind(keyword);
    if (it == t.groupOf.constEnd()) {
        g_partnerIndex = -1;
        g_partnerStart = -1;
        return r;
    }
    const int gi = it.value();
    const PairGroup& group = t.groups[gi];
    r.IsOpen = group.Opens.contains(keyword);
    // Only the asked line and the lines towards the partner are read, as far as the partner.
    std::vector<Token> tokens;
    int partner = -1;
    const Bytes doc(editor);
    if (start >= 0 && end <= doc.Size() && start < end) {
        const qsizetype line = doc.LineStart(start);
        CommentStates* states = CommentStates::For(editor);
        // The checkpoint may be many lines above, so the state is carried from there to the asked
        // line before that line is read.
        auto [from, inComment] = states->Before(doc, line);
        CommentStates::CarryState(doc, from, line, inComment);
        const qsizetype lineEnd = doc.LineEnd(line, doc.Size());
        ReadLine(doc, gi, line, lineEnd, inComment, tokens);
        // The range must be exactly one token found in code. A keyword inside a comment or string
        // gives no token and ends up marked as unmatched.
        const auto asked = std::find_if(tokens.begin(), tokens.end(),
                                        [start, end](const Token& tok) { return tok.Start == start && tok.End == end; });
        if (asked != tokens.end()) {
            int depth = 0;
            if (r.IsOpen) {
                // An index and not an iterator, because ReadLine appends to `tokens` and may move
                // its storage. It and `depth` live on between calls, so each token is counted
                // once.
                size_t next = size_t(asked - tokens.begin());
                const auto walk = [&] {
                    for (; next < tokens.size(); ++next) {
                        depth += tokens[next].IsOpen ? 1 : -1;
                        if (depth == 0) return partner = int(next), true;
                    }
                    return false;
                };
                if (!walk())
                    Walk(doc, t.needles[gi], lineEnd, doc.Size(), [&](qsizetype a, qsizetype b) {
                        ReadLine(doc, gi, a, b, inComment, tokens);
                        return walk();
                    });
            } else {
                // Backward a block at a time, each read from the checkpoint before it.
                const auto walk = [&](std::vector<Token>& block, int last) {
                    for (int i = last; i >= 0; --i) {
                        depth += block[size_t(i)].IsOpen ? -1 : 1;
                        if (depth == 0) return i;
                    }
                    return -1;
                };
                // The tokens before the asked one on its own line come first; `depth` then carries
                // over into the blocks above.
                partner = walk(tokens, int(asked - tokens.begin()));
                qsizetype blockStart = line;
                while (partner < 0 && blockStart > 0) {
                    // Asking for `blockStart - 1` gives a checkpoint truly before the block's end,
                    // so every round moves up. From a line at 140000 the blocks start near 131072,
                    // then near 65536, then at 0.
                    auto [at, state] = states->Before(doc, blockStart - 1);
                    std::vector<Token> block;
                    // The comment state can only be followed forward, so the block is read from
                    // top to bottom and its tokens are then counted from the last one back.
                    Walk(doc, t.needles[gi], at, blockStart, [&](qsizetype a, qsizetype b) {
                        ReadLine(doc, gi, a, b, state, block);
                        return false;
                    });
                    const int found = walk(block, int(block.size()) - 1);
                    if (found >= 0) {
                        // `partner` indexes `tokens` below, so the block in which it was found has
                        // to take its place.
                        tokens = std::move(block);
                        partner = found;
                    }
                    blockStart = at;
                }
            }
        }
    }
    if (partner >= 0) {
        const Token& p = tokens[partner];
        g_partnerIndex = partner;
        g_partnerStart = p.Start;
        Fill(editor, SciRes::IndicPairMatched, start, end);
        Fill(editor, SciRes::IndicPairMatched, p.Start, p.End);
        r.Matched = true;
        r.PartnerLine = editor->LineFromPosition(p.Start);
        r.PartnerWord = p.Word;
    } else {
        g_partnerIndex = -1;
        g_partnerStart = -1;
        Fill(editor, SciRes::IndicPairUnmatched, start, end);
    }
    return r;
}

bool BeginEndMatcher::HasPartner() { return g_partnerStart >= 0; }

bool BeginEndMatcher::JumpToPair(Sci* editor) {
    if (!editor || g_partnerStart < 0) return false;
    // The jump comes first because it may scroll the view by itself, which would undo the line set
    // below.
    Send(editor, SB::SCI_GOTOPOS, static_cast<unsigned long>(g_partnerStart));
    const int line = editor->LineFromPosition(g_partnerStart);
    Send(editor, SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 4)));
    return true;
}

// Works in both directions: "fork" gives "join/join_any/join_none" and "endcase" gives
// "case/casez/casex".
QString BeginEndMatcher::GetPairCloseName(const QString& keyword) {
    const Tables& t = T();
    const auto it = t.groupOf.constFind(keyword);
    if (it == t.groupOf.constEnd()) return QStringLiteral("?");
    const PairGroup& g = t.groups[it.value()];
    return (g.Opens.contains(keyword) ? g.Closes : g.Opens).join(QStringLiteral("/"));
}

// Clears the full text, since edits may have moved the marks from where they were drawn. The
// remembered answer stays, so asking for the same range again draws nothing until InvalidateCache
// is called.
void BeginEndMatcher::ClearPairHighlights(Sci* editor) {
    if (!editor) return;
    const long length = Send(editor, SB::SCI_GETLENGTH);
    for (int indicator : {SciRes::IndicPairMatched, SciRes::IndicPairUnmatched}) {
        Send(editor, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        Send(editor, SB::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
}

// No range that can be searched starts at -1, so the next HighlightPair searches again. Marks
// already drawn remain until then.
void BeginEndMatcher::InvalidateCache() {
    g_lastStart = -1;
    g_lastEnd = -1;
    g_partnerIndex = -1;
    g_partnerStart = -1;
}
