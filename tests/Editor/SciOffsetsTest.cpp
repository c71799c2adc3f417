// Character offsets measured from the start of the document, as the component's accessibility
// support asks for them, against counts taken from the bytes themselves.
#include "Editor/Sci.h"
#include "common/ShownEditor.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using SB = QsciScintillaBase;

// Characters of one to four UTF-8 bytes and both line ends.
const std::vector<std::string> kPieces = {"a", "wire ", "\n", "\r\n", "é", "数据", "😀", "\t", "_x1"};

std::string Fragment(std::mt19937& rng, int pieces) {
    std::string s;
    for (int i = 0; i < pieces; ++i) s += kPieces[rng() % kPieces.size()];
    return s;
}

bool IsLead(unsigned char c) { return (c & 0xC0) != 0x80; }

// The characters before `pos`, a position inside a character counting from that character's start.
long CharsBefore(const std::string& bytes, long pos) {
    pos = std::min<long>(pos, long(bytes.size()));
    long n = 0;
    for (long i = 0; i < pos; ++i) n += IsLead(static_cast<unsigned char>(bytes[size_t(i)]));
    if (pos < long(bytes.size()) && !IsLead(static_cast<unsigned char>(bytes[size_t(pos)]))) --n;
    return n;
}

// The position of character `k`: the end for the character count, 0 past it.
long PositionOfChar(const std::string& bytes, long k) {
    long n = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!IsLead(static_cast<unsigned char>(bytes[i]))) continue;
        if (n == k) return long(i);
        ++n;
    }
    return n == k ? long(bytes.size()) : 0;
}

std::string Bytes(Sci& ed) {
    const QByteArray b = ed.TextBytes();
    return std::string(b.constData(), size_t(b.size()));
}

TEST(SciOffsets, CountsFromTheStartFollowEveryEdit) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 rng(seed);
        Sci ed;
        std::string start;
        while (start.size() < 40000) start += Fragment(rng, 50);
        ed.SetTextBytes(QByteArray::fromStdString(start));
        for (int step = 0; step < 60; ++step) {
            const long len = ed.TextLength();
            const long at = long(rng() % unsigned(len + 1));
            if (rng() % 3) {
                const std::string ins = Fragment(rng, 1 + int(rng() % 8));
                const long p = ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(at))));
                ed.DF(SB::SCI_INSERTTEXT, uintptr_t(p), reinterpret_cast<intptr_t>(ins.c_str()));
            } else {
                const long p = ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(at))));
                const long end = ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(p), 1 + int(rng() % 30));
                if (end > p) ed.DF(SB::SCI_DELETERANGE, uintptr_t(p), end - p);
            }
            const std::string bytes = Bytes(ed);
            const long chars = CharsBefore(bytes, long(bytes.size()));
            // Positions anywhere, inside characters and past the end included.
            for (int k = 0; k < 20; ++k) {
                const long pos = long(rng() % unsigned(bytes.size() + 10));
                ASSERT_EQ(ed.DF(SB::SCI_COUNTCHARACTERS, 0, pos), CharsBefore(bytes, pos))
                    << "seed " << seed << " step " << step << " position " << pos;
                const long c = long(rng() % unsigned(chars + 10));
                ASSERT_EQ(ed.DF(SB::SCI_POSITIONRELATIVE, 0, c), PositionOfChar(bytes, c))
                    << "seed " << seed << " step " << step << " character " << c;
            }
            ASSERT_EQ(ed.DF(SB::SCI_COUNTCHARACTERS, 0, long(bytes.size())), chars);
        }
        EXPECT_TRUE(ed.DF(SB::SCI_GETLINECHARACTERINDEX) & SB::SC_LINECHARACTERINDEX_UTF32)
            << "counts from the start are answered from the line index";
    }
}

// The text read where it lies, across the gap wherever it stands, decodes as the bytes do, broken
// characters included.
TEST(SciText, ReadInPlaceDecodesAsTheBytes) {
    const std::vector<std::string> pieces = {"a", "wire ", "\n", "é", "数据", "😀", "\xff", "\xe6\x95", "\xc3", "\x80"};
    std::mt19937 rng(7);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        const int n = 1 + int(rng() % 60);
        for (int i = 0; i < n; ++i) bytes += pieces[rng() % pieces.size()];
        Sci ed;
        ed.SetTextBytes(QByteArray::fromStdString(bytes));
        for (int k = 0; k < 5; ++k) {
            // An insertion and its removal leave the bytes as they were and the gap where they were.
            const long at = long(rng() % (bytes.size() + 1));
            ed.DF(SB::SCI_INSERTTEXT, uintptr_t(at), reinterpret_cast<intptr_t>("z"));
            ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), 1);
            ASSERT_EQ(ed.TextBytes().toStdString(), bytes);
            ASSERT_EQ(ed.Text(), QString::fromUtf8(bytes.data(), qsizetype(bytes.size()))) << round << " gap " << at;
        }
    }
}

