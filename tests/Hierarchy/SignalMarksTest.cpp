// Signal-tracking marks of the design-sources tree, from hand-made per-file results.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyResult.h"

#include "common/TestFiles.h"

#include <QEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TR = SignalTracker::TrackResult;

const QColor kRed(255, 80, 80);
const QColor kYellow(255, 200, 50);
const QColor kGreen(80, 200, 120);
const QColor kBlue(100, 180, 255);
const QColor kPurple(176, 132, 255);

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// top instantiates a (u_a), b (u_b) and c (u_c); lone.v is a second root of the same group.
class SignalMarks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        top = TestFiles::Write(dir, "top.v", "module top;\na u_a ();\nb u_b ();\nc u_c ();\nendmodule\n");
        a = TestFiles::Write(dir, "a.v", "module a; endmodule\n");
        b = TestFiles::Write(dir, "b.v", "module b; endmodule\n");
        c = TestFiles::Write(dir, "c.v", "module c; endmodule\n");
        lone = TestFiles::Write(dir, "lone.v", "module lone; endmodule\n");
        FileSetGroup g;
        g.Set.Name = QStringLiteral("直接添加");
        std::vector<SourceUnit> units;
        for (const QString& f : {top, a, b, c, lone}) {
            g.Set.AddFile(f);
            units.push_back({f, QString::fromUtf8(TestFiles::Read(f))});
        }
        g.Result = std::make_shared<const HierarchyResult>(HierarchyBuilder().Build(units, QString()));
        panel.resize(400, 400);
        panel.show();
        panel.DisplayFileSets({g});
        ASSERT_EQ(panel.ItemsForFile(a).size(), 1);
    }
    static TR R(const QString& file, const QString& dir, int count, bool driver = false) {
        TR r;
        r.File = file;
        r.Direction = dir;
        r.Count = count;
        r.IsDriver = driver;
        return r;
    }
    const DesignSourcesPanel::SignalMark* Mark(const QString& file) const {
        const QList<QTreeWidgetItem*> items = panel.ItemsForFile(file);
        return items.isEmpty() ? nullptr : panel.MarkOf(items.front());
    }

    QTemporaryDir dir;
    QString top, a, b, c, lone;
    DesignSourcesPanel panel;
};

}  // namespace

TEST_F(SignalMarks, RelatedFilesAreTheTreeHoldingTheFile) {
    EXPECT_EQ(panel.GetRelatedFiles(b), (QStringList{top, a, b, c}));
    EXPECT_EQ(panel.GetRelatedFiles(lone), QStringList{lone});
    EXPECT_TRUE(panel.GetRelatedFiles(QString()).isEmpty());
    EXPECT_TRUE(panel.GetRelatedFiles(dir.filePath("other.v")).isEmpty());
}

