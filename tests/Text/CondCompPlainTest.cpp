// Lines without a backtick are read from their bytes without being decoded: the analysis must stay
// the one made by decoding every line and reading it as text.
#include "Text/CondCompAnalyzer.h"
#include "Text/PreprocAnalysis.h"
#include "common/AnalysisFlags.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <random>

namespace {

using TestAnalysis::ExpectSameAnalysis;
using TestAnalysis::Flags;

// Keeps a leading byte-order mark as a character. Broken sequences become replacement characters,
// whose UTF-8 length differs from the bytes they came from.
QString Decoded(const QByteArray& bytes) {
    return QStringDecoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom)(bytes);
}

// Every line decoded and read as text, its place counted in the text's bytes.
PreprocAnalysis LineByLine(const QByteArray& bytes) {
    const QString text = Decoded(bytes);
    // The views point into the decoded text, which has to live as long as they are read.
    const std::vector<QStringView> lines = CondCompAnalyzer::LineViews(text);
    CondCompAnalyzer::Stream cc;
    PreprocAnalysis a;
    qsizetype pos = 0;
    for (const QStringView line : lines) {
        // Line positions come from the raw bytes, so broken sequences cannot shift them. Without a
        // further line feed the line runs to the end; after a final line feed that gives an empty
        // last line.
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype end = lf < 0 ? bytes.size() : lf;
        a.LineStart.push_back(int(pos));
        a.LineLength.push_back(int(end - pos));
        pos = end + 1;
        // Lines must be added in order, since an open comment, a continued `define and the
        // conditionals carry over from one line to the next.
        cc.Add(line);
        const PreprocScanner::Hit hit = PreprocScanner::ScanLine(line);
        // The scanner counts UTF-16 characters, so its start and length are converted to bytes. A
        // line without a directive gets -1 and 0.
        a.DirectiveStart.push_back(hit.found ? Utf8Length(line.left(hit.start)) : -1);
        a.DirectiveLength.push_back(hit.found ? Utf8Length(line.mid(hit.start, hit.length)) : 0);
    }
    CondCompResult r = cc.Finish();
    a.InactiveLines = r.InactiveLines;
    a.CommentLines = r.CommentLines;
    a.InCommentAtStart = r.InCommentAtStart;
    return a;
}

// LineByLine passes on just the first three of these flag lists; directive lines, protected lines
// and open conditionals are compared here.
void ExpectSame(const CondCompResult& got, const CondCompResult& want) {
    EXPECT_EQ(Flags(got.InactiveLines), Flags(want.InactiveLines));
    EXPECT_EQ(Flags(got.CommentLines), Flags(want.CommentLines));
    EXPECT_EQ(Flags(got.InCommentAtStart), Flags(want.InCommentAtStart));
    EXPECT_EQ(Flags(got.DirectiveLines), Flags(want.DirectiveLines));
    EXPECT_EQ(Flags(got.ProtectedLines), Flags(want.ProtectedLines));
    EXPECT_EQ(got.Unclosed, want.Unclosed);
}

// Lines of every kind the analysis tells apart; most hold no backtick, so that long runs of them form.
const char* const kPieces[] = {
    "`ifdef A", "`ifndef B", "  `elsif A", "`else", "`endif", "`define A", "`undef A", "`undefineall",
    "`define M(x) \\", "`include \"f.vh\"", "`pragma protect begin_protected", "`pragma protect end_protected",
    "`pragma protect data_block", "wire w;", "  LUT4 u (.I0(a), .O(b));", "assign s = \"`ifdef A /* // \\\"\";",
    "x = \"*/\"; // `endif", "/* open", "  /* open `ifdef A", "still in it", "*/", "  */   ", "a */ b /* c",
    "a */ `ifdef A", "/* whole */", "  /* whole */ x", "/* a */ /* b", "// `else", "  // only", "x; /* c */ y;",
    "  x \\", "\\", "\"", "\"/*\"", "s = \"a\\\\\"; /* c", "/", "*", "**/", "/*/", "\xE6\x97\xB6 = \"\xF0\x9F\x98\x80\";",
    "\xE6\x97\xB6\\\"/*", "a\xE6\n", "b\xFF\xFE /* x", "\xEF\xBB\xBF/* bom", "", "\t", "`", "`ifdef",
};

QByteArray Generated(std::mt19937& rng, int lines) {
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        const int kind = int(rng() % 10);
        // Four lines in ten are plain, and many of the pieces are too, so runs without a backtick
        // form between directives.
        if (kind < 4) bytes += "  wire n" + QByteArray::number(i) + ";";  // plain netlist text
        else bytes += kPieces[rng() % std::size(kPieces)];
        if (rng() % 4 == 0) bytes += kPieces[rng() % std::size(kPieces)];
        // Adds 200 to 3199 characters, so that a single line can spread over many slices.
        if (rng() % 40 == 0) bytes += QByteArray(int(200 + rng() % 3000), 'x');  // a long line
        bytes += rng() % 3 == 0 ? "\r\n" : "\n";
    }
    // Half the texts get a last piece with no line feed after it.
    if (rng() % 2) bytes += kPieces[rng() % std::size(kPieces)];
    return bytes;
}

