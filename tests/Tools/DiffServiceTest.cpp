// The comparison service over two real offscreen editors and tab managers, wired as the window
// wires them.
#include "Editor/EditorControl.h"
#include "Editor/HighlightConfig.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Tools/DiffService.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

using SB = QsciScintillaBase;

// SCI_MARKERGET returns a mask with one bit for each marker number, so the expected values are
// built as masks that can be combined.
constexpr int kChanged = 1 << SciRes::MarkerDiffChanged;
constexpr int kRemoved = 1 << SciRes::MarkerDiffRemoved;
constexpr int kAdded = 1 << SciRes::MarkerDiffAdded;
constexpr int kRow = 1 << SciRes::MarkerDiffLine;

class DiffServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(1000, 400);
        auto* layout = new QHBoxLayout(window.get());
        // The layout hands both editors to the window, which deletes them; these pointers own
        // nothing and are valid until the window goes.
        left = new Sci;
        right = new Sci;
        layout->addWidget(left);
        layout->addWidget(right);
        leftTabs = std::make_unique<TabManager>(left, nullptr);
        rightTabs = std::make_unique<TabManager>(right, nullptr);
        for (TabManager* t : {leftTabs.get(), rightTabs.get()}) {
            t->DisableTabReuse = true;
            // The callback reads diff when it runs, not here, so the service has to exist before
            // the first tab is added below.
            t->TabChanging = [this] { diff->EndBeforeChange(); };
        }
        QObject::connect(left, &Sci::TextChanged, [this] { leftTabs->SetActiveDirty(true); });
        // Tab 0 on the right is the output tab, and writing to it must not mark it as changed.
        QObject::connect(right, &Sci::TextChanged, [this] {
            if (rightTabs->ActiveIndex() != 0) rightTabs->SetActiveDirty(true);
        });
        HighlightConfig::DefineDiffMarkers(left);
        HighlightConfig::DefineDiffMarkers(right);
        // The service gets its editors and tab managers through functions, and its three reports
        // go into members that the tests read. It is built after the markers are defined in both
        // editors.
        diff = std::make_unique<DiffService>(
            [this] { return left; }, [this] { return right; }, [this] { return leftTabs.get(); },
            [this] { return rightTabs.get(); }, [this](const QString& s) { status = s; },
            [this](bool on) { checked = on; }, [this](bool show) { stepsShown = show; });
        // Takes index 0, so a document loaded on the right gets index 1.
        rightTabs->AddTab(QStringLiteral("📋 输出"), QString(), QString(), false);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        prompt.Install();
    }
    // The service goes first, while the editors and tab managers it reaches through its functions
    // still exist; the window, which owns the editors, goes last.
    void TearDown() override {
        EXPECT_TRUE(prompt.Done());
        diff.reset();
        leftTabs.reset();
        rightTabs.reset();
        window.reset();
    }

    void Load(const QString& a, const QString& b) {
        leftTabs->AddTab(QStringLiteral("a.v"), a, QString(), false);
        rightTabs->AddTab(QStringLiteral("b.v"), b, QString(), false);
    }
    static int Markers(Sci* ed, int line) {
        return static_cast<int>(ed->SendScintilla(SB::SCI_MARKERGET, static_cast<unsigned long>(line)));
    }
    // Looks at the first position of the line. In an empty filler row that is its line break, so
    // the shading has to cover the break as well.
    static bool Indicator(Sci* ed, int indicator, int line) {
        const long pos = ed->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        return ed->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(indicator), pos) != 0;
    }
    static int MarginWidth(Sci* ed) {
        return static_cast<int>(ed->SendScintilla(SB::SCI_GETMARGINWIDTHN, static_cast<unsigned long>(SciRes::MarginDiff)));
    }
    static int CaretLine(Sci* ed) { return ed->LineFromPosition(ed->CurrentPosition()); }
    // A marker of another kind would count too, so a false result means that the lines carry none.
    static bool AnyMark(Sci* ed) {
        for (int line = 0; line < ed->LinesCount(); ++line)
            if (Markers(ed, line) != 0 || Indicator(ed, SciRes::IndicDiffA, line) || Indicator(ed, SciRes::IndicDiffB, line))
                return true;
        return false;
    }

    std::unique_ptr<QWidget> window;
    Sci* left = nullptr;
    Sci* right = nullptr;
    std::unique_ptr<TabManager> leftTabs;
    std::unique_ptr<TabManager> rightTabs;
    std::unique_ptr<DiffService> diff;
    QString status;
    // Empty until the service calls back, which tells "not called" apart from "called with false".
    std::optional<bool> checked;
    std::optional<bool> stepsShown;
    ScriptedPrompt prompt;
};

