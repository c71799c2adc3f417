/*
 * Compares the Markdown made from hand-built design models with the whole expected text, including
 * CRLF line ends and table layout, and checks the comments found for ports in Verilog files. The
 * helpers build models directly, so the rendering tests need no parser and no files; dates are
 * passed in, which keeps the output fixed. The port-comment tests write small sources to a
 * temporary folder and look up one name at a time.
 */
#include "Hierarchy/DesignDoc.h"

#include "common/TestFiles.h"
#include "Editor/FileUtil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The last line gets its CRLF too, so a final "" in a list stands for one more blank line at the
// end.
QString Crlf(std::initializer_list<const char*> lines) {
    QString out;
    for (const char* l : lines) out += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return out;
}

InstRow Inst(const char* inst, const char* module, int line, int ports) {
    return {QString::fromUtf8(inst), QString::fromUtf8(module), line, ports};
}

// Ports and Params stay empty unless a test fills them, and the renderer leaves out the section of
// an empty list.
ModuleDoc Module(const char* name, const char* file, int line, const char* status, QList<InstRow> instances = {}) {
    ModuleDoc d;
    d.Name = QString::fromUtf8(name);
    d.File = QString::fromUtf8(file);
    d.Line = line;
    d.Status = QString::fromUtf8(status);
    d.Instances = std::move(instances);
    return d;
}

}  // namespace

TEST(MarkdownRenderer, DesignDocumentOfATopWithTwoSubsAndABlackBox) {
    DesignDocModel m;
    m.TopModule = QStringLiteral("top");
    m.ToolVersion = QStringLiteral("V1.42");
    m.GeneratedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    ModuleDoc top = Module("top", "top.v", 1, "Ok",
                           {Inst("u_s0", "sub", 5, 2), Inst("u_s1", "SUB", 6, 2), Inst("u_bb", "bbox", 7, 1)});
    // An empty width is written as 1, the width of a plain signal, while [7:0] is copied as it is.
    top.Ports = {{QStringLiteral("input"), QStringLiteral("clk"), QString(), QStringLiteral("system clock")},
                 {QStringLiteral("output"), QStringLiteral("q"), QStringLiteral("[7:0]"), QStringLiteral("(待填写)")}};
    top.Params = {{QStringLiteral("WIDTH"), QStringLiteral("8")}};
    ModuleDoc sub = Module("sub", "sub.v", 1, "Ok");
    sub.Ports = {{QStringLiteral("input"), QStringLiteral("a"), QString(), QStringLiteral("(待填写)")}};
    // sub is listed twice, as a walk over two instances would give it, but gets one table row and
    // one section, 3.2. bbox has no file, so its heading keeps only the line, ":7".
    m.Modules = {top, sub, sub, Module("bbox", "", 7, "UndefinedModule")};
    m.UndefinedInstances = {Inst("u_bb", "bbox", 7, 0)};

    // The top module is bold in the table and stands alone at the root of the tree. SUB keeps its
    // spelling in the tree and in the instance table, although no row of its own appears for it in
    // the overview.
    const QString want = Crlf({
        "# top 设计文档",
        "> 生成工具：tarvik V1.42 · 生成时间：2026-01-02 03:04:05",
        "",
        "## 1. 模块总览",
        "",
        "| 模块名 | 文件 | 被例化次数 | 状态 |",
        "|--------|------|-----------|------|",
        "| **top** | top.v | 0 | ✅ |",
        "| sub | sub.v | 2 | ✅ |",
        "| bbox |  | 1 | ❓ 黑盒 |",
        "",
        "## 2. 例化关系",
        "",
        "```",
        "top",
        "    ├── sub (u_s0)",
        "    ├── SUB (u_s1)",
        "    └── bbox (u_bb)",
        "```",
        "",
        "## 3. 模块详细",
        "",
        "### 3.1 top（top.v:1）",
        "",
        "#### 端口",
        "",
        "| 信号 | 方向 | 位宽 | 说明 |",
        "|------|------|------|------|",
        "| clk | input | 1 | system clock |",
        "| q | output | [7:0] | (待填写) |",
        "",
        "#### 参数",
        "",
        "| 参数 | 默认值 |",
        "|------|--------|",
        "| WIDTH | 8 |",
        "",
        "#### 例化",
        "",
        "| 例化名 | 子模块 | 行号 | 端口数 |",
        "|--------|--------|------|--------|",
        "| u_s0 | sub | 5 | 2 |",
        "| u_s1 | SUB | 6 | 2 |",
        "| u_bb | bbox | 7 | 1 |",
        "",
        "### 3.2 sub（sub.v:1）",
        "",
        "#### 端口",
        "",
        "| 信号 | 方向 | 位宽 | 说明 |",
        "|------|------|------|------|",
        "| a | input | 1 | (待填写) |",
        "",
        "### 3.3 bbox（:7）",
        "",
        "## 4. 未定义模块（黑盒）",
        "",
        "| 例化名 | 模块名 | 位置 |",
        "|--------|--------|------|",
        "| u_bb | bbox | 7 |",
        "",
    });
    // Converted to std::string so that a failure prints readable text.
    EXPECT_EQ(MarkdownRenderer::Render(m).toStdString(), want.toStdString());
    EXPECT_EQ(MarkdownRenderer::Render(std::nullopt), QString());
}

