// Every reader of HDL comments, strings and conditionals fed the same texts gives one answer.
#include "../common/HdlTrickyTexts.h"

#include "Editor/BeginEndMatcher.h"
#include "Text/CondCompAnalyzer.h"
#include "Editor/WordOccurrences.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Tools/SignalUsageCounter.h"
#include "Tools/VerilogParserSupport.h"
#include "Tools/VerilogPreprocessor.h"

#include <QRegularExpression>
#include <QSet>

#include <random>

#include <gtest/gtest.h>

namespace {

// The position of the whole word in the text; -1 without it.
qsizetype WordAt(const QString& text, const QString& word) {
    // Lookarounds replace \b because $ is an identifier character in Verilog: "a" in "a$b a" is
    // found at 4, not 0. The word goes into the pattern unescaped, so it must hold no regex
    // characters. Only the first match is reported.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?<![\\w$])") + word + QStringLiteral("(?![\\w$])")).match(text);
    return m.hasMatch() ? m.capturedStart() : -1;
}

bool Holds(const QString& text, const QString& word) { return WordAt(text, word) >= 0; }

// The texts of the tokens the parser's lexer gives, by kind.
QSet<QString> Tokens(const QString& text, VerilogParserSupport::Token::Kind kind) {
    const VerilogParserSupport::Lexer lexer(text);
    QSet<QString> out;
    // Token positions are offsets into the lexer's own Source(), so the slices are cut from that
    // and not from the argument.
    for (const auto& t : lexer.Tokens())
        if (t.kind == kind) out.insert(lexer.Source().mid(t.pos, t.len));
    return out;
}

// Looks inside each token, whereas Tokens gives whole token texts. A word within a string literal
// is found here but is not an entry of its own there.
bool InAnyToken(const QString& text, const QString& word) {
    const VerilogParserSupport::Lexer lexer(text);
    for (const auto& t : lexer.Tokens())
        if (Holds(lexer.Source().mid(t.pos, t.len), word)) return true;
    return false;
}

// The positions the block-word matcher reads as code, line by line as it reads them.
QSet<qsizetype> MatcherCode(const QString& text) {
    QSet<qsizetype> code;
    // Declared outside the loop so that a block comment left open on one line is still open on the
    // next.
    bool inComment = false;
    qsizetype start = 0;
    for (const QString& line : text.split(u'\n')) {
        for (const auto& [from, length] : BeginEndMatcher::GetValidRanges(line, inComment))
            for (int k = from; k < from + length; ++k) code.insert(start + k);
        // The extra 1 is the newline that split removed, which keeps offsets relative to the whole
        // text: in "ab\ncd" the second line starts at 3.
        start += line.size() + 1;
    }
    return code;
}

class CommentReaders : public testing::TestWithParam<HdlTrickyText> {};

// Each text lists words that stand in code, in comments and in strings. Readers that return a text
// are checked by whether the word survives in it, readers that answer by position are asked about
// the word's offset in the original, and the lexer is checked through its tokens.
TEST_P(CommentReaders, EveryReaderSeesTheSameCommentsAndStrings) {
    const HdlTrickyText& c = GetParam();
    const QString cleaned = HdlTextCleaner::Clean(c.Text);
    const QString blanked = SignalUsageCounter::BlankNonCode(c.Text);
    const HdlTextCleaner::Ranges comments = HdlTextCleaner::FindCommentRanges(c.Text);
    const HdlTextCleaner::Ranges strings = HdlTextCleaner::FindStringRanges(c.Text);
    const QByteArray bytes = c.Text.toUtf8();
    const DocBytes doc = DocBytes::Of(bytes);
    const QSet<QString> idents = Tokens(c.Text, VerilogParserSupport::Token::Ident);
    const QString preprocessed = VerilogPreprocessor::Run(c.Text).Text;
    // Positions asked for in text order, as the cursor wants them.
    std::vector<std::pair<qsizetype, QString>> asked;
    for (const QStringList* words : {&c.Code, &c.Comments, &c.Strings})
        for (const QString& w : *words) asked.emplace_back(WordAt(c.Text, w), w);
    // Pairs sort by position first, so the three word lists merge into one forward pass.
    std::sort(asked.begin(), asked.end());
    const QSet<qsizetype> matcherCode = MatcherCode(c.Text);
    CommentCursor cursor(doc);
    // Answers are stored by word, since the checks below go list by list and not in text order.
    QSet<QString> inCursorComment;
    for (const auto& [at, w] : asked)
        if (cursor.InComment(at)) inCursorComment.insert(w);

    // Code words must survive in each output text, lie outside every comment and string range, and
    // be whole identifier tokens.
    for (const QString& w : c.Code) {
        SCOPED_TRACE(w.toStdString());
        const qsizetype at = WordAt(c.Text, w);
        EXPECT_TRUE(Holds(cleaned, w));
        EXPECT_TRUE(Holds(blanked, w));
        EXPECT_TRUE(Holds(preprocessed, w));
        EXPECT_FALSE(HdlTextCleaner::IsInComment(at, comments));
        EXPECT_FALSE(HdlTextCleaner::IsInString(at, strings));
        EXPECT_FALSE(inCursorComment.contains(w));
        EXPECT_TRUE(idents.contains(w));
        EXPECT_TRUE(matcherCode.contains(at));
    }
    // Comment words must leave no trace in the lexer, not even inside a longer token. The
    // preprocessor's output is not checked for them, nor for string words below.
    for (const QString& w : c.Comments) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_FALSE(Holds(cleaned, w));
        EXPECT_FALSE(Holds(blanked, w));
        EXPECT_TRUE(HdlTextCleaner::IsInComment(WordAt(c.Text, w), comments));
        EXPECT_TRUE(inCursorComment.contains(w));
        EXPECT_FALSE(InAnyToken(c.Text, w));
        EXPECT_FALSE(matcherCode.contains(WordAt(c.Text, w)));
    }
    // A string is still a token, so its words must be found inside some token, yet never as an
    // identifier. The cleaned and blanked texts drop them as they drop comments.
    for (const QString& w : c.Strings) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_FALSE(Holds(cleaned, w));
        EXPECT_FALSE(Holds(blanked, w));
        EXPECT_TRUE(HdlTextCleaner::IsInString(WordAt(c.Text, w), strings));
        EXPECT_FALSE(inCursorComment.contains(w));
        EXPECT_FALSE(idents.contains(w));
        EXPECT_TRUE(InAnyToken(c.Text, w));
        EXPECT_FALSE(matcherCode.contains(WordAt(c.Text, w)));
    }
}

