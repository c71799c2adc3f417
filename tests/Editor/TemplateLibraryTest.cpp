/*
 * Checks the code templates from the built-in list, through parsing and escaping of the JSON
 * files, to merging, lookup and saving. The early tests call static functions on text in memory
 * and touch no files. The later ones share a fixture that points AppPaths at two temporary folders
 * and unloads the library, so that the next use reads the files the test has put there. Saving
 * writes to disk, and a test that wants to see the result through the manager calls Load first.
 * Expected texts are compared exactly, down to blanks and line ends.
 */
#include "Editor/TemplateLibrary.h"

#include "Text/FileUtil.h"
#include "Editor/TemplateManager.h"
#include "Platform/AppPaths.h"
#include "common/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Templates;

// Gives UTF-8, the encoding the expected literals are compared in, so that Chinese names match and
// gtest prints failures as readable text.
std::string S(const QString& s) { return s.toStdString(); }

// ---------------------------------------------------------------------------------------------
// Built-ins

struct BuiltIn {
    const char* trigger;
    const char* name;
    const char* category;
    // Offset into the body, or -1 where the template gives none. The module rows use 7, the length
    // of "module ", which is the position of the placeholder name VVX or SVX.
    int caret;
    const char* body;
};

// The order matters: rows are compared with the library's list by index. Other tests lean on this
// content too: v#m1 must stay first, and exactly four triggers may begin with v#c.
const BuiltIn kBuiltIns[] = {
    {"v#m1", "module", "基础", 7,
     "module VVX (\n    input  wire     ,\n    input  wire     ,\n    input  wire     ,\n    output wire     ,\n"
     "    output reg      \n);\n\n\n\n\nendmodule"},
    {"v#mp", "module p", "基础", 7,
     "module VVX #(\n    parameter  XXXX = 8,\n    parameter  XXXX = 8\n    \n)(\n    input  wire     ,\n"
     "    input  wire     ,\n    input  wire     ,\n    output wire     ,\n    output reg      \n);\n\n\n\n\nendmodule"},
    {"v#alw1", "always r", "时序", -1,
     "always @(posedge clk or negedge rst_n) begin\n    if (!rst_n) begin\n        \n    end else if() begin\n"
     "        \n    end else begin\n        \n    end\nend"},
    {"v#alw2", "always", "时序", -1,
     "always @(posedge clk) begin\n    if() begin\n        \n    end else if()begin\n        \n    end else begin\n"
     "        \n    end\nend"},
    {"v#SRstN", "rst sync", "辅助", -1,
     "reg\tRstN_r1=0;\nreg\tRstN_r2=0;\n\nalways@(posedge clk,negedge ARstN)//异步复位同步释放\nif(~ARstN)\n\tbegin\n"
     "\t\tRstN_r1<=1'b0;\n\t\tRstN_r2<=1'b0;\n\tend\nelse begin\n        RstN_r1<=1'b1;\n        RstN_r2<=RstN_r1;\n"
     "end\n\nassign SRstN=RstN_r2;"},
    {"v#negGen", "neg edge", "辅助", -1,
     "reg   sin_r1=1'b0;\nreg   sin_r2=1'b0;\n\nalways @(posedge clk)\n\tbegin\n\t\tsin_r1 <= sin\t;\n"
     "\t\tsin_r2 <= sin_r1;\n\tend\n\nassign \tsinNeg=(~sin_r1 & sin_r2)?1'b1:1'b0; "},
    {"v#posGen", "pos edge", "辅助", -1,
     "reg   sin_r1=1'b0;\nreg   sin_r2=1'b0;\n\nalways @(posedge clk)\n\tbegin\n\t\tsin_r1 <= sin\t;\n"
     "\t\tsin_r2 <= sin_r1;\n\tend\n\nassign \tsinPos=(~sin_r2 & sin_r1)?1'b1:1'b0;"},
    {"v#led", "test_led", "辅助", -1, "reg [23:0]cnt=0;\nalways@(posedge clk) cnt=cnt+1'b1;\n\nassign led=cnt[23];"},
    {"v#cc1", "comb r", "组合", -1,
     "always @(*) begin\n    if (!rst_n) begin\n        \n    end else if() begin\n        \n    end else begin\n"
     "        \n    end \nend"},
    {"v#cc2", "comb", "组合", -1,
     "always @(*) begin\n    if() begin\n        \n    end else if()begin\n        \n    end else begin\n        \n"
     "    end\nend"},
    {"v#cnt", "cnt", "辅助", -1,
     "reg [7:0] cnt;\n\nalways @(posedge clk or negedge rst_n) begin\n    if (!rst_n)\n        cnt <= 8'd0;\n"
     "    else if (clear)\n        cnt <= 8'd0;\n    else if (enable)\n        cnt <= cnt + 1'b1;\nend"},
    {"v#gen", "generate", "辅助", -1,
     "genvar i;\ngenerate\n    for (i = 0; i < 8; i = i + 1) begin : gen_ch\n\n    end\nendgenerate"},
    {"v#case", "case", "辅助", -1,
     "always @(posedge clk) begin\n    case ()\n        :\n        :\n        :\n\n        default: begin\n    \n"
     "        end\n    endcase\nend"},
    {"sv#m1", "module sv", "基础", 7,
     "module SVX (\n    input  logic     ,\n    input  logic     ,\n    input  logic     ,\n    output logic     ,\n"
     "    output logic     \n);\n\n\n\n\nendmodule"},
    {"sv#mp", "module sv p", "基础", 7,
     "module SVX #(\n    parameter  XXXX = 8,\n    parameter  XXXX = 8\n    \n)(\n    input  logic     ,\n"
     "    input  logic     ,\n    input  logic     ,\n    output logic     ,\n    output logic     \n);\n\n\n\n\n"
     "endmodule"},
    {"sv#ff1", "always_ff r", "时序", -1,
     "always_ff @(posedge clk or negedge rst_n) begin\n    if (!rst_n) begin\n        \n    end else if() begin\n"
     "        \n    end else begin\n        \n    end\nend"},
    {"sv#ff2", "always_ff", "时序", -1,
     "always_ff @(posedge clk) begin\n    if() begin\n        \n    end else if()begin\n        \n    end else begin\n"
     "        \n    end\nend"},
    {"sv#cc1", "always_comb r", "组合", -1,
     "always_comb begin\n    if (!rst_n) begin\n        \n    end else if() begin\n        \n    end else begin\n"
     "        \n    end \nend"},
    {"sv#cc2", "always_comb", "组合", -1,
     "always_comb begin\n    if() begin\n        \n    end else if()begin\n        \n    end else begin\n        \n"
     "    end\nend"},
    {"sv#SRstN", "rst sync sv", "辅助", -1,
     "logic\tRstN_r1=0;\nlogic\tRstN_r2=0;\n\nalways_ff @(posedge clk, negedge ARstN) //异步复位同步释放\nif(~ARstN)\n"
     "\tbegin\n\t\tRstN_r1<=1'b0;\n\t\tRstN_r2<=1'b0;\n\tend\nelse begin\n        RstN_r1<=1'b1;\n"
     "        RstN_r2<=RstN_r1;\nend\n\nassign SRstN=RstN_r2;"},
    {"sv#cnt", "cnt", "辅助", -1,
     "logic [7:0] cnt;\n\nalways_ff @(posedge clk or negedge rst_n) begin\n    if (!rst_n)\n        cnt <= 8'd0;\n"
     "    else if (clear)\n        cnt <= 8'd0;\n    else if (enable)\n        cnt <= cnt + 1'b1;\nend"},
    {"sv#gen", "generate", "辅助", -1,
     "genvar i;\ngenerate\n    for (i = 0; i < 8; i = i + 1) begin : gen_ch\n\n    end\nendgenerate"},
    {"sv#case", "case", "辅助", -1,
     "always_ff @(posedge clk) begin\n    case ()\n        :\n        :\n        :\n\n        default: begin\n    \n"
     "        end\n    endcase\nend"},
    {"sv#negGen", "neg edge", "辅助", -1,
     "logic   sin_r1=1'b0;\nlogic   sin_r2=1'b0;\n\nalways_ff @(posedge clk)\n\tbegin\n\t\tsin_r1 <= sin\t;\n"
     "\t\tsin_r2 <= sin_r1;\n\tend\n\nassign \tsinNeg=(~sin_r1 & sin_r2)?1'b1:1'b0; "},
    {"sv#posGen", "pos edge", "辅助", -1,
     "logic   sin_r1=1'b0;\nlogic   sin_r2=1'b0;\n\nalways_ff @(posedge clk)\n\tbegin\n\t\tsin_r1 <= sin\t;\n"
     "\t\tsin_r2 <= sin_r1;\n\tend\n\nassign \tsinPos=(~sin_r2 & sin_r1)?1'b1:1'b0;"},
    {"sv#led", "test_led", "辅助", -1,
     "logic [23:0]cnt=0;\nalways_ff @(posedge clk) cnt<=cnt+1'b1;\n\nassign led=cnt[23];"},
};

