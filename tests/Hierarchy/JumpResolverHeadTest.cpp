// Jumps to a module land on the line of its name, wherever its head puts it below "module".
#include "Hierarchy/JumpResolver.h"

#include "Hierarchy/HierarchyParser.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

QString Q(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TEST(JumpResolverHead, NameLine) {
    struct Row {
        const char* text;
        int line;      // the head's line
        int expected;  // its name's line
    } rows[] = {
        {"module a(input x);\nendmodule\n", 1, 1},
        {"\nmodule\n\n  a (input x);\nendmodule\n", 2, 4},
        {"module // a comment\n/* and\n   another */ a;\nendmodule\n", 1, 3},
        {"macromodule\r\n  static\r\n\r\n  a;\r\nendmodule\r\n", 1, 4},
        {"module\ra;\rendmodule\r", 1, 2},
        // A comment that closes before the keyword on the head's line.
        {"/* x\n */ module\n a;\nendmodule\n", 2, 3},
        // Only the branch the compiler reads names it.
        {"module\n`ifdef A\n  a\n`else\n  b\n`endif\n  (input x);\nendmodule\n", 1, 5},
        // No head there: the line stays.
        {"wire w;\nmodule a;\nendmodule\n", 1, 1},
        {"module a;\nendmodule\n", 9, 9},
        {"module\n", 1, 1},
        {"", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(JumpResolver::NameLine(Q(r.text), r.line), r.expected);
    }
}

// Generated heads: a keyword, then comments, blank lines, a lifetime and long gaps in any order,
// then the name, in a file with other modules and comments around it and either line end. A jump
// to the module from an instance's module name, and one into it through a positional
// connection, land on the name's line; so does the node's line the tree opens at.
TEST(JumpResolverHead, JumpsLandOnTheNameOfGeneratedHeads) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(6121);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const gaps[] = {" ",         "\n",          "\n\n",      " // note\n", " /* x */ ",
                                "/* a\n b */", "\n  \t\n  ", "/* ) */\n", "\n// (\n"};
    for (int sample = 0; sample < 300; ++sample) {
        const QString eol = pick(3) == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
        const QString name = QStringLiteral("m%1").arg(sample);
        QString text;
        for (int k = pick(3); k > 0; --k) text += QStringLiteral("module other%1_%2;\nendmodule\n").arg(sample).arg(k);
        if (pick(3) == 0) text += QStringLiteral("// header\n/* block\n comment */\n");
        if (pick(4) == 0) text += QStringLiteral("/* before\n */ ");
        text += pick(5) == 0 ? QStringLiteral("macromodule") : QStringLiteral("module");
        const auto gap = [&] {
            QString g;
            for (int k = 1 + pick(3); k > 0; --k) g += Q(gaps[pick(std::size(gaps))]);
            if (pick(8) == 0) g += QString(20 + pick(40), u'\n');
            return g;
        };
        text += gap();
        if (pick(3) == 0) text += (pick(2) ? QStringLiteral("automatic") : QStringLiteral("static")) + gap();
        const int nameLine = static_cast<int>(text.count(u'\n')) + 1;
        text += name;
        text += pick(2) ? QStringLiteral(" (input a);\n") : QStringLiteral("\n  #(parameter W = 1)\n  (input a);\n");
        text += QStringLiteral("endmodule\n");
        text.replace(u'\n', eol);
        const QString top = QStringLiteral("module top%1(input x);\n  %2 u (x);\nendmodule\n").arg(sample).arg(name);
        const QString childPath = TestFiles::Write(dir, name + ".v", text.toUtf8());
        const QString topPath = TestFiles::Write(dir, QStringLiteral("top%1.v").arg(sample), top.toUtf8());
        SCOPED_TRACE(text.toStdString());

        std::vector<ModuleDef> modules = HierarchyParser::Parse(top, topPath);
        const std::vector<ModuleDef> child = HierarchyParser::Parse(text, childPath);
        const auto def = std::find_if(child.begin(), child.end(), [&](const ModuleDef& m) { return m.Name == name; });
        ASSERT_NE(def, child.end());
        modules.insert(modules.end(), child.begin(), child.end());

        EXPECT_EQ(JumpResolver::NameLine(text, def->Line), nameLine);
        const JumpResolver::JumpTarget toModule = JumpResolver::Resolve(&modules, topPath, top, name, false, 1);
        EXPECT_EQ(toModule.Kind, 0);
        EXPECT_EQ(toModule.File, childPath);
        EXPECT_EQ(toModule.Line, nameLine);
        EXPECT_EQ(toModule.Message, QStringLiteral("→ ↓ module %1 @ %1.v:%2").arg(name).arg(nameLine));
        const JumpResolver::JumpTarget into = JumpResolver::Resolve(&modules, topPath, top, Q("x"), false, 2);
        EXPECT_EQ(into.Kind, 0);
        EXPECT_EQ(into.Line, nameLine);
        // In its own file the editor's text is read.
        EXPECT_EQ(JumpResolver::Resolve(&modules, childPath, text, name, false, 1).Line, nameLine);
    }
}

// Generated edits above a module and above an instance after the build read both files: a jump
// reads the edited text, a tab's through `open` or else the disk's, and lands where that text has
// the module's name and the instance's connection, not where the build found them.
TEST(JumpResolverHead, JumpsLandInTheTextAsEditedSinceTheBuild) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(6122);
    const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const above[] = {"// added\n", "\n", "/* a\n b */\n", "`timescale 1ns/1ps\n", "module extra;\nendmodule\n"};
    const char* const inBody[] = {"  // c\n", "\n", "  wire extra_w;\n", "  /* x\n  */\n", "  assign extra_w = 1'b0;\n"};
    const auto lineOf = [](const QString& text, const QString& needle) {
        return static_cast<int>(text.left(text.indexOf(needle)).count(u'\n')) + 1;
    };
    for (int sample = 0; sample < 200; ++sample) {
        const QString name = QStringLiteral("c%1").arg(sample);
        const QString child = QStringLiteral("module %1 (\n  input a\n);\nendmodule\n").arg(name);
        const QString top = QStringLiteral("module top%1(input x);\n  wire y;\n  %2 u (\n    .a(x)\n  );\nendmodule\n")
                                .arg(sample)
                                .arg(name);
        const QString childPath = TestFiles::Write(dir, name + ".v", child.toUtf8());
        const QString topPath = TestFiles::Write(dir, QStringLiteral("top%1.v").arg(sample), top.toUtf8());
        std::vector<ModuleDef> modules = HierarchyParser::Parse(top, topPath);
        const std::vector<ModuleDef> childDefs = HierarchyParser::Parse(child, childPath);
        modules.insert(modules.end(), childDefs.begin(), childDefs.end());

        QString editedChild = child, editedTop = top;
        for (int k = pick(4); k > 0; --k) editedChild.prepend(Q(above[pick(std::size(above))]));
        const qsizetype body = editedTop.indexOf(u'\n') + 1;
        for (int k = pick(4); k > 0; --k) editedTop.insert(body, Q(inBody[pick(std::size(inBody))]));
        const bool open = pick(2) == 0;
        const JumpResolver::OpenTexts texts = [&](const QString& path) -> std::optional<QString> {
            if (!open) return std::nullopt;
            if (path == childPath) return editedChild;
            if (path == topPath) return editedTop;
            return std::nullopt;
        };
        if (!open) {
            TestFiles::Write(dir, name + ".v", editedChild.toUtf8());
            TestFiles::Write(dir, QStringLiteral("top%1.v").arg(sample), editedTop.toUtf8());
        }
        SCOPED_TRACE((open ? "open\n" : "on disk\n") + editedChild.toStdString() + editedTop.toStdString());

        const JumpResolver::JumpTarget down =
            JumpResolver::Resolve(&modules, topPath, editedTop, name, false, 1, nullptr, &texts);
        EXPECT_EQ(down.File, childPath);
        EXPECT_EQ(down.Line, lineOf(editedChild, QStringLiteral("module ") + name));
        const JumpResolver::JumpTarget up = JumpResolver::Resolve(
            &modules, childPath, editedChild, Q("a"), true, lineOf(editedChild, Q("input a")), nullptr, &texts);
        EXPECT_EQ(up.Kind, 0);
        EXPECT_EQ(up.File, topPath);
        EXPECT_EQ(up.Line, lineOf(editedTop, Q(".a(x)")));
    }
}