TEST_F(SignalMarks, ColoursDirectionsCountsAndSets) {
    struct Expect {
        QString file;
        bool marked;
        QColor colour;
        QString direction;
        int count;
        bool driver, topInput, currentInput, noDirection;
    };
    struct Case {
        const char* name;
        QList<TR> results;
        QList<Expect> expect;
    };
    TR aliasedIn = R(c, "input", 0);
    aliasedIn.Aliased = true;
    TR noDir = R(c, QString(), 0);
    noDir.NoDirection = true;
    TR fallback = R(c, QString(), 0);
    fallback.NoDirection = true;
    fallback.FallbackDirection = "input";
    TR ownInput = R(a, "input", 4);
    ownInput.InputOfCurrentFile = true;
    TR filtered = R(b, "output", 2, true);
    filtered.MatchedInstances = QStringList{"u_other"};
    TR aliasedDriver = R(b, "output", 0, true);
    aliasedDriver.Aliased = true;
    aliasedDriver.AliasedDriver = true;
    TR mixed = R(b, "output", 1);
    mixed.MixedPortRoles = true;
    TR drivenNoDir = R(c, QString(), 1);
    drivenNoDir.NoDirection = true;
    drivenNoDir.DrivenWithoutDirection = true;
    drivenNoDir.Aliased = true;
    const QColor treeFg = panel.Tree()->topLevelItem(0)->foreground(0).color();
    const Case cases[] = {
        {"two sibling drivers are red",
         {R(a, "output", 3, true), R(b, "output", 2, true), R(c, "inout", 1)},
         {{a, true, kYellow, "output", 3, true, false, false, false},
          {b, true, kRed, "output", 2, true, false, false, false},
          {c, true, kRed, "inout", 1, false, false, false, false}}},
        {"one sibling driver is not",
         {R(b, "output", 2, true), R(c, "input", 1)},
         {{b, true, kYellow, "output", 2, true, false, false, false},
          {c, true, kGreen, "input", 1, false, false, false, false}}},
        {"root input is a top input",
         {R(top, "input", 5), aliasedIn},
         {{top, true, kGreen, "input", 5, false, true, false, false},
          {c, true, kBlue, "input", 0, false, false, false, false}}},
        {"no direction, no count, still marked; fallback colours it",
         {noDir, R(a, QString(), 0)},
         {{c, true, kYellow, "", 0, false, false, false, true}, {a, false, {}, "", 0, false, false, false, false}}},
        {"fallback", {fallback}, {{c, true, kGreen, "", 0, false, false, false, true}}},
        {"current file input", {ownInput}, {{a, true, kGreen, "input", 4, false, false, true, false}}},
        {"instance not matched", {filtered}, {{b, false, {}, "", 0, false, false, false, false}}},
        {"aliased driver", {aliasedDriver}, {{b, true, kPurple, "output", 0, true, false, false, false}}},
        {"mixed roles", {mixed}, {{b, true, treeFg, "output", 1, false, false, false, false}}},
        {"driven without direction", {drivenNoDir}, {{c, true, kBlue, "", 1, false, false, false, true}}},
        {"first result of a file wins", {R(b, "input", 1), R(b, "output", 9, true)},
         {{b, true, kGreen, "input", 1, false, false, false, false}}},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        panel.SetSignalTracking("sig", cs.results, a);
        int marked = 0;
        for (const Expect& e : cs.expect) {
            SCOPED_TRACE(e.file.toStdString());
            const DesignSourcesPanel::SignalMark* m = Mark(e.file);
            ASSERT_EQ(m != nullptr, e.marked);
            if (!m) continue;
            ++marked;
            EXPECT_EQ(m->Color, e.colour);
            EXPECT_EQ(m->Direction, e.direction);
            EXPECT_EQ(m->Count, e.count);
            EXPECT_EQ(m->Driver, e.driver);
            EXPECT_EQ(m->TopInput, e.topInput);
            EXPECT_EQ(m->CurrentFileInput, e.currentInput);
            EXPECT_EQ(m->NoDirection, e.noDirection);
        }
        EXPECT_EQ(panel.MarkedItems().size(), marked);
    }
    // The top-input flag is written into the kept result.
    panel.SetSignalTracking("sig", {R(top, "both", 1)}, a);
    ASSERT_NE(panel.TrackedResultFor(top), nullptr);
    EXPECT_TRUE(panel.TrackedResultFor(top)->TopInput);
    EXPECT_TRUE(Mark(top)->TopInput);
}

TEST_F(SignalMarks, DrawsTheMarkAndClearsOnlyWhenTracked) {
    panel.SetSignalTracking("sig", {R(a, "output", 3, true), R(b, "output", 2, true), R(c, "output", 1, true)}, a);
    QTest::qWait(20);
    // A thick red arrow on b's row.
    QTreeWidgetItem* item = panel.ItemsForFile(b).front();
    const QRect row = panel.Tree()->visualItemRect(item);
    const QImage image = panel.Tree()->viewport()->grab().toImage();
    bool red = false;
    for (int x = row.left(); x < image.width() && !red; ++x)
        for (int y = row.top(); y <= row.bottom() && !red; ++y)
            red = image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio()) == kRed;
    EXPECT_TRUE(red);

    panel.ClearSignalTracking();
    EXPECT_TRUE(panel.MarkedItems().isEmpty());
    EXPECT_EQ(panel.MarkOf(item), nullptr);
    EXPECT_TRUE(panel.TrackedSignal().isEmpty());
    EXPECT_EQ(panel.TrackedResultFor(b), nullptr);
    QTest::qWait(20);

    PaintCounter counter;
    panel.Tree()->viewport()->installEventFilter(&counter);
    panel.ClearSignalTracking();
    QTest::qWait(20);
    EXPECT_EQ(counter.paints, 0);
    panel.Tree()->viewport()->removeEventFilter(&counter);
}

TEST_F(SignalMarks, RebuildDropsTheMarks) {
    panel.SetSignalTracking("sig", {R(b, "output", 2, true)}, a);
    ASSERT_EQ(panel.MarkedItems().size(), 1);
    panel.DisplayFileSets(panel.DisplayedGroups());
    EXPECT_TRUE(panel.MarkedItems().isEmpty());
    EXPECT_EQ(Mark(b), nullptr);
}

TEST(SignalMarkArrows, SegmentsPerDirection) {
    const QPointF o(10, 20);
    const QLineF lh1(10, 20, 15, 16), lh2(10, 20, 15, 24), rh1(26, 20, 21, 16), rh2(26, 20, 21, 24);
    const struct {
        const char* direction;
        QList<QLineF> lines;
    } rows[] = {
        {"input", {QLineF(12, 20, 26, 20), lh1, lh2}},
        {"output", {QLineF(10, 20, 24, 20), rh1, rh2}},
        {"inout", {QLineF(12, 20, 24, 20), lh1, lh2, rh1, rh2}},
        {"both", {QLineF(12, 20, 24, 20), lh1, lh2, rh1, rh2}},
        {"Output", {}},
        {"", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.direction);
        EXPECT_EQ(DesignSourcesPanel::ArrowSegments(row.direction, o), row.lines);
    }
}
