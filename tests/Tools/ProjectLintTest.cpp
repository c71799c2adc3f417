// The project lint over random designs with the real compiler: wherever the compiler gives up, no
// file that holds an error is ever passed, and a file is passed only when a run checked it.
#include "Tools/ProjectLint.h"

#include "common/TestFiles.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

bool HasFindings(const LintResult& r, const QString& file) {
    for (const QList<LintResultItem>* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& item : *list)
            if (ProjectLint::Belongs(item, file)) return true;
    return false;
}

bool NotChecked(const LintResult& r, const QString& file) {
    for (const auto& [f, why] : r.NotChecked)
        if (f == file) return !why.isEmpty();
    return false;
}

}  // namespace

// Chains and trees of modules, one a file, each instantiating later ones; some files get a syntax
// error, some an undeclared name, some an undefined child. Every file with a fault shows a finding
// or is marked not checked; a fault-free file whose subtree holds no syntax error and no undefined
// module is checked: it has no finding and is not marked.
TEST(ProjectLint, RandomDesignsNeverPassAFileWithAFault) {
    const QString iverilog = QStandardPaths::findExecutable("iverilog");
    ASSERT_FALSE(iverilog.isEmpty());
    const IverilogRunner runner(iverilog, 15000, true);
    std::mt19937 rng(1299);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    int gaveUp = 0, recovered = 0, marked = 0;
    for (int sample = 0; sample < 24; ++sample) {
        QTemporaryDir dir;
        const int n = 2 + pick(4);
        enum Fault { None, Syntax, Undeclared, Undefined };
        QList<Fault> faults;
        QList<QList<int>> children(n);
        for (int i = 0; i < n; ++i) {
            const int f = pick(6);
            faults << (f == 0 ? Syntax : f == 1 ? Undeclared : f == 2 ? Undefined : None);
            for (int c = i + 1; c < n; ++c)
                if (c == i + 1 || pick(3) == 0) children[i] << c;
        }
        QStringList files;
        QString shape;
        for (int i = 0; i < n; ++i) {
            QString text = QStringLiteral("module m%1(input a);\n  wire b;\n").arg(i);
            for (int c : children[i]) text += QStringLiteral("  m%1 u%1 (.a(a));\n").arg(c);
            if (faults[i] == Syntax) text += "  assign b = ;\n";
            else if (faults[i] == Undeclared) text += "  assign b = nowhere;\n";
            else if (faults[i] == Undefined) text += "  gone g (.a(a));\n  assign b = a;\n";
            else text += "  assign b = a;\n";
            text += "endmodule\n";
            files << TestFiles::Write(dir, QStringLiteral("m%1.v").arg(i), text.toUtf8());
            shape += text;
        }
        SCOPED_TRACE(shape.toStdString());
        const LintResult r = ProjectLint::Run(runner, files);
        ASSERT_FALSE(r.Error.has_value()) << r.Error->toStdString();
        gaveUp += !r.StoppedAt.isEmpty();
        // Whether the module's subtree (itself included) holds a syntax error or an undefined module.
        QList<bool> blocked(n, false);
        for (int i = n - 1; i >= 0; --i) {
            blocked[i] = faults[i] == Syntax || faults[i] == Undefined;
            for (int c : children[i]) blocked[i] = blocked[i] || blocked[c];
        }
        const bool anySyntax = faults.contains(Syntax);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            const bool shown = HasFindings(r, files[i]);
            const bool mark = NotChecked(r, files[i]);
            marked += mark;
            if (faults[i] == Syntax) EXPECT_TRUE(shown);
            if (faults[i] == Undeclared) EXPECT_TRUE(shown || mark);
            if (faults[i] == Undefined) EXPECT_TRUE(mark);
            if (!blocked[i]) {
                EXPECT_FALSE(mark);
                EXPECT_EQ(shown, faults[i] == Undeclared);
                recovered += anySyntax && faults[i] == Undeclared;
            }
        }
    }
    EXPECT_GE(gaveUp, 12);
    EXPECT_GE(recovered, 2);
    EXPECT_GE(marked, 5);
}