TEST_F(DiffServiceTest, ShowsAlignedRowsWithTheirMarksAndClearsThem) {
    Load("A\nB\nC\nD", "A\nX\nY\nD");
    diff->DiffCompare();
    ASSERT_TRUE(diff->IsCompareMode());
    // Fillers are real empty lines in the editors, which gives both sides five rows; ClearDiff has
    // to take them out again.
    EXPECT_EQ(left->Text(), "A\nB\nC\n\nD");
    EXPECT_EQ(right->Text(), "A\n\nX\nY\nD");
    EXPECT_EQ(status, "📊 对比 a.v↔b.v: 1处删除 1处新增 1处修改 — Ctrl+↑/↓ 跳差异 | F10 清除");
    EXPECT_EQ(checked, true);
    EXPECT_EQ(stepsShown, true);
    EXPECT_EQ(MarginWidth(left), 14);
    EXPECT_EQ(MarginWidth(right), 14);

    // Row: left markers, right markers, indicator (-1 none).
    const struct {
        // Indicator 0 stands for IndicDiffA, used on added and removed rows, and 1 for IndicDiffB
        // on changed ones. Both sides of a differing row get kRow, so a filler shows kRow alone.
        int left, right, indicator;
    } rows[] = {{0, 0, -1}, {kRow | kRemoved, kRow, 0}, {kRow | kChanged, kRow | kChanged, 1}, {kRow, kRow | kAdded, 0}, {0, 0, -1}};
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(Markers(left, r), rows[r].left);
        EXPECT_EQ(Markers(right, r), rows[r].right);
        for (Sci* ed : {left, right}) {
            EXPECT_EQ(Indicator(ed, SciRes::IndicDiffA, r), rows[r].indicator == 0);
            EXPECT_EQ(Indicator(ed, SciRes::IndicDiffB, r), rows[r].indicator == 1);
        }
    }

    diff->ClearDiff();
    EXPECT_FALSE(diff->IsCompareMode());
    EXPECT_EQ(left->Text(), "A\nB\nC\nD");
    EXPECT_EQ(right->Text(), "A\nX\nY\nD");
    EXPECT_FALSE(AnyMark(left));
    EXPECT_FALSE(AnyMark(right));
    EXPECT_EQ(MarginWidth(left), 0);
    EXPECT_EQ(MarginWidth(right), 0);
    EXPECT_EQ(status, "对比标记已清除");
    EXPECT_EQ(checked, false);
    EXPECT_EQ(stepsShown, false);
}

// The indicator runs to the end of the text on the last row.
TEST_F(DiffServiceTest, LastRowIsShadedToTheEnd) {
    Load("A\nB", "A\nB\nC");
    diff->DiffCompare();
    EXPECT_EQ(Markers(left, 2), kRow);
    EXPECT_EQ(Markers(right, 2), kRow | kAdded);
    // The text "A\nB\nC" is 5 long: position 4 is the C, which must be shaded, and 3 is the break
    // after B, which must not. No line follows whose start could end the range.
    const long end = right->SendScintilla(SB::SCI_GETLENGTH);
    EXPECT_NE(right->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(SciRes::IndicDiffA), end - 1), 0);
    EXPECT_EQ(right->SendScintilla(SB::SCI_INDICATORVALUEAT, static_cast<unsigned long>(SciRes::IndicDiffA), end - 2), 0);
}