class ConditionalReaders : public testing::TestWithParam<HdlTrickyText> {};

// Checks branch choice in two forms: as text, where words of untaken branches must vanish, and as
// line flags, where the line holding such a word must be marked inactive.
TEST_P(ConditionalReaders, EveryReaderTakesTheSameBranches) {
    const HdlTrickyText& c = GetParam();
    const QString compiled = HdlTextCleaner::CleanCompiled(c.Text);
    const QString preprocessed = VerilogPreprocessor::Run(c.Text).Text;
    const QSet<QString> idents = Tokens(c.Text, VerilogParserSupport::Token::Ident);
    CondCompContext context;
    // Analysed once without a context and once with an empty one; both must mark the same lines
    // for the listed words.
    const CondCompResult alone = CondCompAnalyzer::AnalyzeLines(c.Text.split(u'\n'));
    const CondCompResult withContext = CondCompAnalyzer::AnalyzeText(c.Text, context);
    const auto lineOf = [&](const QString& w) { return size_t(c.Text.left(WordAt(c.Text, w)).count(u'\n')); };
    for (const QString& w : c.Code) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_TRUE(Holds(compiled, w));
        EXPECT_TRUE(Holds(preprocessed, w));
        EXPECT_TRUE(idents.contains(w));
        EXPECT_FALSE(alone.InactiveLines[lineOf(w)]);
        EXPECT_FALSE(withContext.InactiveLines[lineOf(w)]);
    }
    for (const QString& w : c.Dropped) {
        SCOPED_TRACE(w.toStdString());
        EXPECT_FALSE(Holds(compiled, w));
        EXPECT_FALSE(Holds(preprocessed, w));
        EXPECT_FALSE(idents.contains(w));
        EXPECT_TRUE(alone.InactiveLines[lineOf(w)]);
        EXPECT_TRUE(withContext.InactiveLines[lineOf(w)]);
    }
    // These texts close all their conditionals, so a reported open one means a directive was
    // misread.
    EXPECT_TRUE(alone.Unclosed.isEmpty());
}

