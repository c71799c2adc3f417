// Packages and interfaces, which the module tree does not show, and the files of a set a part of
// the design needs of them.
#include "Hierarchy/DesignUnits.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// One row is a source text and the unit names expected from it. The name becomes the suffix of the
// generated test, so it must be unique and hold only letters, digits and underscores.
struct ScanCase {
    const char* name;
    const char* text;
    QStringList defined;
};

class DesignUnitsScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(DesignUnitsScan, FindsTheUnitsDefinedAtTheTopLevel) {
    // Defined is compared as a list, so order and repeats count: the text with a_pkg ahead of b_if
    // must give them in that order.
    EXPECT_EQ(DesignUnits::Scan(QString::fromUtf8(GetParam().text)).Defined, GetParam().defined);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DesignUnitsScan,
    ::testing::Values(
        ScanCase{"package", "package cfg_pkg;\n  parameter W = 8;\nendpackage : cfg_pkg\n", {"cfg_pkg"}},
        ScanCase{"automatic_package", "package automatic util_pkg; endpackage", {"util_pkg"}},
        ScanCase{"interface_with_modports",
                 "interface bus_if #(parameter W = 8) (input clk);\n  logic [W-1:0] d;\n"
                 "  modport slave(input d);\nendinterface\n",
                 {"bus_if"}},
        ScanCase{"two_in_one_file", "package a_pkg; endpackage\ninterface b_if; endinterface\n", {"a_pkg", "b_if"}},
        // A generic interface port and a virtual interface are uses, not definitions.
        ScanCase{"generic_interface_port", "module m(interface bus, input clk);\nendmodule\n", {}},
        ScanCase{"virtual_interface_in_class", "class drv;\n  virtual interface bus_if vif;\nendclass\n", {}},
        ScanCase{"interface_class", "interface class shape;\n  pure virtual function int n();\nendclass\n", {}},
        ScanCase{"forward_class_then_package", "typedef class c;\npackage p; endpackage\n", {"p"}},
        ScanCase{"extern_module_then_interface", "extern module m(input a);\ninterface i; endinterface\n", {"i"}},
        ScanCase{"in_comment_or_string", "// package old_pkg;\n/* interface x_if; */\n"
                                         "module m; initial $display(\"package s;\"); endmodule\n",
                 {}},
        ScanCase{"module_only", "module top(input a);\nendmodule\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesignUnitsMacros, DirectivesAreNoMacroUses) {
    // Generated lines of directives and macro uses: only the uses and the names tested remain.
    const char* const directives[] = {"protected", "endprotected", "uselib", "libmap", "filelist", "timescale 1ns/1ps",
                                      "resetall", "celldefine", "pragma protect", "line 3 \"f\" 0", "else", "endif"};
    // The fixed seed makes each run produce the same hundred texts, and a failing text is printed
    // whole by the trace below.
    std::mt19937 random(92);
    for (int round = 0; round < 100; ++round) {
        QString text;
        QSet<QString> uses;
        // The count starts at 0 to 5 and the loop includes zero, so a text has one to six lines.
        for (int k = int(random() % 6); k >= 0; --k) {
            const QString name = QStringLiteral("M%1").arg(random() % 50);
            switch (random() % 3) {
            // The 12 must match the length of the array. Conditions are left unbalanced here: an
            // else or endif can stand alone, and an ifdef is never closed on purpose.
            case 0: text += u'`' + QString::fromUtf8(directives[random() % 12]) + u'\n'; break;
            case 1: text += QStringLiteral("assign x = `") + name + QStringLiteral(";\n"), uses.insert(name); break;
            // A tested name counts as a use whether or not it is defined, and uses below an
            // unclosed ifdef still count, so Scan may not drop text by condition.
            default: text += QStringLiteral("`ifdef ") + name + u'\n', uses.insert(name); break;
            }
        }
        SCOPED_TRACE(text.toStdString());
        // Both sides are sets, so a name drawn twice in a text is expected once.
        EXPECT_EQ(DesignUnits::Scan(text).MacroUses, uses);
    }
}

// A set of files over their texts.
struct Files {
    // Maps a path to its text. A path left out plays the part of a file that cannot be read.
    QHash<QString, QString> texts;
    // The returned function keeps a pointer to this object and looks the path up at each call, so
    // the Files object must outlive it.
    DesignUnits::TextOf Reader() const {
        return [this](const QString& path) -> std::optional<QString> {
            const auto it = texts.constFind(path);
            // No value means unreadable, which differs from a readable file with an empty text.
            if (it == texts.cend()) return std::nullopt;
            return *it;
        };
    }
};

// Needs are followed through other files: core.sv imports cfg_pkg, and cfg_pkg imports defs_pkg,
// so defs_pkg.sv comes although no file of the part names it.
TEST(DesignUnitsForPart, PackagesAndInterfacesTheSubtreeUsesComeFirstInSetOrder) {
    Files f;
    f.texts = {
        {"defs_pkg.sv", "package defs_pkg; typedef logic [7:0] byte_t; endpackage\n"},
        {"cfg_pkg.sv", "package cfg_pkg; import defs_pkg::*; endpackage\n"},  // needs defs_pkg
        {"bus_if.sv", "interface bus_if; logic v; endinterface\n"},
        {"unused_pkg.sv", "package unused_pkg; endpackage\n"},
        {"other.sv", "module other; endmodule\n"},
        {"core.sv", "module core(bus_if.slave b); import cfg_pkg::*; endmodule\n"},
        {"top.sv", "module top; bus_if b(); core u(.b(b)); endmodule\n"},
    };
    const QStringList set{"defs_pkg.sv", "cfg_pkg.sv", "bus_if.sv", "unused_pkg.sv", "other.sv", "core.sv", "top.sv"};
    // The part is given as top, core, the reverse of the set. The result keeps that order for the
    // part, while the three added files follow the set.
    EXPECT_EQ(DesignUnits::ForPart(set, {"top.sv", "core.sv"}, f.Reader()),
              QStringList({"defs_pkg.sv", "cfg_pkg.sv", "bus_if.sv", "top.sv", "core.sv"}));
    // A part that uses none keeps its files alone, in its order.
    EXPECT_EQ(DesignUnits::ForPart(set, {"other.sv"}, f.Reader()), QStringList({"other.sv"}));
}

TEST(DesignUnitsForPart, NamesCompareExactlyAndTheFirstDefinitionWins) {
    Files f;
    f.texts = {
        {"a/p.sv", "package p; endpackage\n"},
        {"b/p.sv", "package p; endpackage\n"},
        {"P.sv", "package P; endpackage\n"},
        {"m.sv", "module m; import p::*; endmodule\n"},
    };
    // P.sv stands first in the set but differs in case from the imported p, so it is passed over.
    // Of the two files that define p, a/p.sv is listed earlier and b/p.sv stays out.
    EXPECT_EQ(DesignUnits::ForPart({"P.sv", "a/p.sv", "b/p.sv", "m.sv"}, {"m.sv"}, f.Reader()),
              QStringList({"a/p.sv", "m.sv"}));
}

TEST(DesignUnitsForPart, UnreadableFilesAndCyclesEnd) {
    Files f;
    f.texts = {
        {"x_pkg.sv", "package x_pkg; import y_pkg::*; endpackage\n"},
        {"y_pkg.sv", "package y_pkg; import x_pkg::*; endpackage\n"},
        {"m.sv", "module m; import x_pkg::*; endmodule\n"},
    };
    // gone.sv has no text and is left out without stopping the search. The two packages import
    // each other, so following the imports must end after each is taken once, and they come in set
    // order although m.sv names x_pkg first.
    EXPECT_EQ(DesignUnits::ForPart({"gone.sv", "y_pkg.sv", "x_pkg.sv", "m.sv"}, {"m.sv"}, f.Reader()),
              QStringList({"y_pkg.sv", "x_pkg.sv", "m.sv"}));
    // A part file that defines a package itself goes ahead of the rest of the part.
    f.texts.insert("top.sv", "module top; m u(); endmodule\npackage t_pkg; endpackage\n");
    // top.sv belongs to the part but not to the set given here, and it still has to appear. It
    // moves ahead of m.sv although the part lists it second.
    EXPECT_EQ(DesignUnits::ForPart({"m.sv"}, {"m.sv", "top.sv"}, f.Reader()),
              QStringList({"top.sv", "m.sv"}));
}

TEST(DesignUnitsForPart, MacroFilesOfTheSetComeAheadOfTheirUsers) {
    Files f;
    f.texts = {
        {"defs.vh", "`ifndef DEFS_VH\n`define DEFS_VH\n`define WIDTH 8\n`define OP_ADD(a, b) ((a) + (b))\n`endif\n"},
        {"flags.v", "// switches\n`define USE_FAST\n"},
        {"unused.vh", "`define NOBODY 1\n"},
        {"mixed.v", "`define MIXED 1\nmodule mixed; endmodule\n"},
        {"cfg_pkg.sv", "package cfg_pkg; localparam W = `WIDTH; endpackage\n"},
        {"core.sv", "module core; import cfg_pkg::*;\n`ifdef USE_FAST\n wire f;\n`endif\n"
                    " wire [`WIDTH-1:0] s = `OP_ADD(1, 2); wire m = `MIXED;\nendmodule\n"},
        {"self.v", "`define OWN 2\nmodule self_m; wire [`OWN:0] x; endmodule\n"},
        {"quoted.v", "module q; initial $display(\"`NOBODY\"); // `NOBODY\nendmodule\n"},
    };
    // Every macro file stands ahead of its users, so the set order is also a valid compile order
    // for the results below.
    const QStringList set{"defs.vh", "flags.v", "unused.vh", "mixed.v", "cfg_pkg.sv", "core.sv", "self.v", "quoted.v"};
    // The compiled texts have their directive lines blanked; the macros are read as written.
    const DesignUnits::TextOf compiled = [&](const QString& path) -> std::optional<QString> {
        QStringList lines = f.texts.value(path).split(u'\n');
        for (QString& l : lines)
            if (l.trimmed().startsWith(u'`')) l.fill(u' ');
        return lines.join(u'\n');
    };
    // The package's macros come with it; a file that also holds a module is not taken for its macros.
    EXPECT_EQ(DesignUnits::ForPart(set, {"core.sv"}, compiled, f.Reader()),
              QStringList({"defs.vh", "flags.v", "cfg_pkg.sv", "core.sv"}));
    // A macro the file defines itself, or one named only in a comment or a string, needs no file.
    EXPECT_EQ(DesignUnits::ForPart(set, {"self.v", "quoted.v"}, compiled, f.Reader()),
              QStringList({"self.v", "quoted.v"}));
}

// Sets of macro files, packages and modules, each file using only what files before it in the set
// define: whatever part is linted, its files compile in the order given, every macro and package
// defined ahead of its use, and no file comes that the part does not need.
TEST(DesignUnitsForPart, GeneratedSetsCompileEveryPartInOrder) {
    // These patterns find uses and definitions apart from the code under test. They suffice only
    // for the plain texts generated below, which have no comments or strings.
    const QRegularExpression macroUse("`(?:ifdef\\s+|ifndef\\s+)?(\\w+)"), macroDef("`define\\s+(\\w+)"),
        pkgUse("(\\w+)::"), pkgDef("package\\s+(\\w+)");
    const auto names = [](const QRegularExpression& re, const QString& text) {
        QStringList out;
        for (auto it = re.globalMatch(text); it.hasNext();) {
            const QString n = it.next().captured(1);
            // The use pattern also matches the directives themselves: a define line yields the
            // word define, and the closing line yields endif. An ifdef line yields the tested name
            // instead, since the optional group swallows the directive.
            if (n != "define" && n != "endif" && n != "else") out << n;
        }
        return out;
    };
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        // A new generator for each seed lets one failing seed be replayed without the ones before
        // it.
        std::mt19937 rng(seed);
        // Gives 0 to n - 1. n must be above zero, so callers that pick from a list check first
        // that it is not empty.
        const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        Files f;
        QStringList set, macros, packages, modules;
        // Adds up to two macro uses and at most one import, drawn only from names already
        // recorded. That is what keeps every need in an earlier file of the set.
        const auto useSome = [&](QString& text) {
            for (int k = pick(3); k > 0 && !macros.isEmpty(); --k) {
                const QString m = macros[pick(int(macros.size()))];
                // A macro is used either as a condition or as a value, since both must bring in
                // its file.
                text += pick(2) ? "`ifdef " + m + "\n wire w" + QString::number(k) + ";\n`endif\n"
                                : " localparam L" + QString::number(k) + " = `" + m + ";\n";
            }
            for (int k = pick(2); k > 0 && !packages.isEmpty(); --k)
                text += " import " + packages[pick(int(packages.size()))] + "::*;\n";
        };
        // Three to ten files.
        const int files = 3 + pick(8);
        for (int i = 0; i < files; ++i) {
            const QString id = QString::number(i);
            QString text;
            switch (pick(3)) {
            case 0: {  // macros only, some guarded
                const QString path = "defs" + id + (pick(2) ? ".vh" : ".v");
                // The guard name is not added to macros, so no other file can use it. Its own test
                // in the ifndef is met by the define right below it.
                if (pick(2)) text += "`ifndef G" + id + "\n`define G" + id + "\n";
                for (int k = 1 + pick(2); k > 0; --k) {
                    // File 4 with two macros gives M4_2 and then M4_1, so names never repeat
                    // between files.
                    macros << "M" + id + "_" + QString::number(k);
                    text += "`define " + macros.back() + " " + QString::number(k) + "\n";
                }
                if (text.startsWith("`ifndef")) text += "`endif\n";
                set << path;
                f.texts.insert(path, text);
                break;
            }
            case 1: {
                const QString name = "p" + id + "_pkg";
                text = "package " + name + ";\n";
                useSome(text);
                text += "endpackage\n";
                // Recorded only after useSome has run, so a package cannot import itself.
                packages << name;
                set << name + ".sv";
                f.texts.insert(set.back(), text);
                break;
            }
            default: {
                text = "module m" + id + ";\n";
                useSome(text);
                text += "endmodule\n";
                // modules holds file names, while packages holds package names. The checks below
                // rely on this when they look up a result file in modules.
                modules << "m" + id + ".sv";
                set << modules.back();
                f.texts.insert(set.back(), text);
            }
            }
        }
        // Without a module there is nothing to lint in this set.
        if (modules.isEmpty()) continue;
        QStringList part = modules;
        // The part may come in any order because the generated modules do not instantiate each
        // other. The order std::shuffle gives for a seed can differ between standard libraries.
        std::shuffle(part.begin(), part.end(), rng);
        part = part.mid(0, 1 + pick(int(part.size())));
        SCOPED_TRACE("seed " + std::to_string(seed));

        // The texts still hold their directives here, so one reader is enough.
        const QStringList got = DesignUnits::ForPart(set, part, f.Reader());
        QSet<QString> macrosDone, packagesDone;
        QSet<QString> used;  // what the files after each one use
        // Walks the result as a compiler would: the uses of a file are checked against what
        // earlier files defined, and only then are its own definitions added.
        for (const QString& file : got) {
            const QString& text = f.texts[file];
            for (const QString& m : names(macroUse, text))
                if (!names(macroDef, text).contains(m)) {
                    EXPECT_TRUE(macrosDone.contains(m)) << qPrintable(file) << " uses `" << qPrintable(m);
                    used.insert(m);
                }
            for (const QString& p : names(pkgUse, text)) {
                EXPECT_TRUE(packagesDone.contains(p)) << qPrintable(file) << " imports " << qPrintable(p);
                used.insert(p);
            }
            for (const QString& m : names(macroDef, text)) macrosDone.insert(m);
            for (const QString& p : names(pkgDef, text)) packagesDone.insert(p);
        }
        // A second pass, because whether a file is needed is known only once the uses of all files
        // are collected.
        for (const QString& file : got) {
            EXPECT_EQ(got.count(file), 1) << qPrintable(file);
            if (part.contains(file)) continue;
            EXPECT_FALSE(modules.contains(file)) << qPrintable(file);
            // An added file must define at least one name that was used from outside it. A macro
            // tested only in its own file, such as an include guard, was not put in used and so
            // does not justify the file.
            const QStringList provided = names(macroDef, f.texts[file]) + names(pkgDef, f.texts[file]);
            EXPECT_TRUE(std::any_of(provided.cbegin(), provided.cend(), [&](const QString& n) { return used.contains(n); }))
                << qPrintable(file) << " is not needed";
        }
        // The checks above would also pass for an empty result, so the presence of each part file
        // is tested by itself.
        for (const QString& file : part) EXPECT_TRUE(got.contains(file)) << qPrintable(file);
    }
}

}  // namespace
