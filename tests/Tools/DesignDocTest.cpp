/*
 * Checks the path from Verilog source to Markdown in two chains: DocModelBuilder turns a hierarchy
 * or a single text into a DesignDocModel that MarkdownRenderer prints, and PortListService turns a
 * text or file into a DesignPortModel that PortListRenderer prints. The renderers are tested on
 * models built by hand, so their output can be compared without parsing, while the builder tests
 * parse real source, partly from temporary files. An absent model is passed along as std::nullopt
 * and renders as an empty string. Dates are passed in where a whole document is compared, which
 * keeps the expected text fixed.
 */
#include "Tools/DesignDoc.h"

#include "common/TestFiles.h"
#include "Text/FileUtil.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyResult.h"
#include "Tools/VerilogParser.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Joins the lines as the renderers write them, with CRLF after each one, the last included; a
// final "" therefore stands for a blank line at the end. The literals hold Chinese text and
// symbols, hence the UTF-8 conversion.
QString Crlf(std::initializer_list<const char*> lines) {
    QString out;
    for (const char* l : lines) out += QString::fromUtf8(l) + QStringLiteral("\r\n");
    return out;
}

InstRow Inst(const char* inst, const char* module, int line, int ports) {
    return {QString::fromUtf8(inst), QString::fromUtf8(module), line, ports};
}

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

// Pins the whole document byte for byte, so a change to any heading, blank line or table column
// shows up here.
TEST(MarkdownRenderer, DesignDocumentOfATopWithTwoSubsAndABlackBox) {
    DesignDocModel m;
    m.TopModule = QStringLiteral("top");
    m.ToolVersion = QStringLiteral("V1.42");
    m.GeneratedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
    ModuleDoc top = Module("top", "top.v", 1, "Ok",
                           {Inst("u_s0", "sub", 5, 2), Inst("u_s1", "SUB", 6, 2), Inst("u_bb", "bbox", 7, 1)});
    top.Ports = {{QStringLiteral("input"), QStringLiteral("clk"), QString(), QStringLiteral("system clock")},
                 {QStringLiteral("output"), QStringLiteral("q"), QStringLiteral("[7:0]"), QStringLiteral("(待填写)")}};
    top.Params = {{QStringLiteral("WIDTH"), QStringLiteral("8")}};
    ModuleDoc sub = Module("sub", "sub.v", 1, "Ok");
    sub.Ports = {{QStringLiteral("input"), QStringLiteral("a"), QString(), QStringLiteral("(待填写)")}};
    // One entry per tree node, so sub stands here twice. The document merges the two into one
    // overview row with a count of 2 and one section, 3.2, which makes bbox 3.3 and not 3.4.
    m.Modules = {top, sub, sub, Module("bbox", "", 0, "UndefinedModule")};
    // Section 4 is printed from this list and not from the status of the modules, so the black box
    // has to be entered in both places.
    m.UndefinedInstances = {Inst("u_bb", "bbox", 7, 0)};

    // The top is printed bold with a count of 0. An empty width prints as 1, and a module without
    // a file gets a heading with no location. Sections without rows are left out: sub has no
    // parameter or instance table, and bbox has only its heading.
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
        "### 3.3 bbox",
        "",
        "## 4. 未定义模块（黑盒）",
        "",
        "| 例化名 | 模块名 | 位置 |",
        "|--------|--------|------|",
        "| u_bb | bbox | 7 |",
        "",
    });
    EXPECT_EQ(MarkdownRenderer::Render(m).toStdString(), want.toStdString());
    EXPECT_EQ(MarkdownRenderer::Render(std::nullopt), QString());
}