TEST(TemplateBuiltIns, RowsAndBodiesAreExact) {
    const QList<TemplateDefinition> list = TemplateLibrary::GetBuiltInTemplates();
    // Stops the test on a wrong size, since the loop below would otherwise index past the end of a
    // shorter list. A new built-in needs a row in the table and a new count here, in the loop and
    // in the merge test, which expects 26 plus its own two.
    ASSERT_EQ(list.size(), 26);
    for (int i = 0; i < 26; ++i) {
        const BuiltIn& b = kBuiltIns[i];
        SCOPED_TRACE(b.trigger);
        EXPECT_EQ(S(list[i].Trigger), b.trigger);
        EXPECT_EQ(S(list[i].Name), b.name);
        EXPECT_EQ(S(list[i].Category), b.category);
        EXPECT_EQ(list[i].CaretOffset, b.caret);
        EXPECT_FALSE(list[i].IsUser);
        EXPECT_EQ(S(list[i].Body), b.body);
    }
}

// ---------------------------------------------------------------------------------------------
// Escaping, parsing, trigger comments

TEST(TemplateEscaping, RoundTripsAndLeavesUnknownEscapes) {
    const QString raw = QStringLiteral("a\\b \"q\"\r\n\tend");
    // Backslash, quote, newline and tab are escaped, while the carriage return goes through as it
    // is. The expected text therefore holds a real \r followed by a backslash and an n.
    EXPECT_EQ(S(TemplateLibrary::EscapeJson(raw)), "a\\\\b \\\"q\\\"\r\\n\\tend");
    EXPECT_EQ(TemplateLibrary::UnescapeJson(TemplateLibrary::EscapeJson(raw)), raw);
    EXPECT_EQ(S(TemplateLibrary::UnescapeJson(QStringLiteral("x\\qy\\"))), "x\\qy\\");
}