// A macro's value as the analysis, the parser's lexer and the preprocessor read it, blanks
// simplified: each drops the line comment after it, none a "//" inside one of its strings.
struct MacroValues {
    QString Analysis, Lexer, Preprocessor;
};

MacroValues ValuesOf(const QString& value) {
    const QString text = QStringLiteral("`define N ") + value + QStringLiteral("\n`N\n");
    CondCompContext context;
    (void)CondCompAnalyzer::AnalyzeText(text, context);
    const VerilogParserSupport::Lexer lexer(text);
    const QStringList lines = VerilogPreprocessor::Run(text).Text.split(u'\n');
    return {context.Macros.value(QStringLiteral("N")).simplified(),
            lexer.ObjectMacros().value(QStringLiteral("N")).simplified(), lines.value(1).simplified()};
}

TEST(MacroValueReaders, EveryReaderEndsAValueAtItsLineComment) {
    // In the third value the escaped quote does not end the string, so its "//" is still text. In
    // the last the quote is never closed, so the "//" after it counts as string content and the
    // value is kept whole.
    const struct {
        const char* Value;
        const char* Read;
    } cases[] = {
        {"8 // width", "8"},
        {"\"a//b\" // c", "\"a//b\""},
        {"\"x\\\"//y\" z", "\"x\\\"//y\" z"},
        {"a / b", "a / b"},
        {"\"open // c", "\"open // c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        const MacroValues v = ValuesOf(QString::fromUtf8(c.Value));
        EXPECT_EQ(v.Analysis, QString::fromUtf8(c.Read));
        EXPECT_EQ(v.Lexer, QString::fromUtf8(c.Read));
        EXPECT_EQ(v.Preprocessor, QString::fromUtf8(c.Read));
    }
}

TEST(MacroValueReaders, GeneratedValuesReadAlike) {
    const char* const pieces[] = {"a", "1", " ", "\"", "\\", "/", "//", "x\"y"};
    // The fixed seed makes each run generate the same values, so a failure can be repeated.
    std::mt19937 random(92);
    for (int round = 0; round < 400; ++round) {
        QString value = QStringLiteral("v");
        // Adds 0 to 7 pieces. The second modulus must equal the number of pieces, or some would
        // never be picked or the index would run past the array.
        for (int k = int(random() % 8); k > 0; --k) value += QString::fromUtf8(pieces[random() % 8]);
        value += u'e';  // a backslash at the end would continue the line
        SCOPED_TRACE(value.toStdString());
        const MacroValues v = ValuesOf(value);
        // No expected value is computed here; only agreement is tested, so a mistake shared by all
        // three readers would pass.
        EXPECT_EQ(v.Analysis, v.Lexer);
        EXPECT_EQ(v.Analysis, v.Preprocessor);
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, so other characters
// become underscores. Names within a suite must still differ afterwards: "a b" and "a-b" would
// both become "a_b". The cast is needed because isalnum is undefined for negative char values.
std::string CaseName(const testing::TestParamInfo<HdlTrickyText>& info) {
    std::string name;
    for (const char* p = info.param.Name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Each text becomes a test of its own, with the result of CaseName as its suffix, so one can be
// run alone by filter.
INSTANTIATE_TEST_SUITE_P(Texts, CommentReaders, testing::ValuesIn(HdlCommentTexts()), CaseName);
INSTANTIATE_TEST_SUITE_P(Texts, ConditionalReaders, testing::ValuesIn(HdlConditionalTexts()), CaseName);

}  // namespace
