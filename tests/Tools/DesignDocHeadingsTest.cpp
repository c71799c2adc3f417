// The design document's module headings: each names the module's own file and the line of its
// module head, never the line where a parent instantiates it.
#include "Tools/DesignDoc.h"

#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyResult.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

// The "### 3.k ..." lines of the document, without their numbers.
QStringList Headings(const HierarchyResult& result) {
    const QString doc = MarkdownRenderer::Render(DocModelBuilder::Build(result.Root(), &result, QStringLiteral("V1.42")));
    static const QRegularExpression heading(QStringLiteral("^### 3\\.\\d+ (.*)$"), QRegularExpression::MultilineOption);
    QStringList out;
    for (auto it = heading.globalMatch(doc); it.hasNext();) out << it.next().captured(1).trimmed();
    return out;
}

}  // namespace

TEST(DesignDocHeadings, NameTheModulesOwnFileAndHeadLine) {
    struct Row {
        const char* what;
        std::vector<SourceUnit> units;
        QStringList headings;
    } rows[] = {
        {"a child whose head is line 1 of its file, instantiated on line 5 of the parent",
         {{"/p/dtop.v", "// top\n\nmodule dtop (input a);\n  wire w;\n  dsub u (.a(a));\nendmodule\n"},
          {"/p/dsub.v", "module dsub (input a);\nendmodule\n"}},
         {"dtop（/p/dtop.v:3）", "dsub（/p/dsub.v:1）"}},
        {"two modules of one file, the second further down; a header over several lines",
         {{"/p/t.v", "module t;\n  s u0 ();\n  r u1 ();\nendmodule\n\n/* r */\nmodule r\n  #(parameter W = 1)\n  ();\nendmodule\n"},
          {"/p/s.v", "`timescale 1ns/1ps\n\n\n\nmodule s;\nendmodule\n"}},
         {"t（/p/t.v:1）", "s（/p/s.v:5）", "r（/p/t.v:7）"}},
        {"an undefined module and a module instantiated twice on other lines",
         {{"/p/top.v", "module top;\n  leaf a ();\n  bbox b ();\n  leaf c ();\nendmodule\n"},
          {"/p/leaf.v", "\nmodule leaf;\nendmodule\n"}},
         {"top（/p/top.v:1）", "leaf（/p/leaf.v:2）", "bbox"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const HierarchyResult result = HierarchyBuilder().Build(r.units, QString());
        ASSERT_NE(result.Root(), nullptr);
        EXPECT_EQ(Headings(result).join(" | ").toStdString(), r.headings.join(" | ").toStdString());
    }
}

// Random designs: files of one to three modules after random blank and comment lines, each module
// instantiating modules of later files on random lines (the first one all others). Every heading names the file that defines
// the module and the line its "module" keyword stands on.
TEST(DesignDocHeadings, RandomDesignsHeadEachModuleAtItsDefinition) {
    std::mt19937 rng(7907);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    for (int sample = 0; sample < 60; ++sample) {
        SCOPED_TRACE(sample);
        const int files = 2 + pick(4);
        QStringList names;  // in definition order
        QList<int> fileOf;
        for (int f = 0; f < files; ++f)
            for (int k = 0, n = 1 + pick(3); k < n; ++k) {
                names << QStringLiteral("m%1_%2").arg(f).arg(k);
                fileOf << f;
            }
        QHash<QString, QString> want;  // module -> "file:line"
        std::vector<SourceUnit> units;
        for (int f = 0; f < files; ++f) {
            const QString path = QStringLiteral("/d/f%1.v").arg(f);
            QStringList lines;
            for (int i = 0, n = pick(4); i < n; ++i) lines << (pick(2) ? QString() : QStringLiteral("// note"));
            for (qsizetype m = 0; m < names.size(); ++m) {
                if (fileOf[m] != f) continue;
                lines << QStringLiteral("module ") + names[m] + QStringLiteral(" (input a);");
                want.insert(names[m], path + u':' + QString::number(lines.size()));
                // The first module instantiates every other one, so the tree holds them all.
                for (qsizetype c = m + 1; c < names.size(); ++c) {
                    if (m > 0 && (fileOf[c] == f || pick(3))) continue;
                    for (int i = 0, n = pick(3); i < n; ++i) lines << QStringLiteral("  wire w%1_%2;").arg(c).arg(i);
                    lines << QStringLiteral("  ") + names[c] + QStringLiteral(" u_%1 (.a(a));").arg(c);
                }
                lines << QStringLiteral("endmodule") << QString();
            }
            units.push_back({path, lines.join(u'\n')});
        }
        const HierarchyResult result = HierarchyBuilder().Build(units, names.front());
        ASSERT_NE(result.Root(), nullptr);
        const QStringList headings = Headings(result);
        EXPECT_EQ(headings.size(), names.size());
        for (const QString& h : headings) {
            const qsizetype open = h.indexOf(QStringLiteral("（"));
            ASSERT_GT(open, 0) << h.toStdString();
            const QString name = h.left(open);
            EXPECT_EQ(h.mid(open + 1, h.size() - open - 2), want.value(name)) << h.toStdString();
        }
    }
}
