#include "Tools/SignalUsageCounter.h"

#include "Text/HdlReader.h"
#include "Text/IfdefEvaluator.h"
#include "Tools/UsageWords.h"

// Macros and includes: the text blanked to what names something, the arguments of unknown macros
// and the names an unread include may use.

#include <array>

using namespace UsageWords;

QString SignalUsageCounter::BlankNonCode(const QString& text) {
    QString out = text;
    QChar* s = out.data();
    const qsizetype n = out.size();
    const QStringView v(s, n);
    const auto at = [&](qsizetype i) { return i < n ? s[i] : QChar(); };
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (s[k] != u'\n' && s[k] != u'\r') s[k] = u' ';
    };
    const auto lineEnd = [&](qsizetype i) {
        while (i < n && s[i] != u'\n') ++i;
        return i;
    };
    // "(*" opens an attribute unless it is the "@(*)" list.
    const auto afterAt = [&](qsizetype i) {
        while (i > 0 && IsBlank(s[i - 1])) --i;
        return i > 0 && s[i - 1] == u'@';
    };
    // Most characters open nothing: pass over them in a tight loop.
    static const auto opens = [] {
        std::array<bool, 128> t{};
        for (char c : {HdlReader::kCommentMark, '"', '(', '`', '$', '\\'}) t[size_t(c)] = true;
        return t;
    }();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (s[i].unicode() >= 128 || !opens[s[i].unicode()])) ++i;
        if (i >= n) break;
        const QChar c = s[i];
        const QChar next = at(i + 1);
        if (const HdlReader::Opens opens = HdlReader::At(v, i); opens != HdlReader::Opens::Nothing) {
            const qsizetype e = opens == HdlReader::Opens::LineComment    ? HdlReader::LineCommentEnd(v, i)
                                : opens == HdlReader::Opens::BlockComment ? HdlReader::BlockCommentEnd(v, i)
                                                                          : HdlReader::StringEnd(v, i, HdlReader::StringEnds::BeforeLf);
            blank(i, e);
            i = e;
        } else if (c == u'(' && next == u'*' && at(i + 2) != u')' && !afterAt(i)) {
            qsizetype e = i + 2;
            while (e < n && !(s[e] == u'*' && at(e + 1) == u')')) ++e;
            if (e < n) {
                blank(i, e + 2);
                i = e + 2;
            } else {
                ++i;
            }
        } else if (c == u'`') {
            qsizetype e = i + 1;
            while (e < n && IsWordChar(s[e])) ++e;
            const QStringView word(s + i + 1, e - i - 1);  // blanked below: test it first
            const bool directive = IsDirective(word);
            const IfdefEvaluator::Kind kind = IfdefEvaluator::KindOf(word);
            if (kind == IfdefEvaluator::Kind::Ifdef || kind == IfdefEvaluator::Kind::Ifndef ||
                kind == IfdefEvaluator::Kind::Elsif) {
                // A condition names one macro; code may follow on the same line.
                while (e < n && IsBlank(s[e]) && s[e] != u'\n') ++e;
                while (e < n && IsWordChar(s[e])) ++e;
            } else if (kind != IfdefEvaluator::Kind::None) {
                // Nothing follows these but code.
            } else if (directive) {
                e = lineEnd(i);
                // A `define body goes on after a backslash at the line end.
                if (Is(word, "define"))
                    while (e < n) {
                        qsizetype k = e;
                        while (k > i && (s[k - 1] == u'\r')) --k;
                        if (k == i || s[k - 1] != u'\\') break;
                        e = lineEnd(e + 1);
                    }
            }
            blank(i, e);
            // A macro use keeps a back-quote in place of the last letter of its name, so that the
            // scanner knows its arguments and sees that something stands there.
            if (!directive && e > i + 1) s[e - 1] = u'`';
            i = e;
        } else if (c == u'$' && (i == 0 || !IsWordChar(s[i - 1])) && IsWordStart(next)) {
            qsizetype e = i + 1;
            while (e < n && IsNameChar(s[e])) ++e;
            blank(i, e);
            // A query of a declaration ($bits, $size, ...) and a task that writes an argument
            // keep a dollar in place of their last letter: their arguments are read apart.
            const QStringView name = QStringView(text).mid(i + 1, e - i - 1);
            if (IsQueryFunction(name) || WrittenArguments(name) != 0) s[e - 1] = u'$';
            i = e;
        } else if (c == u'\\' && (i == 0 || !IsWordChar(s[i - 1]))) {
            // An escaped identifier: one name up to the next blank.
            qsizetype e = i;
            for (; e < n && !IsBlank(s[e]); ++e)
                if (!IsWordChar(s[e])) s[e] = u'_';
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

void SignalUsageCounter::UsedByUnreadInclude() {
    for (size_t i = 0; i < size_t(m_regionUnit.Signals.size()); ++i) {
        SignalUsage& u = m_regionUnit.Signals.At(i);
        ++u.Rhs;
        if (!u.DeclKind || !IsParameterKind(*u.DeclKind)) ++u.Inst;
    }
}
