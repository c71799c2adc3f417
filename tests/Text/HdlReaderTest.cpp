/*
 * Checks where comments and strings begin and end in HDL source, read as decoded text or as raw
 * UTF-8 bytes, and which branches of nested conditionals are active. At() names what opens at a
 * position, and the matching end function, under a chosen rule for line ends and strings, gives
 * the index where it stops. Written-out ends fix the rules; generated texts then hold the byte
 * reader to the text reader. IfdefEvaluator keeps its nesting between steps, so its table is one
 * sequence.
 */
#include "Text/HdlReader.h"
#include "Text/IfdefEvaluator.h"

#include <QString>

#include <gtest/gtest.h>

#include <random>

namespace {

using HdlReader::LineEnds;
using HdlReader::Opens;
using HdlReader::StringEnds;

// A text with a mark at `at`: what opens there and where it ends, for each rule.
struct EndCase {
    const char* Text;
    qsizetype At;
    Opens What;
    // Index of the first character no longer part of the mark, or -1 where nothing opens. The case
    // texts are ASCII, so one number serves characters and bytes.
    qsizetype End;  // by the rule below
    LineEnds Lines = LineEnds::Lf;
    StringEnds Strings = StringEnds::Quote;
};

// Takes either kind of source. At() has to be asked first, because each end function expects its
// own opener at that position.
qsizetype EndOf(const auto& src, const EndCase& c) {
    switch (HdlReader::At(src, c.At)) {
    case Opens::LineComment: return HdlReader::LineCommentEnd(src, c.At, c.Lines);
    case Opens::BlockComment: return HdlReader::BlockCommentEnd(src, c.At);
    case Opens::String: return HdlReader::StringEnd(src, c.At, c.Strings);
    case Opens::Nothing: break;
    }
    return -1;
}

TEST(HdlReader, TextAndBytesEndCommentsAndStringsAlike) {
    const EndCase cases[] = {
        {"a // b\nc", 2, Opens::LineComment, 6},
        {"a // b\r\nc", 2, Opens::LineComment, 7},
        {"a // b\r\nc", 2, Opens::LineComment, 7, LineEnds::LfOrLoneCr},
        {"a // b\rc\n", 2, Opens::LineComment, 6, LineEnds::LfOrLoneCr},
        {"a // b\rc\n", 2, Opens::LineComment, 8},
        {"// x\r", 0, Opens::LineComment, 4, LineEnds::LfOrLoneCr},
        {"/* // */x", 0, Opens::BlockComment, 8},
        {"/* never", 0, Opens::BlockComment, 8},
        {"/*/", 0, Opens::BlockComment, 3},
        {"\"a // b\" c", 0, Opens::String, 8},
        {"\"a \\\" b\" c", 0, Opens::String, 8},
        {"\"a\nb\" c", 0, Opens::String, 5},
        {"\"a\nb\" c", 0, Opens::String, 2, LineEnds::Lf, StringEnds::BeforeLf},
        {"\"a\nb\" c", 0, Opens::String, 3, LineEnds::Lf, StringEnds::AfterLf},
        {"\"a\rb\" c", 0, Opens::String, 3, LineEnds::Lf, StringEnds::AfterLineEnd},
        {"\"a\\\nb\" c", 0, Opens::String, 6, LineEnds::Lf, StringEnds::BeforeLf},
        {"\"a\\", 0, Opens::String, 3},
        {"a / b", 2, Opens::Nothing, -1},
        {"a /", 2, Opens::Nothing, -1},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString text = QString::fromUtf8(c.Text);
        const QByteArray bytes(c.Text);
        EXPECT_EQ(HdlReader::At(text, c.At), c.What);
        EXPECT_EQ(HdlReader::At(HdlReader::Source(QByteArrayView(bytes)), c.At), c.What);
        EXPECT_EQ(EndOf(HdlReader::Source(QStringView(text)), c), c.End);
        EXPECT_EQ(EndOf(HdlReader::Source(QByteArrayView(bytes)), c), c.End);
    }
}

TEST(HdlReader, BytesEndWhereTheDecodedTextEnds) {
    // Generated texts of marks and non-ASCII letters: the byte reader's ends are those of the
    // characters, mapped to bytes.
    const char16_t alphabet[] = u"/*\"\\\n\r a\u00e9\u4e2d";
    std::mt19937 random(92);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // Up to 23 characters. The alphabet has ten and a terminating zero, which the remainder by
        // 10 leaves out.
        for (int k = int(random() % 24); k > 0; --k) text += QChar(alphabet[random() % 10]);
        const QByteArray bytes = text.toUtf8();
        // Byte offset of each character, with one entry more for the end: "a中" gives 0, 1, 4.
        // Encoding one character at a time works because the alphabet has no surrogate pairs.
        std::vector<qsizetype> byteOf{0};
        for (const QChar ch : text) byteOf.push_back(byteOf.back() + QString(ch).toUtf8().size());
        const auto t = HdlReader::Source(QStringView(text));
        const auto b = HdlReader::Source(QByteArrayView(bytes));
        for (qsizetype i = 0; i < text.size(); ++i) {
            SCOPED_TRACE(text.toStdString() + " at " + std::to_string(i));
            const Opens what = HdlReader::At(t, i);
            // Has to hold before the ends are compared, as they are asked for the opener found in
            // the text.
            ASSERT_EQ(HdlReader::At(b, byteOf[size_t(i)]), what);
            const qsizetype bi = byteOf[size_t(i)];
            if (what == Opens::String)
                for (StringEnds e : {StringEnds::Quote, StringEnds::BeforeLf, StringEnds::AfterLf, StringEnds::AfterLineEnd})
                    EXPECT_EQ(HdlReader::StringEnd(b, bi, e), byteOf[size_t(HdlReader::StringEnd(t, i, e))]);
            if (what == Opens::LineComment)
                for (LineEnds e : {LineEnds::Lf, LineEnds::LfOrLoneCr})
                    EXPECT_EQ(HdlReader::LineCommentEnd(b, bi, e), byteOf[size_t(HdlReader::LineCommentEnd(t, i, e))]);
            if (what == Opens::BlockComment)
                EXPECT_EQ(HdlReader::BlockCommentEnd(b, bi), byteOf[size_t(HdlReader::BlockCommentEnd(t, i))]);
        }
    }
}