TEST(MarkdownRenderer, InstantiationCycleIsWrittenOnceAndStops) {
    DesignDocModel m;
    m.TopModule = QStringLiteral("a");
    // The second a carries the status Cycle and no instances, while the first one leads to b and
    // back to a. The tree must name a under b and stop there; opening it again would recurse
    // without end.
    m.Modules = {Module("a", "a.v", 1, "Ok", {Inst("u_b", "b", 2, 0)}), Module("b", "b.v", 1, "Ok", {Inst("u_a", "a", 2, 0)}),
                 Module("a", "a.v", 1, "Cycle")};
    // RenderInstTree writes only what lies below the given module; the caller writes the root's
    // own line and chooses the starting indent.
    EXPECT_EQ(MarkdownRenderer::RenderInstTree(m, m.Modules.front(), QStringLiteral("    ")),
              Crlf({"    └── b (u_b)", "        └── a (u_a)"}));
    EXPECT_TRUE(MarkdownRenderer::Render(m).contains(QStringLiteral("```\r\na\r\n    └── b (u_b)\r\n        └── a (u_a)\r\n```")));

    // A deeper tree keeps the bar of a row that is not the last.
    DesignDocModel t;
    // u0 is not the last child, so the rows below it start with a bar that leads on to u1. Below a
    // last child the same four columns are blank, as in the cycle above.
    t.Modules = {Module("t", "", 0, "Ok", {Inst("u0", "m", 1, 0), Inst("u1", "leaf", 2, 0)}),
                 Module("m", "", 0, "Ok", {Inst("x", "leaf", 1, 0)})};
    EXPECT_EQ(MarkdownRenderer::RenderInstTree(t, t.Modules.front(), QString()),
              Crlf({"├── m (u0)", "│   └── leaf (x)", "└── leaf (u1)"}));
}

TEST(MarkdownRenderer, StatusTexts) {
    // A status without a text of its own, here KnownExternal, is passed through unchanged.
    const char* rows[][2] = {{"Ok", "✅"}, {"UndefinedModule", "❓ 黑盒"}, {"Cycle", "🔄 环"}, {"KnownExternal", "KnownExternal"}};
    for (const auto& r : rows) EXPECT_EQ(MarkdownRenderer::FormatStatus(QString::fromUtf8(r[0])), QString::fromUtf8(r[1]));
}

TEST(PortListRenderer, NumberedTableWithTheFileNameOnly) {
    // The full path goes in, but only m.v may come out. The widths are texts here, so the 1 of b
    // is given and not derived.
    DesignPortModel m{QStringLiteral("m"), QStringLiteral("/src/rtl/m.v"),
                      {{1, QStringLiteral("a"), QStringLiteral("input"), QStringLiteral("[7:0]")},
                       {2, QStringLiteral("b"), QStringLiteral("output"), QStringLiteral("1")}}};
    const QDate day(2026, 1, 2);
    EXPECT_EQ(PortListRenderer::Render(m, day).toStdString(),
              Crlf({"# m 模块信号列表", "", "> 来源: `m.v` | 共 **2** 个端口 | 生成日期: 2026-01-02", "",
                    "| 序号 | 信号名 | 方向 | 位宽 | 说明 |", "|------|--------|------|------|------|",
                    "| 1 | a | input | [7:0] |  |", "| 2 | b | output | 1 |  |", ""})
                  .toStdString());
    // Without a source the line stays, with nothing between the backticks.
    m.SourcePath.clear();
    EXPECT_TRUE(PortListRenderer::Render(m, day).contains(QStringLiteral("> 来源: `` | 共 **2** 个端口")));
    EXPECT_EQ(PortListRenderer::Render(std::nullopt, day), QString());
}

TEST(DocModelBuilder, PortComments) {
    QTemporaryDir dir;
    const QString path = TestFiles::Write(dir, QStringLiteral("c.v"),
                                          "module c(\n"
                                          "    input clk,       // system clock\n"
                                          "    output [7:0] q,  // 说明：data out\n"
                                          "    input rst_n,\n"
                                          "    // active low reset\n"
                                          "    input en,\n"
                                          "    input d\n"
                                          ");\n"
                                          "// Q mentioned again\n");
    // A name is matched as a whole word with its case: d must not match inside "module", and Q
    // passes over the line of q to the last one. The comment is sought on the first line with the
    // name and on the next line only. So rst_n gets the comment below it, en does not get the one
    // above it, and the label before "data out" is dropped.
    struct Row {
        const char* port;
        std::optional<const char*> comment;
    } rows[] = {
        {"clk", "system clock"},
        {"q", "data out"},
        {"rst_n", "active low reset"},  // on the next line
        {"en", std::nullopt},
        {"d", std::nullopt},           // the first line naming it has no comment, nor has the next
        {"Q", "Q mentioned again"},    // case is kept
        {"none", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.port);
        const std::optional<QString> got = DocModelBuilder::ExtractPortComment(path, QString::fromUtf8(r.port));
        // Stops the test if only one side has a value, before the two are read below.
        ASSERT_EQ(got.has_value(), r.comment.has_value());
        if (got) EXPECT_EQ(*got, QString::fromUtf8(*r.comment));
    }
    // A file that cannot be read gives the same answer as a port without a comment.
    EXPECT_EQ(DocModelBuilder::ExtractPortComment(dir.filePath(QStringLiteral("missing.v")), QStringLiteral("clk")),
              std::nullopt);
}

TEST(DocModelBuilder, PortCommentOfAGbkFile) {
    if (!FileUtil::HasGbkCodec()) GTEST_SKIP() << "no GBK codec";
    QTemporaryDir dir;
    // The first three byte pairs of the comment would also pass as UTF-8; only the last pair does
    // not. The encoding must therefore be judged on the whole text and not on its beginning.
    const QString path = TestFiles::Write(dir, QStringLiteral("g.v"), "module g(\n    input clk, // \xcf\xb5\xcd\xb3\xca\xb1\xd6\xd3\n);\n");
    EXPECT_EQ(DocModelBuilder::ExtractPortComment(path, QStringLiteral("clk")), QStringLiteral("系统时钟"));
}
