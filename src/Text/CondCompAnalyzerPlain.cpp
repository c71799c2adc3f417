// The analysis of lines without a backtick, read from their UTF-8 bytes. Only ASCII characters
// (slash and star) tell which lines can change what is read; no byte of a multi-byte character or
// of a broken sequence is one of them, so the bytes tell it as the decoded characters do.
#include "Text/CondCompAnalyzer.h"

#include "Text/HdlReader.h"

#include <QStringDecoder>

#include <algorithm>

void CondCompAnalyzer::Stream::Mark(std::size_t count, bool comment, bool isProtected) {
    CondCompResult& r = m_result;
    const auto fill = [count](std::vector<bool>& v, bool value) {
        if (count < 64)
            for (std::size_t i = 0; i < count; ++i) v.push_back(value);
        else
            v.insert(v.end(), count, value);
    };
    fill(r.InactiveLines, m_state.SwitchedOff());
    fill(r.CommentLines, comment);
    fill(r.InCommentAtStart, m_state.inComment);
    fill(r.DirectiveLines, false);
    fill(r.ProtectedLines, isProtected);
    m_state.line += int(count);
}

void CondCompAnalyzer::Stream::PlainLine(const char* b, const char* e) {
    // A line that can change the state is read as the text's other lines are: a mark at its start
    // is a character, and a sequence cut by its end is a broken one, as the line feed makes it.
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    const QString line = decode(QByteArrayView(b, e - b));
    Step(m_state, line);
}

void CondCompAnalyzer::Stream::AddPlainUtf8(QByteArrayView text, qsizetype from, std::span<const qsizetype> ends) {
    State& st = m_state;
    const std::size_t n = ends.size();
    if (n == 0) return;
    const char* const d = text.data();
    const char* const end = d + ends[n - 1];
    for (std::size_t k = 0; k < n;) {
        const char* const start = d + (k ? ends[k - 1] + 1 : from);
        // No envelope opens or closes on these lines: the lines lie in one when an empty line does.
        if (st.envelope.Add(QStringView())) {
            Mark(n - k, false, true);
            return;
        }
        if (st.continuing) {
            PlainLine(start, d + ends[k]);
            ++k;
            continue;
        }
        // The first line that can differ from those before it: outside a comment only a slash
        // begins one (a string without one is plain text), inside one only its end.
        const char* const next = st.inComment ? HdlReader::FindBlockClose(start, end) : HdlReader::FindOpening(start, end);
        const std::size_t m =
            next == end ? n : std::size_t(std::lower_bound(ends.begin() + k, ends.end(), next - d) - ends.begin());
        if (m > k) Mark(m - k, st.inComment, false);
        if (m == n) return;
        PlainLine(d + (m ? ends[m - 1] + 1 : from), d + ends[m]);
        k = m + 1;
    }
}