// Here a instantiates b and b instantiates a. The tree writes the second a as a row and does not
// expand it again; without that stop the recursion would never end.
TEST(MarkdownRenderer, InstantiationCycleIsWrittenOnceAndStops) {
    DesignDocModel m;
    m.TopModule = QStringLiteral("a");
    m.Modules = {Module("a", "a.v", 1, "Ok", {Inst("u_b", "b", 2, 0)}), Module("b", "b.v", 1, "Ok", {Inst("u_a", "a", 2, 0)}),
                 Module("a", "a.v", 1, "Cycle")};
    // The prefix is put before each row and grows by four columns per level: b is drawn after 4
    // spaces and a after 8. The root's own name is not part of this result; Render writes it above
    // the tree.
    EXPECT_EQ(MarkdownRenderer::RenderInstTree(m, m.Modules.front(), QStringLiteral("    ")),
              Crlf({"    └── b (u_b)", "        └── a (u_a)"}));
    EXPECT_TRUE(MarkdownRenderer::Render(m).contains(QStringLiteral("```\r\na\r\n    └── b (u_b)\r\n        └── a (u_a)\r\n```")));

    // A deeper tree keeps the bar of a row that is not the last.
    DesignDocModel t;
    // The rows of leaf are drawn although the model has no entry for it, so a name that cannot be
    // looked up simply ends its branch. As u0 is followed by u1, the child of u0 is indented with
    // a bar; below a last row it would be spaces, as in the cycle above.
    t.Modules = {Module("t", "", 0, "Ok", {Inst("u0", "m", 1, 0), Inst("u1", "leaf", 2, 0)}),
                 Module("m", "", 0, "Ok", {Inst("x", "leaf", 1, 0)})};
    EXPECT_EQ(MarkdownRenderer::RenderInstTree(t, t.Modules.front(), QString()),
              Crlf({"├── m (u0)", "│   └── leaf (x)", "└── leaf (u1)"}));
}

TEST(MarkdownRenderer, StatusTexts) {
    // A status without a text of its own, such as KnownExternal, is printed unchanged.
    const char* rows[][2] = {{"Ok", "✅"}, {"UndefinedModule", "❓ 黑盒"}, {"Cycle", "🔄 环"}, {"KnownExternal", "KnownExternal"}};
    for (const auto& r : rows) EXPECT_EQ(MarkdownRenderer::FormatStatus(QString::fromUtf8(r[0])), QString::fromUtf8(r[1]));
}

TEST(PortListRenderer, NumberedTableWithTheFileNameOnly) {
    DesignPortModel m{QStringLiteral("m"), QStringLiteral("/src/rtl/m.v"),
                      {{1, QStringLiteral("a"), QStringLiteral("input"), QStringLiteral("[7:0]")},
                       {2, QStringLiteral("b"), QStringLiteral("output"), QStringLiteral("1")}}};
    // The day is a parameter rather than the clock, so the header line can be compared exactly.
    const QDate day(2026, 1, 2);
    EXPECT_EQ(PortListRenderer::Render(m, day).toStdString(),
              Crlf({"# m 模块信号列表", "", "> 来源: `m.v` | 共 **2** 个端口 | 生成日期: 2026-01-02", "",
                    "| 序号 | 信号名 | 方向 | 位宽 | 说明 |", "|------|--------|------|------|------|",
                    "| 1 | a | input | [7:0] |  |", "| 2 | b | output | 1 |  |", ""})
                  .toStdString());
    // An empty path leaves the source name blank but keeps its backquotes and the port count.
    m.SourcePath.clear();
    EXPECT_TRUE(PortListRenderer::Render(m, day).contains(QStringLiteral("> 来源: `` | 共 **2** 个端口")));
    EXPECT_EQ(PortListRenderer::Render(std::nullopt, day), QString());
}

// The lookup takes the first line that names the port as a whole word, case included, and uses the
// comment on it or, failing that, the one on the next line. For rst_n the first line has none and
// the next is a comment, so that one is taken. For d the next line is the closing bracket, and the
// comment below it is too far away. A leading label such as 说明： is cut off.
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
    struct Row {
        const char* port;
        // Empty means that no comment may be found, which differs from finding a blank one.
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
        // Fatal, so that the comparison below never reads an expected comment that the row does
        // not have.
        ASSERT_EQ(got.has_value(), r.comment.has_value());
        if (got) EXPECT_EQ(*got, QString::fromUtf8(*r.comment));
    }
    // A file that cannot be read gives no comment instead of an error.
    EXPECT_EQ(DocModelBuilder::ExtractPortComment(dir.filePath(QStringLiteral("missing.v")), QStringLiteral("clk")),
              std::nullopt);
}

TEST(DocModelBuilder, PortCommentOfAGbkFile) {
    if (!FileUtil::HasGbkCodec()) GTEST_SKIP() << "no GBK codec";
    QTemporaryDir dir;
    // The comment is written as escaped bytes, so the temporary file holds GBK whatever the
    // encoding of this source.
    const QString path = TestFiles::Write(dir, QStringLiteral("g.v"), "module g(\n    input clk, // \xcf\xb5\xcd\xb3\xca\xb1\xd6\xd3\n);\n");
    EXPECT_EQ(DocModelBuilder::ExtractPortComment(path, QStringLiteral("clk")), QStringLiteral("系统时钟"));
}

