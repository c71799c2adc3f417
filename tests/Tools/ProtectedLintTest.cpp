// F5 on a file with `pragma protect envelopes: the engine says once that the file holds one, and
// every other finding (engine, usage rules, conditionals) is that of the text with the envelopes
// blank; the encrypted text's names and comment openers are read as nothing.
#include "common/ProtectedShapes.h"
#include "Base/CoreEngine.h"
#include "Tools/LintService.h"
#include "Tools/SignalUsageCounter.h"

#include <gtest/gtest.h>

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QStringList Render(const LintResult& r) {
    QStringList out;
    for (const auto* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& i : *list)
            out << i.Severity + " " + i.Rule.value_or("-") + " " + QString::number(i.Line) + " " + i.Message;
    return out;
}

class ProtectedLint : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(ORVANE_LIB_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
    QStringList Check(const QString& text) {
        const LintService service(std::make_unique<IverilogRunner>(QString(), 1000, true));
        LintResult r;
        service.RunProgrammaticCheck(text, r);
        EXPECT_FALSE(r.Error.has_value()) << r.Error.value_or(QString()).toStdString();
        return Render(r);
    }
};

TEST_F(ProtectedLint, F5SaysOnceAndReadsTheRestAsEver) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        QStringList expected = Check(Q(s.blanked));
        // The note is a warning: it follows the errors.
        qsizetype at = 0;
        while (at < expected.size() && expected[at].startsWith(u"error")) ++at;
        expected.insert(at, "warning protected " + QString::number(s.first + 1) +
                                " [protected] file holds a protected (encrypted) block; its contents are not checked");
        EXPECT_EQ(Check(Q(s.text)), expected) << s.name;
        EXPECT_FALSE(Check(Q(s.text)).join(u'\n').contains(QLatin1String("ghost"))) << s.name;
    }
}

TEST(ProtectedUsage, NamesOfTheEnvelopeAreNotCounted) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        SignalUsageCounter a, b;
        const std::vector<ModuleUsage> got = a.Analyze(Q(s.text)), blank = b.Analyze(Q(s.blanked));
        ASSERT_EQ(got.size(), blank.size()) << s.name;
        for (size_t m = 0; m < got.size(); ++m) {
            ASSERT_EQ(got[m].Signals.size(), blank[m].Signals.size()) << s.name;
            for (size_t i = 0; i < got[m].Signals.Entries().size(); ++i) {
                const SignalUsage& x = got[m].Signals.Entries()[i];
                const SignalUsage& y = blank[m].Signals.Entries()[i];
                EXPECT_EQ(x.Name, y.Name) << s.name;
                EXPECT_EQ(x.Total(), y.Total()) << s.name << " " << x.Name.toStdString();
                EXPECT_EQ(x.Line, y.Line) << s.name << " " << x.Name.toStdString();
            }
        }
    }
}

}  // namespace
