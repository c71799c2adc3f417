// The design document of a node of the design-sources tree, over files no tab holds.
#include "ProjectFixture.h"

#include "Hierarchy/HierarchyResult.h"

#include <QLabel>

namespace {

class TreeExport : public project_test::ProjectFixture {
protected:
    // Text of the main status slot, where the export reports its result.
    QString Main() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    // Null string while nothing has been prompted, so an early check fails on comparison instead
    // of reading back() of an empty log.
    QString LastProposal() const { return prompt.Log().empty() ? QString() : prompt.Log().back().text; }
};

}  // namespace

// top holds a and the undefined bb; a holds b, and b holds a again, which closes the cycle a, b, a
// that the export must not follow forever.
TEST_F(TreeExport, SubtreeWithACycleAndABlackBox) {
    Open();
    const QString top = Write("top.v", "module top(input clk, output q);\n  a u_a (.clk(clk), .q(q));\n"
                                       "  bb u_bb (.x(clk));\nendmodule\n");
    // The comment behind clk is test data: it must come back as the description in the port table.
    const QString a = Write("a.v", "module a(\n  input clk, // 时钟\n  output q\n);\n  b u_b (.clk(clk), .q(q));\nendmodule\n");
    Write("b.v", "module b(input clk, output q);\n  a u_a (.clk(clk), .q(q));\nendmodule\n");
    w->AddFilesToHierarchy({top, a, proj.filePath("b.v")});
    WaitIdle();
    const std::shared_ptr<const HierarchyResult> result = w->CurrentResultFor(top);
    ASSERT_TRUE(result && result->Root());
    ASSERT_EQ(result->Root()->Module, QStringLiteral("top"));

    const QString out = proj.filePath("doc.md");
    prompt.ExpectPath(out);
    w->ExportDesignDoc(result->Root());
    EXPECT_EQ(LastProposal(), QStringLiteral("top_设计文档.md"));
    EXPECT_EQ(Main(), QStringLiteral("📄 设计文档已导出：") + out);
    const QByteArray bytes = TestFiles::Read(out);
    // The three leading bytes are the UTF-8 byte order mark, skipped by mid(3) before the text is
    // compared.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF# top ")) << bytes.left(40).toHex().toStdString();
    const QString doc = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(doc.startsWith(QStringLiteral("# top 设计文档\r\n")));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(doc.count(QLatin1Char('\n')), doc.count(QStringLiteral("\r\n")));
    // The cycle is written once and not descended again.
    EXPECT_TRUE(doc.contains(QStringLiteral("top\r\n    ├── a (u_a)\r\n    │   └── b (u_b)\r\n    │       └── a (u_a)\r\n    └── bb (u_bb)\r\n")))
        << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("| clk | input | 1 | 时钟 |\r\n")));
    EXPECT_TRUE(doc.contains(QStringLiteral("## 4. 未定义模块（黑盒）")));
    EXPECT_TRUE(doc.contains(QStringLiteral("| u_bb | bb | 3 |")));

    prompt.ExpectPath(QString());  // cancelled: nothing written
    // A marker text: an export that is cancelled, or is given no node, must leave the status as it
    // was.
    w->SetMainLabel(QStringLiteral("before"));
    w->ExportDesignDoc(result->Root());
    EXPECT_EQ(Main(), QStringLiteral("before"));
    w->ExportDesignDoc(nullptr);
    EXPECT_EQ(Main(), QStringLiteral("before"));
}
