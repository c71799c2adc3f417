/*
 * Finds the lines of protected envelopes and blanks them. MarkOf classifies a single line,
 * Lines::Add turns the marks into an inside-or-outside state, Ranges joins the lines inside into
 * ranges, and Blank overwrites those ranges.
 */
#include "Text/ProtectedText.h"

namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

enum class Mark { None, Opens, Closes };

// What the line does to an envelope: «`pragma protect» opening it, then the word.
Mark MarkOf(QStringView line) {
    qsizetype k = 0;
    while (k < line.size() && IsBlank(line[k])) ++k;
    const auto word = [&](QLatin1StringView w) {
        if (!line.mid(k).startsWith(w)) return false;
        const qsizetype e = k + w.size();
        if (e < line.size() && !IsBlank(line[e]) && line[e] != u'\r' && line[e] != u'\n') return false;
        k = e;
        while (k < line.size() && IsBlank(line[k])) ++k;
        return true;
    };
    if (k >= line.size() || line[k] != u'`') return Mark::None;
    if (!word(QLatin1StringView("`pragma")) || !word(QLatin1StringView("protect"))) return Mark::None;
    qsizetype e = k;
    while (e < line.size() && (line[e] == u'_' || (line[e] >= u'a' && line[e] <= u'z'))) ++e;
    const QStringView w = line.mid(k, e - k);
    if (w == u"begin_protected" || w == u"data_block") return Mark::Opens;
    if (w == u"end_protected") return Mark::Closes;
    return Mark::None;
}

}  // namespace

bool ProtectedText::Lines::Add(QStringView line) {
    if (!m_inside) {
        m_inside = MarkOf(line) == Mark::Opens;
        return m_inside;
    }
    // An opening mark inside is ignored, so envelopes do not nest. The closing line itself still
    // counts as inside.
    if (MarkOf(line) == Mark::Closes) m_inside = false;
    return true;
}

std::vector<ProtectedText::Range> ProtectedText::Ranges(QStringView text) {
    std::vector<Range> out;
    if (!MayHold(text)) return out;
    Lines lines;
    bool previous = false;
    const qsizetype n = text.size();
    for (qsizetype start = 0; start <= n;) {
        qsizetype end = start;
        while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
        const bool inside = lines.Add(text.mid(start, end - start));
        // Adjoining lines extend one range, so an envelope that opens right after another closes
        // shares its range.
        if (inside && previous) out.back().second = end;
        else if (inside) out.emplace_back(start, end);
        previous = inside;
        start = end + (end + 1 < n && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
    return out;
}

QString ProtectedText::Blank(const QString& text) {
    const std::vector<Range> ranges = Ranges(text);
    if (ranges.empty()) return text;
    QString out = text;
    // data() detaches the copy, so the caller's text stays unchanged.
    QChar* s = out.data();
    for (const auto& [from, to] : ranges)
        for (qsizetype k = from; k < to; ++k)
            if (s[k] != u'\n' && s[k] != u'\r') s[k] = u' ';
    return out;
}
