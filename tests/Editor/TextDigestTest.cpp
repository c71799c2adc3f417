// The saved-text digest: equal exactly when the texts are, however each side is held.
#include "Editor/Sci.h"
#include "Editor/TabInfo.h"

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

TEST(TextDigest, EqualExactlyWhenTheTextsAre) {
    const QByteArray nul("a\0b", 3);
    struct Row {
        QByteArray a, b;
        bool equal;
    } rows[] = {
        {"", "", true},
        {"module a;\n", "module a;\n", true},
        {"module a;\n", "module b;\n", false},  // same length
        {"module a;\n", "module a;", false},
        {nul, nul, true},
        {nul, QByteArray("a\0c", 3), false},
        {"数据 é\r\n", "数据 é\r\n", true},
        {"数据 é\r\n", "数据 é\n\n", false},
        {"", "\n", false},
    };
    for (const Row& r : rows) {
        const TextDigest a(r.a);
        SCOPED_TRACE(r.a.toStdString() + " | " + r.b.toStdString());
        EXPECT_EQ(a == TextDigest(r.b), r.equal);
        EXPECT_EQ(a == DocText(QString::fromUtf8(r.b)), r.equal);
        EXPECT_EQ(a == QString::fromUtf8(r.b), r.equal);
        Sci ed;
        ed.SetTextBytes(r.b);
        DocText shown;
        shown.Bind(&ed);
        EXPECT_EQ(a == shown, r.equal);
        EXPECT_EQ(TextDigest(shown) == a, r.equal);
    }
}

// The editor's text is read in two pieces around its gap; the digest is the same as of the bytes.
TEST(TextDigest, OfAnEditorWhateverItsGap) {
    Sci ed;
    QByteArray text;
    for (int i = 0; i < 5000; ++i) text += "wire w" + QByteArray::number(i) + ";\n";
    ed.SetTextBytes(text);
    const int n = int(text.size());
    for (int at : {0, 1, n / 2, n - 1, n}) {
        ed.DF(SB::SCI_INSERTTEXT, uintptr_t(at), reinterpret_cast<intptr_t>("x"));
        QByteArray expected = text;
        expected.insert(at, 'x');
        EXPECT_TRUE(TextDigest::Of(&ed) == TextDigest(expected)) << at;
        EXPECT_FALSE(TextDigest::Of(&ed) == TextDigest(text)) << at;
        ed.DF(SB::SCI_DELETERANGE, uintptr_t(at), 1);
        EXPECT_TRUE(TextDigest::Of(&ed) == TextDigest(text)) << at;
    }
}

}  // namespace