TEST(CondCompPlain, BytesReadInSlicesEqualEveryLineReadAsText) {
    const struct {
        const char* name;
        const char* text;
    } rows[] = {
        {"block comment over plain lines, then a directive", "/* a\nb\nc // d\n\"e\n*/ `ifdef A\nx\n`endif\n"},
        {"a block comment opened in plain text and closed on a directive line", "x /* a\nb\n*/`ifdef A\nx\n`endif"},
        {"comment marks and backslashes in strings", "s = \"/*\\\"\"; t = \"\\\\\"; /* c\nd\n*/ e\n`ifdef A\nx\n"},
        {"an envelope over plain lines", "`pragma protect begin_protected\n/* x\n\"\n`pragma protect end_protected\n/*\n"},
        {"a define continued over plain lines", "`define M \\\n  a /* \\\n  b \\  \n c\n`ifdef M\nx\n`endif\n"},
        {"inactive plain lines", "`ifdef A\nwire a;\n// c\n/* d */\n`else\nwire b;\n`endif\n"},
        {"CR LF, a lone CR, a CR before a comment's end", "`ifdef A\r\nx\r\ry /* a\r\n*/\r\n\r\n`endif\r\n"},
        {"broken sequences before quotes and line feeds", "a\xE6\"\xE6\n/*\xE6*/ b \xFF/*\n\xC3*/\xE2\x82\n`ifdef A\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray bytes(row.text);
        // Worked out once per row, as the slice size must not change the result.
        const PreprocAnalysis want = LineByLine(bytes);
        for (qsizetype slice = 1; slice <= bytes.size() + 1; ++slice) {
            SCOPED_TRACE(slice);
            ExpectSameAnalysis(PreprocAnalysis::BuildUtf8(bytes, slice), want);
        }
    }

    std::mt19937 rng(83);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        const QByteArray bytes = Generated(rng, int(rng() % 120));
        // Every third round hands over the whole text in one slice, which leaves runs of plain
        // lines uncut; the others use 1 to 300 bytes.
        const qsizetype slice = round % 3 == 0 ? bytes.size() + 1 : 1 + qsizetype(rng() % 300);
        SCOPED_TRACE(testing::Message() << "round " << round << ", slice " << slice << ": " << bytes.toStdString());
        ExpectSameAnalysis(PreprocAnalysis::BuildUtf8(bytes, slice), LineByLine(bytes));
    }
}

// The lines without a backtick handed over in runs cut anywhere: every flag of every line, the
// directive lines and the envelopes included, and the conditionals left open.
TEST(CondCompPlain, RunsOfPlainLinesEqualTheLinesReadOneByOne) {
    std::mt19937 rng(97);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        // The added line feed ends the last line, so each line has an end offset and the views
        // hold one empty line more, removed below.
        const QByteArray bytes = Generated(rng, 1 + int(rng() % 120)) + "\n";
        const QString text = Decoded(bytes);
        std::vector<QStringView> views = CondCompAnalyzer::LineViews(text);
        views.pop_back();  // after the last line feed
        SCOPED_TRACE(testing::Message() << "round " << round << ": " << bytes.toStdString());

        std::vector<qsizetype> ends;
        for (qsizetype p = bytes.indexOf('\n'); p >= 0; p = bytes.indexOf('\n', p + 1)) ends.push_back(p);
        // From here on, index k means the same line in both lists.
        ASSERT_EQ(ends.size(), views.size());
        CondCompAnalyzer::Stream stream;
        std::size_t k = 0;
        while (k < ends.size()) {
            const qsizetype from = k ? ends[k - 1] + 1 : 0;
            // Searching the bytes is enough: in UTF-8 a backtick byte is never part of a longer
            // character.
            if (QByteArrayView(bytes).sliced(from, ends[k] - from).contains('`')) {
                stream.Add(views[k++]);
                continue;
            }
            std::size_t m = k + 1;
            while (m < ends.size() && m - k < 1 + rng() % 8 &&
                   !QByteArrayView(bytes).sliced(ends[m - 1] + 1, ends[m] - ends[m - 1] - 1).contains('`'))
                ++m;
            // The offsets count from the start of all the bytes, not of the run. State has to pass
            // both ways between this call and Add, since a run may begin inside a comment, a
            // continued `define or an envelope.
            stream.AddPlainUtf8(bytes, from, std::span<const qsizetype>(ends).subspan(k, m - k));
            k = m;
        }
        ExpectSame(stream.Finish(), CondCompAnalyzer::AnalyzeViews(views));
    }
}

}  // namespace