// The component counts the caret's offset on each keystroke; in a long document that count comes
// from the line index, not from a walk over the text before the caret.
TEST(SciOffsets, AKeystrokeDeepInADocumentUsesTheLineIndex) {
    const auto shown = TestEditors::Shown(600, 400);
    Sci& ed = *shown;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "数据 é wire_" + std::to_string(i) + "\n";
    ed.SetTextBytes(QByteArray::fromStdString(text));
    ASSERT_FALSE(ed.DF(SB::SCI_GETLINECHARACTERINDEX) & SB::SC_LINECHARACTERINDEX_UTF32);
    ed.DF(SB::SCI_GOTOPOS, uintptr_t(ed.PositionFromLine(2000) + 7));
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_Q);
    QApplication::processEvents();
    EXPECT_TRUE(ed.DF(SB::SCI_GETLINECHARACTERINDEX) & SB::SC_LINECHARACTERINDEX_UTF32);
}

// Counts through the exported entry, as the component's accessibility support asks for them.
long CountViaComponent(Sci& ed, long pos) { return ed.SendScintilla(SB::SCI_COUNTCHARACTERS, 0UL, pos); }
long PositionViaComponent(Sci& ed, long c) { return ed.SendScintilla(SB::SCI_POSITIONRELATIVE, 0UL, c); }

// A document loaded as ASCII answers counts from its bytes, without the line index, for as long as
// every edit keeps it ASCII; from the first other character on (typed, inserted, or brought back by
// an undo) the counts are the characters'.
TEST(SciOffsets, AnAsciiDocumentCountsRightThroughEditsThatLeaveAscii) {
    const std::vector<std::string> ascii = {"a", "wire ", "\n", "\r\n", "\t", "_x1", "q;"};
    for (std::uint32_t seed : {4u, 5u, 6u}) {
        std::mt19937 rng(seed);
        Sci ed;
        std::string start;
        while (start.size() < 40000) start += ascii[rng() % ascii.size()];
        ed.SetTextBytes(QByteArray::fromStdString(start));
        bool everOther = false;
        for (int step = 0; step < 120; ++step) {
            const long len = ed.TextLength();
            const long at = ed.DF(SB::SCI_POSITIONBEFORE, uintptr_t(ed.DF(SB::SCI_POSITIONAFTER, uintptr_t(rng() % unsigned(len + 1)))));
            const unsigned op = rng() % 8;
            // Only ASCII for the first half; then any character.
            const bool other = step >= 60 && op == 0;
            if (op <= 3) {
                std::string ins = other ? Fragment(rng, 1 + int(rng() % 6)) : ascii[rng() % ascii.size()];
                if (other) ins += "数";
                everOther = everOther || other;
                ed.DF(SB::SCI_INSERTTEXT, uintptr_t(at), reinterpret_cast<intptr_t>(ins.c_str()));
            } else if (op <= 5) {
                const long end = ed.DF(SB::SCI_POSITIONRELATIVE, uintptr_t(at), 1 + int(rng() % 30));
                if (end > at) ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), end - at);
            } else if (op == 6) {
                ed.DF(SB::SCI_UNDO);
            } else {
                ed.DF(SB::SCI_REDO);
            }
            const std::string bytes = Bytes(ed);
            const long chars = CharsBefore(bytes, long(bytes.size()));
            for (int k = 0; k < 20; ++k) {
                const long pos = long(rng() % unsigned(bytes.size() + 10));
                ASSERT_EQ(CountViaComponent(ed, pos), CharsBefore(bytes, pos)) << "seed " << seed << " step " << step;
                const long c = long(rng() % unsigned(chars + 10));
                ASSERT_EQ(PositionViaComponent(ed, c), PositionOfChar(bytes, c)) << "seed " << seed << " step " << step;
            }
            if (!everOther)
                ASSERT_FALSE(ed.DF(SB::SCI_GETLINECHARACTERINDEX) & SB::SC_LINECHARACTERINDEX_UTF32)
                    << "an ASCII document needs no line index; seed " << seed << " step " << step;
        }
    }
}

// Typing deep in an ASCII document builds no line index; a character beyond ASCII typed there is
// counted as one.
TEST(SciOffsets, TypingInAnAsciiDocumentNeedsNoIndexUntilOtherCharactersCome) {
    const auto shown = TestEditors::Shown(600, 400);
    Sci& ed = *shown;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "assign wire_" + std::to_string(i) + " = 1'b0;\n";
    ed.SetTextBytes(QByteArray::fromStdString(text));
    const long at = ed.PositionFromLine(2000) + 7;
    ed.DF(SB::SCI_GOTOPOS, uintptr_t(at));
    ed.setFocus();
    QTest::keyClick(&ed, Qt::Key_Q);
    QApplication::processEvents();
    EXPECT_FALSE(ed.DF(SB::SCI_GETLINECHARACTERINDEX) & SB::SC_LINECHARACTERINDEX_UTF32);
    EXPECT_EQ(CountViaComponent(ed, at + 1), at + 1);
    for (const QChar c : QStringLiteral("é数")) QTest::sendKeyEvent(QTest::Click, &ed, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QApplication::processEvents();
    const std::string bytes = Bytes(ed);
    ASSERT_NE(bytes.find("é数"), std::string::npos);
    const long end = long(bytes.size());
    EXPECT_EQ(CountViaComponent(ed, end), CharsBefore(bytes, end));
    EXPECT_EQ(CountViaComponent(ed, end), end - 3);
}

}  // namespace