namespace {

// Keeps the folder and the hierarchy together: QTemporaryDir deletes its files when it is
// destroyed, so the paths stay usable just as long as the Design lives. It cannot be copied, which
// is why MakeDesign fills a reference.
struct Design {
    QTemporaryDir dir;
    HierarchyResult result;
    QString top, sub;
};

// «top» instantiates «sub» twice and an undefined «bbox».
void MakeDesign(Design& d) {
    // Written to disk and not only held as text, since ExtractPortComment is given a path. The
    // first port carries a labelled comment and the second has none, which covers both the found
    // description and the placeholder.
    d.top = TestFiles::Write(d.dir, QStringLiteral("top.v"),
                             "module top #(parameter W = 8) (\n"
                             "    input clk,  // desc: system clock\n"
                             "    output [7:0] q\n"
                             ");\n"
                             "  sub u_s0 (.a(clk), .b(q[0]));\n"
                             "  sub u_s1 (.a(clk), .b(q[1]));\n"
                             "  bbox u_bb (.x(clk));\n"
                             "endmodule\n");
    d.sub = TestFiles::Write(d.dir, QStringLiteral("sub.v"), "module sub(input a, output b);\nendmodule\n");
    std::vector<SourceUnit> units;
    // Decoded with the project's own function, so the builder gets text and the path it came from.
    for (const QString& p : {d.top, d.sub}) units.push_back({p, FileUtil::DecodeText(TestFiles::Read(p))});
    d.result = HierarchyBuilder().Build(units, QStringLiteral("top"));
}

}  // namespace

TEST(DocModelBuilder, TreeModelDescribesEveryNode) {
    Design d;
    MakeDesign(d);
    ASSERT_NE(d.result.Root(), nullptr);
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4, 5));
    const std::optional<DesignDocModel> m = DocModelBuilder::Build(d.result.Root(), &d.result, QStringLiteral("V1.42"), at);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->TopModule, QStringLiteral("top"));
    EXPECT_EQ(m->GeneratedAt, at);
    QStringList names;
    for (const ModuleDoc& doc : m->Modules) names << doc.Name + QLatin1Char('/') + doc.Status;
    // Parents come before their children, in order of instantiation, and a module instantiated
    // twice appears twice; merging is left to the renderer.
    EXPECT_EQ(names, (QStringList{"top/Ok", "sub/Ok", "sub/Ok", "bbox/UndefinedModule"}));
    const ModuleDoc& top = m->Modules.front();
    ASSERT_EQ(top.Ports.size(), 2);
    EXPECT_EQ(top.Ports[0].Description, QStringLiteral("system clock"));
    EXPECT_EQ(top.Ports[1].Width, QStringLiteral("[7:0]"));
    EXPECT_EQ(top.Ports[1].Description, QStringLiteral("(待填写)"));
    ASSERT_EQ(top.Params.size(), 1);
    EXPECT_EQ(top.Params[0].Name, QStringLiteral("W"));
    ASSERT_EQ(top.Instances.size(), 3);
    EXPECT_EQ(top.Instances[2].ModuleName, QStringLiteral("bbox"));
    EXPECT_EQ(top.Instances[2].Line, 7);
    EXPECT_EQ(top.Instances[2].PortCount, 1);
    EXPECT_TRUE(m->Modules.back().Ports.isEmpty());  // no file: no ports
    ASSERT_EQ(m->UndefinedInstances.size(), 1);
    EXPECT_EQ(m->UndefinedInstances[0].InstanceName, QStringLiteral("u_bb"));

    const QString doc = MarkdownRenderer::Render(m);
    EXPECT_TRUE(doc.contains(QStringLiteral("| sub | %1 | 2 | ✅ |").arg(d.sub)));
    // Four model entries give three sections, because the two for sub share one.
    EXPECT_EQ(doc.count(QStringLiteral("### 3.")), 3);
    // The black box has no file, so its section holds no port table.
    const qsizetype box = doc.indexOf(QStringLiteral("### 3.3 bbox"));
    ASSERT_GE(box, 0);
    // Only the stretch from the bbox heading to section 4 is searched, as the sections of top and
    // sub before it do hold port tables.
    EXPECT_FALSE(doc.mid(box, doc.indexOf(QStringLiteral("## 4."), box) - box).contains(QStringLiteral("#### 端口")));
    // Without a root there is nothing to describe, so the result is empty even though a hierarchy
    // is passed.
    EXPECT_EQ(DocModelBuilder::Build(nullptr, &d.result, QStringLiteral("V1.42")), std::nullopt);
}