// The scan steps over strings, so the slashes in "a//b" don't count, and an escaped quote doesn't
// end the string early. Without a comment the whole text comes back.
TEST(HdlReader, LineCommentOutsideStrings) {
    const struct {
        const char* Text;
        const char* Before;
    } cases[] = {
        {"8 // width", "8 "},
        {"\"a//b\" // c", "\"a//b\" "},
        {"\"a\\\"//b\" x", "\"a\\\"//b\" x"},
        {"a / b", "a / b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HdlReader::BeforeLineComment(QString::fromUtf8(c.Text)).toString(), QString::fromUtf8(c.Before))
            << c.Text;
}

TEST(IfdefEvaluator, BranchesOfNestedConditionals) {
    using K = IfdefEvaluator::Kind;
    // Each step: the directive, whether its macro is defined, whether the branch after it is read.
    const struct Step {
        K Kind;
        bool Defined;
        // An else is off once an earlier branch was taken, as in the fifth step. Inside an
        // inactive branch everything stays off: the eighth step has its macro defined and is still
        // not read. After an else, a further elsif is off even when its macro is defined.
        bool Active;
    } steps[] = {
        {K::Ifdef, true, true},   {K::Ifndef, true, false}, {K::Elsif, false, false}, {K::Elsif, true, true},
        {K::Else, false, false},  {K::Endif, false, true},  {K::Ifdef, false, false}, {K::Ifdef, true, false},
        {K::Else, false, false},  {K::Endif, false, false}, {K::Else, false, true},   {K::Elsif, true, false},
        {K::Endif, false, true},  {K::Endif, false, true},
    };
    IfdefEvaluator e;
    int n = 0;
    for (const Step& s : steps) {
        e.Step(s.Kind, s.Defined);
        EXPECT_EQ(e.Active(), s.Active) << "step " << n++;
    }
    // The table opens four conditionals and closes four, so nothing is left open. An else with no
    // conditional to belong to is then refused by returning false.
    EXPECT_FALSE(e.Open());
    EXPECT_FALSE(e.Step(K::Else));
    EXPECT_EQ(IfdefEvaluator::KindOf(u"elsif"), K::Elsif);
    // Names come without the backtick, and a directive that isn't a conditional gives None.
    EXPECT_EQ(IfdefEvaluator::KindOf(u"define"), K::None);
}

}  // namespace