// Builds one object with the keys in the order the parser expects. The body and extra are inserted
// as given, so callers must pass them already escaped for JSON, and extra must bring its own
// leading comma. The three-argument arg() replaces all places in one pass, so a percent sign in a
// body is not taken for a placeholder.
QString Obj(const QString& trigger, const QString& body, const QString& extra = {}) {
    return QStringLiteral("{\"trigger\": \"%1\", \"name\": \"n\", \"category\": \"c\", \"body\": \"%2\"%3}")
        .arg(trigger, body, extra);
}

TEST(TemplateParsing, ReadsObjectsOfThePatternOnly) {
    struct Row {
        QString text;
        std::vector<std::string> triggers;
        // False when the array holds an object that the parser passed over. Having no array or an
        // empty one still counts as complete, because nothing was lost.
        bool complete;
    };
    const Row rows[] = {
        {"[" + Obj("v#a", "x") + "," + Obj("v#b", "y", ", \"caret_offset\": 3") + "]", {"v#a", "v#b"}, true},
        // Keys in another order and an empty name are passed over.
        {"[{\"name\": \"n\", \"trigger\": \"v#z\", \"category\": \"c\", \"body\": \"b\"}, " + Obj("v#a", "x") + "]",
         {"v#a"}, false},
        {"[{\"trigger\": \"v#e\", \"name\": \"\", \"category\": \"c\", \"body\": \"b\"}]", {}, false},
        // A body holding "}]" no longer ends the array.
        {"[" + Obj("v#a", "x[{a,b}]") + ", " + Obj("v#b", "y") + "]", {"v#a", "v#b"}, true},
        {"no array", {}, true},
        {"[]", {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(S(r.text));
        // Starts as the opposite of what is expected, so a parser that never sets the flag fails
        // the row.
        bool complete = !r.complete;
        const QList<TemplateDefinition> got = TemplateLibrary::ParseUserTemplates(r.text, complete);
        std::vector<std::string> triggers;
        for (const auto& t : got) triggers.push_back(S(t.Trigger));
        EXPECT_EQ(triggers, r.triggers);
        EXPECT_EQ(complete, r.complete);
    }
    // The first body reaches the parser as l1\nl2\t\" in escaped form and must come back with a
    // real newline, tab and quote. It has no caret_offset and so gets -1, while the second object
    // keeps its 3.
    const auto two = TemplateLibrary::ParseUserTemplates("[" + Obj("v#a", "l1\\nl2\\t\\\"") + "," +
                                                         Obj("v#b", "y", ", \"caret_offset\": 3") + "]");
    ASSERT_EQ(two.size(), 2);
    EXPECT_EQ(S(two[0].Body), "l1\nl2\t\"");
    EXPECT_EQ(two[0].CaretOffset, -1);
    EXPECT_EQ(two[1].CaretOffset, 3);
    EXPECT_TRUE(two[1].IsUser);
    EXPECT_EQ(S(TemplateLibrary::ParseUserTemplates("[" + Obj("v#a", "x[{a,b}]") + "]")[0].Body), "x[{a,b}]");
    // 2147483648 is one more than a 32-bit int can hold. Such a number raises an error for the
    // whole text, unlike an object of the wrong shape, which is only skipped.
    EXPECT_THROW(TemplateLibrary::ParseUserTemplates("[" + Obj("v#a", "x", ", \"caret_offset\": 2147483648") + "]"),
                 TemplateError);
}

TEST(TemplateTriggerComments, ParseAndStrip) {
    struct Row {
        const char* text;
        bool found;
        const char* trigger;
        const char* name;
        const char* stripped;
    };
    // The v# or sv# part of a trigger is lowered but the rest keeps its case, so SV#Fifo gives
    // sv#Fifo, and without a " - name" part the trigger serves as the name. A comment on the third
    // line after two blank ones is found, one on the fourth line after three lines of text is not.
    // Stripping also trims blanks and line ends at the end of the text, even when no comment was
    // found.
    const Row rows[] = {
        {"// v#fifo - 同步FIFO\nreg a;\n", true, "v#fifo", "同步FIFO", "reg a;"},
        {"\n\n/* SV#Fifo */\r\nx\r\n", true, "sv#Fifo", "sv#Fifo", "\n\nx"},
        {"a\nb\nc\n// v#late - n\n", false, "", "", "a\nb\nc\n// v#late - n"},
        {"// v# - nothing\nx", false, "", "", "// v# - nothing\nx"},
        {"x\n// v#k\ny  \n\n", true, "v#k", "v#k", "x\ny"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        QString trigger, name;
        EXPECT_EQ(TemplateLibrary::TryParseTriggerComment(QString::fromUtf8(r.text), trigger, name), r.found);
        // The two output strings are checked only after a success; the test promises nothing about
        // them otherwise.
        if (r.found) {
            EXPECT_EQ(S(trigger), r.trigger);
            EXPECT_EQ(S(name), r.name);
        }
        EXPECT_EQ(S(TemplateLibrary::StripTriggerCommentLine(QString::fromUtf8(r.text))), r.stripped);
    }
}

TEST(TemplateManagerTest, ExtractPrefix) {
    struct Row {
        const char* line;
        // Caret position counted in QString characters, not in UTF-8 bytes: in "中文 v#cn" the end
        // is 2 + 1 + 4 = 7.
        int column;
        const char* prefix;  // null: none
    };
    // The prefix ends at the caret, so "assign v#c" at 9 gives only "v#". It must not continue a
    // word: "xv#m" gives none, whereas a blank or a dot before the v is fine. The # is required,
    // but nothing need follow it, and the case is kept as typed.
    const Row rows[] = {
        {"assign v#c", 10, "v#c"}, {"assign v#c", 9, "v#"},  {"xv#m", 4, nullptr},   {"sv#m", 4, "sv#m"},
        {"sv#", 3, "sv#"},       {"v", 1, nullptr},        {"  V#Cnt", 7, "V#Cnt"}, {"", 0, nullptr},
        {"v#a", 0, nullptr},       {"中文 v#cn", 7, "v#cn"}, {"a.v#x_1", 7, "v#x_1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.line) + " @" + std::to_string(r.column));
        const auto p = TemplateManager::ExtractPrefix(QString::fromUtf8(r.line), r.column);
        if (!r.prefix)
            EXPECT_FALSE(p.has_value());
        else
            EXPECT_EQ(S(p.value_or(QStringLiteral("<none>"))), r.prefix);
    }
}

// ---------------------------------------------------------------------------------------------
// Template files in temporary program and data folders

class TemplateFilesTest : public ::testing::Test {
protected:
    // Unload comes last, so that templates loaded from other folders are dropped. The files are
    // put in place after this, and the first call that needs the list then reads them.
    void SetUp() override {
        ASSERT_TRUE(program.isValid() && data.isValid());
        AppPaths::SetProgramDir(program.path());
        AppPaths::SetDataRoot(data.path());
        TemplateLibrary::Unload();
    }
    // Both paths and the loaded list are global to the process and would carry over into later
    // tests. This runs before the temporary folders, which are members, are deleted with the
    // fixture.
    void TearDown() override {
        AppPaths::SetProgramDir({});
        AppPaths::SetDataRoot({});
        TemplateLibrary::Unload();
    }
    // Shipped files go to the program folder, the user's custom.json to the user's data folder.
    QString Put(const QString& name, const QByteArray& bytes) {
        if (name == QLatin1String("custom.json")) {
            QDir().mkpath(data.filePath("tarvik/templates"));
            return TestFiles::Write(data, "tarvik/templates/" + name, bytes);
        }
        QDir().mkpath(program.filePath("templates"));
        return TestFiles::Write(program, "templates/" + name, bytes);
    }
    // Leaves the category and caret offset at their defaults. On saving, these come out as the
    // category 用户 and no caret_offset line.
    static TemplateDefinition Make(const QString& trigger, const QString& name, const QString& body) {
        TemplateDefinition t;
        t.Trigger = trigger;
        t.Name = name;
        t.Body = body;
        return t;
    }
    // Returns an empty string when the save succeeds and the message when it fails. The FileError
    // prefix lets a test tell a disk failure from a refusal by the library. Other exceptions are
    // not caught and fail the test.
    static QString SaveError(const TemplateDefinition& t) {
        try {
            TemplateLibrary::SaveUserTemplate(t);
        } catch (const TemplateError& e) {
            return e.Message();
        } catch (const FileError& e) {
            return QStringLiteral("FileError ") + e.Message();
        }
        return {};
    }
    // Where the library is expected to write the user's file; it must name the same path as Put
    // does for custom.json.
    QString Custom() const { return data.filePath("tarvik/templates/custom.json"); }

    QTemporaryDir program;
    QTemporaryDir data;
};

TEST_F(TemplateFilesTest, MergeOrderAndReplacement) {
    Put("b.json", ("[" + Obj("v#x", "from b") + "," + Obj("v#new", "n") + "]").toUtf8());
    Put("a.json", ("[" + Obj("V#M1", "mine") + "," + Obj("v#x", "from a") + "]").toUtf8());
    Put("custom.json", ("[" + Obj("v#x", "custom") + "]").toUtf8());
    Put("bad.json", ("[" + Obj("v#bad", "x", ", \"caret_offset\": 2147483648") + "]").toUtf8());
    const auto& list = TemplateLibrary::Templates();
    // 26 built-ins plus v#x and v#new. V#M1 adds no entry, because triggers are matched without
    // regard to case and it takes the place of the built-in v#m1 at index 0, bringing its own
    // spelling. The three v#x objects likewise share one entry, whose body is that of custom.json.
    ASSERT_EQ(list.size(), 28);
    EXPECT_EQ(S(list[0].Trigger), "V#M1");
    EXPECT_EQ(S(list[0].Body), "mine");
    EXPECT_TRUE(list[0].IsUser);
    EXPECT_EQ(S(list[26].Trigger), "v#x");
    EXPECT_EQ(S(list[26].Body), "custom");
    EXPECT_EQ(S(list[27].Trigger), "v#new");
    // The bad number in bad.json costs only that file; the others are still merged.
    EXPECT_FALSE(TemplateManager::Find("v#bad").has_value());
    EXPECT_EQ(S(TemplateManager::Find("V#X")->Body), "custom");
    // These are v#cc1, v#cc2, v#cnt and v#case. The sv# triggers do not count, since the match is
    // made from the start of the trigger. An empty prefix matches nothing rather than the whole
    // list.
    EXPECT_EQ(TemplateManager::Match("v#c").size(), 4);
    EXPECT_TRUE(TemplateManager::Match("").isEmpty());
}

TEST_F(TemplateFilesTest, SaveWritesTheFixedLayout) {
    Put("custom.json", ("[" + Obj("v#keep", "k", ", \"caret_offset\": 4") + "]").toUtf8());
    // The blanks around the trigger are expected to be trimmed in the file. The body mixes a line
    // end, a tab, quotes and a final backslash to exercise the escaping together with the layout.
    TemplateDefinition t = Make(" v#fifo ", QStringLiteral("同步FIFO"), QStringLiteral("a\r\n\tb \"q\"\\"));
    ASSERT_EQ(S(SaveError(t)), "");
    const QByteArray golden = QStringLiteral(
        "[\r\n  {\r\n    \"trigger\": \"v#keep\",\r\n    \"name\": \"n\",\r\n    \"category\": \"c\",\r\n"
        "    \"body\": \"k\",\r\n    \"caret_offset\": 4\r\n  },\r\n  {\r\n    \"trigger\": \"v#fifo\",\r\n"
        "    \"name\": \"同步FIFO\",\r\n    \"category\": \"用户\",\r\n"
        "    \"body\": \"a\r\\n\\tb \\\"q\\\"\\\\\"\r\n  }\r\n]").toUtf8();
    // The entry already in the file is written out again with its caret offset, and the new one is
    // appended after it. Lines of the layout end in \r\n, and there is none after the closing
    // bracket.
    EXPECT_EQ(TestFiles::Read(Custom()).toStdString(), golden.toStdString());
    // Reads the file again, so the lookup below checks what was saved and not what was still in
    // memory.
    TemplateLibrary::Load();
    EXPECT_EQ(S(TemplateManager::Find("v#fifo")->Body), "a\r\n\tb \"q\"\\");
}

TEST_F(TemplateFilesTest, SaveRefusals) {
    struct Row {
        const char* trigger;
        const char* name;
        const char* message;
    };
    // Only blanks count as an empty trigger. The quote row has a valid start, so it is the quote
    // alone that is refused, and "s#a" shows that the s needs its v.
    const Row rows[] = {
        {"  ", "n", "触发词不能为空"},
        {"v#\"a", "n", "触发词不能包含引号"},
        {"v#a", "say \"hi\"", "名称不能包含引号"},
        {"module", "n", "触发词必须以 v# 或 sv# 开头（否则键盘 AutoC 无法触发）"},
        {"s#a", "n", "触发词必须以 v# 或 sv# 开头（否则键盘 AutoC 无法触发）"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.trigger);
        EXPECT_EQ(S(SaveError(Make(QString::fromUtf8(r.trigger), QString::fromUtf8(r.name), "b"))), r.message);
    }
    // A refused save must not leave even an empty file behind. The save after it passes: the start
    // of the trigger is checked without regard to case, and an empty name is replaced by the
    // trigger.
    EXPECT_FALSE(QFile::exists(Custom()));
    EXPECT_EQ(S(SaveError(Make("V#abc", "", "b"))), "");
    EXPECT_NE(TestFiles::Read(Custom()).indexOf("\"trigger\": \"V#abc\",\r\n    \"name\": \"V#abc\""), -1);
}

TEST_F(TemplateFilesTest, DamagedCustomFileIsLeftAlone) {
    // The message shows the path with the platform's separators, so the expected text has to
    // convert it too.
    const QString damaged = QStringLiteral("用户模板文件损坏，无法保存（请检查 ") + QDir::toNativeSeparators(Custom()) +
                            QStringLiteral(" 内容）");
    const QByteArray cases[] = {
        // An object the reader skips (keys in another order) would be lost by a rewrite.
        ("[" + Obj("v#a", "x") + ", {\"name\": \"n\", \"trigger\": \"v#z\", \"category\": \"c\", \"body\": \"b\"}]").toUtf8(),
        ("[" + Obj("v#a", "x", ", \"caret_offset\": 2147483648") + "]").toUtf8(),
    };
    for (const QByteArray& bytes : cases) {
        Put("custom.json", bytes);
        EXPECT_EQ(S(SaveError(Make("v#n", "n", "b"))), S(damaged));
        // The file is compared byte for byte, as a save rewrites the whole of it and would drop
        // whatever could not be read.
        EXPECT_EQ(TestFiles::Read(Custom()), bytes);
    }
}

// Each save reads the stored entries and writes them again, so v#a is written three times here. If
// reading and writing did not undo each other, the backslash would multiply or vanish along the
// way; in the file it must stay exactly two characters.
TEST_F(TemplateFilesTest, BackslashInNameSurvivesTwoSaves) {
    ASSERT_EQ(S(SaveError(Make("v#a", "a\\b", "x"))), "");
    ASSERT_EQ(S(SaveError(Make("v#b", "c", "y"))), "");
    ASSERT_EQ(S(SaveError(Make("v#c", "d", "z"))), "");
    TemplateLibrary::Load();
    EXPECT_EQ(S(TemplateManager::Find("v#a")->Name), "a\\b");
    EXPECT_NE(TestFiles::Read(Custom()).indexOf("\"name\": \"a\\\\b\","), -1);
}

TEST_F(TemplateFilesTest, ProgramFolderNotWritableGoesToDataFolder) {
    // A plain file as the program folder: neither listable nor writable, also for root.
    const QString plain = TestFiles::Write(program, "prog", "x");
    AppPaths::SetProgramDir(plain);
    ASSERT_EQ(S(SaveError(Make("v#m1", "mine", "b"))), "");
    const QString custom = data.filePath("tarvik/templates/custom.json");
    EXPECT_TRUE(QFile::exists(custom));
    TemplateLibrary::Load();
    // The saved v#m1 replaces the first built-in, which also shows that a program folder that
    // cannot be listed does not stop the user's file from being loaded.
    EXPECT_EQ(S(TemplateLibrary::Templates()[0].Body), "b");
}

TEST_F(TemplateFilesTest, PlainFileInPlaceOfTheFolderFailsTheSave) {
    // Only the parent is made as a folder; the name templates is then taken by a file, so the
    // folder for custom.json cannot be created. The error must be a FileError, and the file in the
    // way must keep its content.
    QDir().mkpath(data.filePath("tarvik"));
    TestFiles::Write(data, "tarvik/templates", "not a folder");
    const QString error = SaveError(Make("v#a", "n", "b"));
    EXPECT_TRUE(error.startsWith("FileError ")) << S(error);
    EXPECT_EQ(TestFiles::Read(data.filePath("tarvik/templates")), "not a folder");
}

TEST_F(TemplateFilesTest, SavedTemplatesAreTheUsersNotTheProgramFolders) {
    ASSERT_EQ(S(SaveError(Make("v#mine", "mine", "b"))), "");
    EXPECT_TRUE(QFile::exists(Custom()));
    EXPECT_FALSE(QFile::exists(program.filePath("templates/custom.json")));
    // A custom.json shipped in the program folder is not the user's.
    Put("x.json", ("[" + Obj("v#shipped", "s") + "]").toUtf8());
    // The shipped file was added after the save, so the list is read again; templates from both
    // folders must then be found side by side.
    TemplateLibrary::Load();
    EXPECT_TRUE(TemplateManager::Find("v#shipped").has_value());
    EXPECT_TRUE(TemplateManager::Find("v#mine").has_value());
}

}  // namespace