// A module defined in two files stops the compiler before it elaborates anything; each file is then
// checked with one definition of each module, so the others' faults are still found.
TEST(ProjectLint, AModuleDefinedTwiceLeavesTheOtherFilesChecked) {
    const QString iverilog = QStandardPaths::findExecutable("iverilog");
    ASSERT_FALSE(iverilog.isEmpty());
    QTemporaryDir dir;
    const QString top = TestFiles::Write(dir, "top.v", "module top(input a);\n  b u (.a(a));\nendmodule\n");
    const QString b1 = TestFiles::Write(dir, "b1.v", "module b(input a);\nendmodule\n");
    const QString b2 = TestFiles::Write(dir, "b2.v", "module b(input a);\nendmodule\n");
    const QString c = TestFiles::Write(dir, "c.v", "module c(input a);\n  wire w = nowhere;\nendmodule\n");
    const LintResult r = ProjectLint::Run(IverilogRunner(iverilog, 15000, true), {top, b1, b2, c});
    EXPECT_FALSE(r.StoppedAt.isEmpty());
    EXPECT_TRUE(r.NotChecked.isEmpty()) << r.NotChecked.value(0).second.toStdString();
    EXPECT_TRUE(HasFindings(r, c));
    EXPECT_FALSE(HasFindings(r, top));
    EXPECT_TRUE(HasFindings(r, b2));  // defined twice: a warning
    EXPECT_EQ(ProjectLint::Status(r, 4).first, "❌ Lint 所有：2 错误, 1 警告");
}

// A file that needs a package, an interface or a macro of a file with errors is not compiled
// without it (it would show that file's faults as its own): it is marked not checked with the
// broken file named; one the compiler found errors in keeps them, marked alike. A file whose
// needs are clean is checked as before.
TEST(ProjectLint, AFileNeedingABrokenFileIsNotCheckedWithoutIt) {
    const QString iverilog = QStandardPaths::findExecutable("iverilog");
    ASSERT_FALSE(iverilog.isEmpty());
    const IverilogRunner runner(iverilog, 15000, true);
    struct Row {
        const char* what;
        QList<std::pair<QString, QByteArray>> files;  // the first one is broken
        QStringList blocked;                          // marked, naming the broken file
        QStringList passed;                           // no finding and not marked
        QStringList doubted;                          // with findings, marked, naming the broken file
    } rows[] = {
        {"a package imported through another package",
         {{"b.sv", "package b;\n  localparam int Y = ;\nendpackage\n"},
          {"a.sv", "package a;\n  import b::*;\n  localparam int X = Y;\nendpackage\n"},
          {"u.sv", "module u(input logic i);\n  import a::*;\n  logic [X:0] q;\nendmodule\n"},
          {"f.sv", "module f(input logic i);\n  logic q;\n  assign q = i;\nendmodule\n"}},
         {"a.sv", "u.sv"},
         {"f.sv"},
         {}},
        {"a broken interface: the errors the compiler gave its user stay, marked",
         {{"ifc.sv", "interface bus;\n  logic a\nendinterface\n"},
          {"m.sv", "module m(bus b);\nendmodule\n"},
          {"f.sv", "module f(input logic i);\nendmodule\n"}},
         {},
         {"f.sv"},
         {"m.sv"}},
        {"a macro of a header",
         {{"defs.vh", "`define W 4\nwire x = ;\n"},
          {"m.v", "module m(input i);\n  wire [`W-1:0] q;\nendmodule\n"},
          {"f.v", "module f(input i);\nendmodule\n"}},
         {"m.v"},
         {"f.v"},
         {}},
        {"a broken module file beside a clean package: the importer is checked",
         {{"bad.sv", "module bad(input logic i);\n  wire w = ;\nendmodule\n"},
          {"c.sv", "package c;\n  localparam int Z = 1;\nendpackage\n"},
          {"v.sv", "module v(input logic i);\n  import c::*;\n  logic [Z:0] q;\nendmodule\n"}},
         {},
         {"c.sv", "v.sv"},
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        QStringList files;
        for (const auto& [name, text] : row.files) files << TestFiles::Write(dir, name, text);
        const LintResult r = ProjectLint::Run(runner, files);
        ASSERT_FALSE(r.StoppedAt.isEmpty());
        EXPECT_TRUE(HasFindings(r, files[0]));
        for (qsizetype i = 1; i < files.size(); ++i) {
            const QString name = row.files[i].first;
            SCOPED_TRACE(name.toStdString());
            QString why;
            for (const auto& [f, reason] : r.NotChecked)
                if (f == files[i]) why = reason;
            if (row.blocked.contains(name)) {
                EXPECT_FALSE(HasFindings(r, files[i]));
                EXPECT_TRUE(why.contains(row.files[0].first)) << why.toStdString();
            }
            if (row.doubted.contains(name)) {
                EXPECT_TRUE(HasFindings(r, files[i]));
                EXPECT_TRUE(why.contains(row.files[0].first)) << why.toStdString();
            }
            if (row.passed.contains(name)) {
                EXPECT_FALSE(HasFindings(r, files[i]));
                EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            }
        }
        EXPECT_EQ(ProjectLint::Status(r, files.size()).second, ProjectLint::Outcome::Failed);
    }
}