TEST_F(DiffServiceTest, SameLinesGiveTheMessageAndTheTextsAsTheyWere) {
    // The texts differ in line ends alone, which the comparison by lines does not see. Both must
    // keep their own line ends afterwards.
    Load("A\r\nB\r\n", "A\nB\n");
    diff->DiffCompare();
    EXPECT_FALSE(diff->IsCompareMode());
    ASSERT_EQ(prompt.Log().size(), 1u);
    EXPECT_EQ(prompt.Log()[0].kind, "message");
    EXPECT_EQ(prompt.Log()[0].caption, "对比结果");
    EXPECT_EQ(prompt.Log()[0].text, "文件 a.v 和 b.v 内容完全一样 (match)");
    EXPECT_EQ(status, "📊 两个文件完全相同");
    EXPECT_EQ(left->Text(), "A\r\nB\r\n");
    EXPECT_EQ(right->Text(), "A\nB\n");
    EXPECT_EQ(MarginWidth(left), 0);
    EXPECT_FALSE(AnyMark(left));
    EXPECT_FALSE(left->ReadOnly());
    EXPECT_FALSE(right->ReadOnly());
}

TEST_F(DiffServiceTest, RefusesWithoutADocumentOnTheRight) {
    // Each setUp runs after Load and changes the right side so that b.v is no longer its active
    // document.
    const struct {
        const char* name;
        std::function<void(TabManager&)> setUp;
    } cases[] = {
        {"output tab", [](TabManager& r) { r.SwitchTo(0, true, false); }},
        {"untitled tab", [](TabManager& r) { r.AddTab(QString(), QStringLiteral("X"), QString(), false); }},
        {"no tab", [](TabManager& r) { while (r.Count() > 0) r.RemoveTabSilent(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (leftTabs->Count() > 0) leftTabs->RemoveTabSilent(0);
        while (rightTabs->Count() > 0) rightTabs->RemoveTabSilent(0);
        // The loop above also removed the output tab, and the first case needs it at index 0.
        rightTabs->AddTab(QStringLiteral("📋 输出"), QStringLiteral("report"), QString(), false);
        Load("A\nB", "A\nC");
        c.setUp(*rightTabs);
        // Read after setUp, since the active tab decides what the right editor shows.
        const QString rightBefore = right->Text();
        status.clear();
        diff->DiffCompare();
        EXPECT_EQ(status, "⚠️ 请先将文件'移到另一窗口'后再对比");
        EXPECT_FALSE(diff->IsCompareMode());
        // No case may reach the callback; the value is not cleared between the rounds, so one call
        // would fail this one and those after it.
        EXPECT_FALSE(checked.has_value());
        EXPECT_EQ(left->Text(), "A\nB");
        EXPECT_EQ(right->Text(), rightBefore);
        EXPECT_FALSE(leftTabs->GetTabDataNoSave(leftTabs->ActiveIndex())->IsModified());
        EXPECT_FALSE(AnyMark(left));
        // The margins are open after a refusal, unlike after ClearDiff or equal texts, so their
        // width does not tell whether a comparison is on.
        EXPECT_EQ(MarginWidth(left), 14);
        EXPECT_EQ(MarginWidth(right), 14);
    }
}

TEST_F(DiffServiceTest, StepsThroughTheDifferencesInTheLeftPane) {
    QStringList a, b;
    for (int k = 0; k < 300; ++k) {
        a << QStringLiteral("line %1").arg(k);
        // Changed lines pair up without fillers, so row numbers equal line numbers here.
        b << (k == 50 || k == 120 || k == 280 ? QStringLiteral("edited %1").arg(k) : a.back());
    }
    Load(a.join('\n'), b.join('\n'));
    diff->DiffCompare();
    ASSERT_TRUE(diff->IsCompareMode());
    const int half = left->LinesOnScreen() / 2;
    ASSERT_GT(half, 0);
    // The search starts from the caret, so it has to be above the first difference.
    left->SendScintilla(SB::SCI_GOTOPOS, 0ul);
    for (const int k : {50, 120, 280}) {
        diff->GotoNextDiff();
        // Rows count from 0 and the message from 1, so row 50 reads as 51.
        EXPECT_EQ(status, "📊 差异 " + QString::number(k + 1));
        EXPECT_EQ(left->CurrentPosition(), left->PositionFromLine(k));
        // The row is brought to the middle unless the text ends first. With 50 lines on the
        // screen, row 280 would ask for 280 - 25 = 255, but 300 - 50 = 250 is the last possible
        // first line.
        EXPECT_EQ(left->FirstVisibleLine(), std::min(k - half, left->LinesCount() - left->LinesOnScreen()));
    }
    // There is no wrapping: past the last difference only the message changes and the caret stays.
    diff->GotoNextDiff();
    EXPECT_EQ(status, "📊 已是最后一处差异");
    EXPECT_EQ(CaretLine(left), 280);
    diff->GotoPrevDiff();
    EXPECT_EQ(CaretLine(left), 120);
    diff->GotoPrevDiff();
    EXPECT_EQ(CaretLine(left), 50);
    diff->GotoPrevDiff();
    EXPECT_EQ(status, "📊 已是第一处差异");
    EXPECT_EQ(CaretLine(left), 50);
    EXPECT_EQ(CaretLine(right), 0);  // the right pane's caret stays
}

// An edit during the comparison is kept: a tab change first gives both documents back, the edit in.
TEST_F(DiffServiceTest, ATabChangeEndsTheComparisonFirst) {
    // Each action has to reach the callback set in SetUp before the tab or its text changes.
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"left switch", [this] { leftTabs->AddTab("c.v", "C", QString(), false); }},
        {"right close", [this] { rightTabs->CloseTab(1); }},
        {"right to output", [this] { rightTabs->SwitchTo(0, true, false); }},
        {"left text replaced", [this] { leftTabs->SwitchAndSetText(0, "new"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (leftTabs->Count() > 0) leftTabs->RemoveTabSilent(0);
        while (rightTabs->Count() > 1) rightTabs->RemoveTabSilent(1);
        // The output tab was kept above, so a.v gets index 0 on the left and b.v index 1 on the
        // right, as the actions expect.
        Load("A\nB", "A\nC");
        diff->DiffCompare();
        ASSERT_TRUE(diff->IsCompareMode());
        // The two texts need no fillers, so the shown text is the document itself and the edit
        // gives exactly "A\nBz".
        left->SendScintilla(SB::SCI_APPENDTEXT, 1ul, "z");
        EXPECT_EQ(left->Text(), "A\nBz");
        c.act();
        EXPECT_FALSE(diff->IsCompareMode());
        // The edit has to be in the tab's data, except where the action itself puts "new" in its
        // place.
        EXPECT_EQ(leftTabs->GetTabDataNoSave(0)->Text, c.name == std::string("left text replaced") ? "new" : "A\nBz");
        // After "right close" only the output tab is left, so there is no document to look at.
        if (rightTabs->Count() > 1) EXPECT_EQ(rightTabs->GetTabDataNoSave(1)->Text, "A\nC");
        EXPECT_FALSE(left->ReadOnly());
        // Once the comparison ends, the right editor follows the flag of its active tab, which may
        // be the output tab or the document.
        EXPECT_EQ(right->ReadOnly(), rightTabs->GetTabDataNoSave(rightTabs->ActiveIndex())->ReadOnly);
    }
}

}  // namespace
