// `pragma protect envelopes in the tree and the tracking: their encrypted text is no code, so the
// cleaned text, the modules and the signal counts are those of the text with the envelopes blank.
#include "common/ProtectedShapes.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/SignalTracker.h"

#include <gtest/gtest.h>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Lists each module with its line, followed by its instances, so that two texts can be compared as
// flat string lists.
QStringList Modules(const QString& text) {
    QStringList out;
    for (const ModuleDef& m : HierarchyParser::Parse(text, QStringLiteral("p.v"))) {
        out << m.Name + ":" + QString::number(m.Line);
        for (const InstInfo& i : m.Instances) out << "  " + i.ModuleType + " " + i.InstanceName;
    }
    return out;
}

// The expected results are not written out: each is what the same call gives for the shape's
// blanked text. The blanked text must therefore keep the line structure, as the module lines are
// compared too.
TEST(ProtectedTextInTheTree, EnvelopesReadAsBlankLines) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        const QString text = Q(s.text), blanked = Q(s.blanked);
        EXPECT_EQ(HdlTextCleaner::Clean(text), HdlTextCleaner::Clean(blanked)) << s.name;
        EXPECT_EQ(HdlTextCleaner::CleanCompiled(text), HdlTextCleaner::CleanCompiled(blanked)) << s.name;
        EXPECT_EQ(HdlTextCleaner::BlankUncompiled(text), HdlTextCleaner::BlankUncompiled(blanked)) << s.name;
        const qsizetype ghost = text.indexOf(QLatin1String("ghost_q"));
        // The place of ghost_q has to fall in a comment range and in no string range, so quotes
        // within an envelope must not open a string there.
        EXPECT_TRUE(HdlTextCleaner::IsInComment(ghost, HdlTextCleaner::FindCommentRanges(text))) << s.name;
        EXPECT_FALSE(HdlTextCleaner::IsInString(ghost, HdlTextCleaner::FindStringRanges(text))) << s.name;
        EXPECT_EQ(Modules(text), Modules(blanked)) << s.name;
        EXPECT_FALSE(Modules(text).join(u' ').contains(QLatin1String("ghost"))) << s.name;
        // The names r and y are counted along with the ghost ones, so that blanking too much shows
        // up as well.
        for (const char* name : {"ghost_q", "ghost_w", "r", "y"})
            EXPECT_EQ(SignalTracker::CountSignalInFile(text, QString::fromLatin1(name)),
                      SignalTracker::CountSignalInFile(blanked, QString::fromLatin1(name)))
                << s.name << " " << name;
    }
}

}  // namespace
