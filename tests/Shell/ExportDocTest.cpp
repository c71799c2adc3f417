// The design-document and port-list exports of the active editor and of a named file.
#include "PanesFixture.h"

#include <QLabel>

namespace {

class ExportDoc : public panes_test::PanesFixture {
protected:
    // The tab gets a path but nothing is written there, so an export can only find this text in
    // the tab.
    void Show(const QString& text, const QString& name = QStringLiteral("top.v")) {
        Left()->AddTab(name, text, dir.filePath(name), false);
    }
    QString Main() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    // For a path question the log's text holds the file name that was proposed.
    QString LastProposal() const { return prompt.Log().empty() ? QString() : prompt.Log().back().text; }
};

const char* const kTop = "// top level\nmodule top(\n    input clk, // system clock\n    output [7:0] q\n);\nendmodule\n";

}  // namespace

TEST_F(ExportDoc, EditorDocumentIsMarkdownWithMarkAndCrLf) {
    Show(QString::fromUtf8(kTop));
    const QString out = dir.filePath(QStringLiteral("doc.md"));
    prompt.ExpectPath(out);
    w->ExportDesignDoc();
    EXPECT_EQ(LastProposal(), QStringLiteral("top_设计文档.md"));
    EXPECT_EQ(Main(), QStringLiteral("📄 设计文档已导出：") + out);
    const QByteArray bytes = Read(out);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF# top \xE8\xAE\xBE\xE8\xAE\xA1\xE6\x96\x87\xE6\xA1\xA3\r\n"));
    // Equal counts mean that no line feed stands without a carriage return before it.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // clk is declared without a range, so its width is given as 1.
    EXPECT_TRUE(bytes.contains("| clk | input | 1 | (\xE5\xBE\x85\xE5\xA1\xAB\xE5\x86\x99) |\r\n"));
}

TEST_F(ExportDoc, EditorDocumentRefusals) {
    // The first two rows are refused before a path is asked for. The third is valid Verilog, so
    // the dialog comes first, and the missing ports are found only afterwards; even then no file
    // may be left behind.
    struct Row {
        const char* text;
        const char* name;
        bool dialog;
        const char* status;
    } rows[] = {
        {"  \n", "a.v", false, "⚠️ 请先打开或粘贴 Verilog 代码"},
        {"hello there\n", "a.txt", false, "⚠️ 当前内容不含 Verilog 代码"},
        {"module m;\nendmodule\n", "m.v", true, "❌ 导出失败：未找到 I/O 端口声明"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        Show(QString::fromUtf8(r.text), QString::fromUtf8(r.name));
        const QString out = dir.filePath(QStringLiteral("r.md"));
        if (r.dialog) prompt.ExpectPath(out);
        w->ExportDesignDoc();
        EXPECT_EQ(Main(), QString::fromUtf8(r.status));
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST_F(ExportDoc, PortListOfAFileNoTabHolds) {
    Show(QString::fromUtf8(kTop));
    const QString file = Write(QStringLiteral("f.v"), "module f(input [3:0] x, output y);\nendmodule\n");
    const QString out = dir.filePath(QStringLiteral("ports.md"));
    prompt.ExpectPath(out);
    // The active tab holds another module, so the list must come from the file on disk. The
    // absence of clk below checks that the two are not mixed up.
    w->ExportPortList(file);
    EXPECT_EQ(LastProposal(), QStringLiteral("f_端口列表.md"));
    EXPECT_EQ(Main(), QStringLiteral("📋 端口列表已导出：") + out);
    const QByteArray bytes = Read(out);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF# f "));
    EXPECT_TRUE(bytes.contains("> \xE6\x9D\xA5\xE6\xBA\x90: `f.v` | "));
    // Ports are numbered from 1 in the order of declaration, so y is the second.
    EXPECT_TRUE(bytes.contains("| 2 | y | output | 1 |  |\r\n"));
    EXPECT_FALSE(bytes.contains("clk"));

    // The tab's text wins over the file on disk once a tab holds it.
    Left()->AddTab(QStringLiteral("f.v"), QStringLiteral("module g(input z);\nendmodule\n"), file, false);
    prompt.ExpectPath(QString());  // cancelled: nothing changes
    // A known text in the label shows afterwards that a cancelled export leaves the status line
    // alone.
    w->SetMainLabel(QStringLiteral("before"));
    w->ExportPortList(file);
    // The proposed name comes from the module, not the file: the tab for f.v declares g.
    EXPECT_EQ(LastProposal(), QStringLiteral("g_端口列表.md"));
    EXPECT_EQ(Main(), QStringLiteral("before"));

    // The extension alone decides here: x.txt was never created, and the refusal comes without a
    // path being asked for.
    w->ExportPortList(dir.filePath(QStringLiteral("x.txt")));
    EXPECT_EQ(Main(), QStringLiteral("⚠️ 仅支持 .v/.sv 文件"));
}
