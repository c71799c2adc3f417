#include "Editor/BeginEndMatcher.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

using SB = QsciScintillaBase;

struct Tables {
    std::vector<BeginEndMatcher::PairGroup> groups;
    QHash<QString, int> groupOf;  // word -> index into groups
    std::vector<QRegularExpression> patterns;
    std::vector<std::vector<QByteArray>> words;  // per group, for a cheap pre-check of a line
};

const Tables& T() {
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
            r.patterns.emplace_back(QStringLiteral("\\b(") + all.join(QLatin1Char('|')) + QStringLiteral(")\\b"));
            r.words.push_back(std::move(bytes));
        }
        return r;
    }();
    return t;
}

// The remembered answer: asked range, partner index and partner start.
int g_lastStart = -1;
int g_lastEnd = -1;
int g_partnerIndex = -1;
int g_partnerStart = -1;

long Send(Sci* ed, unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); }

void Fill(Sci* ed, int indicator, int start, int end) {
    Send(ed, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    Send(ed, SB::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(start), end - start);
}

int ByteCount(const QString& line, int chars, bool ascii) {
    return ascii ? chars : static_cast<int>(QStringView(line).left(chars).toUtf8().size());
}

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
        const QChar c = text[i];
        if (c == QLatin1Char('"')) {
            flush(i);
            const int close = text.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0) return ranges;
            i = close + 1;
            from = i;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('/')) {
            flush(i);
            return ranges;
        } else if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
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

std::vector<BeginEndMatcher::Token> BeginEndMatcher::CollectTokens(Sci* editor, const PairGroup& group) {
    std::vector<Token> tokens;
    if (!editor || group.Opens.isEmpty()) return tokens;
    const Tables& t = T();
    const int gi = t.groupOf.value(group.Opens.front(), -1);
    if (gi < 0) return tokens;
    const QRegularExpression& pattern = t.patterns[gi];
    const std::vector<QByteArray>& words = t.words[gi];
    const QByteArray bytes = editor->TextBytes();
    bool inComment = false;
    int lineStart = 0;
    const int total = static_cast<int>(bytes.size());
    while (lineStart < total) {
        int lineEnd = static_cast<int>(bytes.indexOf('\n', lineStart));
        lineEnd = lineEnd < 0 ? total : lineEnd + 1;
        const QByteArrayView raw(bytes.constData() + lineStart, lineEnd - lineStart);
        // A line without the words matters only when it may open or close a block comment.
        const bool candidate = std::any_of(words.begin(), words.end(), [&raw](const QByteArray& w) { return raw.contains(w); });
        if (candidate || raw.contains('/')) {
            const QString line = QString::fromUtf8(raw);
            const bool ascii = line.size() == raw.size();
            const auto ranges = GetValidRanges(line, inComment);
            if (candidate) {
                for (const auto& [from, length] : ranges) {
                    const QString code = line.mid(from, length);
                    auto it = pattern.globalMatch(code);
                    while (it.hasNext()) {
                        const QRegularExpressionMatch m = it.next();
                        Token tok;
                        tok.Word = m.captured(1);
                        tok.Start = lineStart + ByteCount(line, from + static_cast<int>(m.capturedStart(1)), ascii);
                        tok.End = tok.Start + static_cast<int>(tok.Word.toUtf8().size());
                        tok.IsOpen = group.Opens.contains(tok.Word);
                        tokens.push_back(std::move(tok));
                    }
                }
            }
        }
        lineStart = lineEnd;
    }
    return tokens;
}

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
    if (start == g_lastStart && end == g_lastEnd) {
        r.Matched = g_partnerIndex >= 0;
        return r;
    }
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
    const PairGroup& group = t.groups[it.value()];
    r.IsOpen = group.Opens.contains(keyword);
    const std::vector<Token> tokens = CollectTokens(editor, group);
    int partner = -1;
    if (tokens.size() >= 2) {
        const auto asked = std::find_if(tokens.begin(), tokens.end(),
                                        [start, end](const Token& tok) { return tok.Start == start && tok.End == end; });
        if (asked != tokens.end())
            partner = StackMatch(tokens, static_cast<int>(asked - tokens.begin()), r.IsOpen);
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
    Send(editor, SB::SCI_GOTOPOS, static_cast<unsigned long>(g_partnerStart));
    const int line = editor->LineFromPosition(g_partnerStart);
    Send(editor, SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 4)));
    return true;
}

QString BeginEndMatcher::GetPairCloseName(const QString& keyword) {
    const Tables& t = T();
    const auto it = t.groupOf.constFind(keyword);
    if (it == t.groupOf.constEnd()) return QStringLiteral("?");
    const PairGroup& g = t.groups[it.value()];
    return (g.Opens.contains(keyword) ? g.Closes : g.Opens).join(QLatin1Char('/'));
}

void BeginEndMatcher::ClearPairHighlights(Sci* editor) {
    if (!editor) return;
    const long length = Send(editor, SB::SCI_GETLENGTH);
    for (int indicator : {SciRes::IndicPairMatched, SciRes::IndicPairUnmatched}) {
        Send(editor, SB::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
        Send(editor, SB::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
}

void BeginEndMatcher::InvalidateCache() {
    g_lastStart = -1;
    g_lastEnd = -1;
    g_partnerIndex = -1;
    g_partnerStart = -1;
}