TEST(DocModelBuilder, SingleTextModel) {
    // The word "module" in the comment must not be taken for a module head, or the name would come
    // out as x.
    const std::optional<DesignDocModel> m =
        DocModelBuilder::BuildSingle(QStringLiteral("// module x\nmodule m(input [3:0] a, output b);\nendmodule\n"),
                                     QStringLiteral("V1.42"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Modules.size(), 1);
    EXPECT_EQ(m->TopModule, QStringLiteral("m"));
    // A bare text has no file, so there is no location to show and no heading position is made up.
    EXPECT_EQ(m->Modules[0].File, QString());
    EXPECT_EQ(m->Modules[0].Line, 0);
    ASSERT_EQ(m->Modules[0].Ports.size(), 2);
    EXPECT_EQ(m->Modules[0].Ports[1].Description, QStringLiteral("(待填写)"));
    // Blank text gives an empty result, whereas a module without ports below throws; a caller has
    // to handle both.
    EXPECT_EQ(DocModelBuilder::BuildSingle(QStringLiteral("  \n"), QStringLiteral("V1.42")), std::nullopt);
    try {
        DocModelBuilder::BuildSingle(QStringLiteral("module m;\nendmodule\n"), QStringLiteral("V1.42"));
        ADD_FAILURE() << "no error for a module without ports";
    } catch (const VerilogParser::HdlError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("未找到 I/O 端口声明"));
    }
}

TEST(PortListService, ModelsAndDefaultNames) {
    QTemporaryDir dir;
    const QString file = TestFiles::Write(dir, QStringLiteral("f.v"), "module f(input x);\nendmodule\n");
    const std::optional<DesignPortModel> m =
        PortListService::ParseFromText(QStringLiteral("module m(input [7:0] a, output b);\nendmodule\n"), QString());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ModuleName, QStringLiteral("m"));
    ASSERT_EQ(m->Items.size(), 2);
    // Indexes count from 1, as they are printed in the first column of the port table.
    EXPECT_EQ(m->Items[1].Index, 2);
    EXPECT_EQ(m->Items[1].Direction, QStringLiteral("output"));
    EXPECT_EQ(PortListService::Parse(file)->Items.size(), 1);
    // A missing file is reported by an empty result, so the value must be checked before it is
    // used.
    EXPECT_EQ(PortListService::Parse(dir.filePath(QStringLiteral("none.v"))), std::nullopt);
    struct Row {
        QString path;
        const char* text;
        const char* name;
    } rows[] = {
        {file, "module t(input y);\nendmodule\n", "t_端口列表.md"},  // the text wins
        {file, "", "f_端口列表.md"},
        {QString(), "wire w;", "端口列表.md"},
    };
    // The module named in the text comes first, then the file; with no module in the text and no
    // path, the name is the bare suffix without its underscore.
    for (const Row& r : rows)
        EXPECT_EQ(PortListService::GetDefaultFileName(r.path, QString::fromUtf8(r.text)), QString::fromUtf8(r.name)) << r.text;
}

// An instance of an interface of the design is resolved, not a black box; an undefined one still is.
TEST(DocModelBuilder, InterfaceInstancesAreNoBlackBoxes) {
    // The empty top name leaves the choice of the root to the hierarchy builder. The two instances
    // look alike in the parent, and only bus_if has a definition among the units, so the
    // difference in status comes from that alone.
    const HierarchyResult result = HierarchyBuilder().Build(
        {{"/p/top.sv", "module top;\n  bus_if u_b ();\n  gone_if u_g ();\nendmodule\n"},
         {"/p/bus_if.sv", "interface bus_if;\n  logic v;\nendinterface\n"}},
        QString());
    const std::optional<DesignDocModel> m = DocModelBuilder::Build(result.Root(), &result, QStringLiteral("V1.42"));
    ASSERT_TRUE(m);
    const QString doc = MarkdownRenderer::Render(m);
    EXPECT_TRUE(doc.contains(QStringLiteral("| bus_if | /p/bus_if.sv | 1 | ✅ |"))) << doc.toStdString();
    EXPECT_TRUE(doc.contains(QStringLiteral("| gone_if |  | 1 | ❓ 黑盒 |"))) << doc.toStdString();
    // Confirms the same in the model: bus_if must not reach the list that section 4 is printed
    // from.
    ASSERT_EQ(m->UndefinedInstances.size(), 1);
    EXPECT_EQ(m->UndefinedInstances[0].ModuleName, QStringLiteral("gone_if"));
}
