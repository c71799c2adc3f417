// A leading-comma port list and «.name» / «.*» connections through tracking and the jumps of the
// real window, on a project of three files.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"

#include <QLabel>

namespace {

// Writes a design in which top connects one child by «.clk», «.din» and «.q(mid_q)», the other by
// «.*» alone, then hands it to the window and waits for it to settle. The tests query the
// hierarchy built from it, put the caret on a port to track it, or call the jump with a word and a
// direction. Outcomes are read back from the status labels, the active path and the design panel.
class ImplicitPorts : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        // The numbers beside the text are the 1-based lines the jump test expects, such as top.v:9
        // for «.din»; a line added above them shifts those results.
        top = Write("top.v",
                    "module top(\n"            // 1
                    "    input        clk,\n"  // 2
                    "    input  [7:0] din,\n"  // 3
                    "    output [7:0] dout\n"  // 4
                    ");\n"                     // 5
                    "    wire [7:0] mid_q;\n"  // 6
                    "    mid #(.W(8)) u_mid (\n"
                    "        .clk,\n"          // 8
                    "        .din,\n"          // 9
                    "        .q(mid_q)\n"      // 10
                    "    );\n"                 // 11
                    "    leaf u_leaf (.*);\n"  // 12
                    "endmodule\n");
        // The comma opens the next line, so din ends its own line and the needle "din\n" finds the
        // declaration, not the later assign.
        mid = Write("mid.v",
                    "module mid #(parameter W = 8)\n"  // 1
                    "  ( input          clk\n"         // 2
                    "  ,input  [W-1:0] din\n"          // 3
                    "  ,output [31:0]  q\n"            // 4
                    "  );\n"
                    "  assign q = din;\n"
                    "endmodule\n");
        // «.*» pairs by name, so these ports must be spelled like the signals clk, mid_q and dout
        // of top.
        leaf = Write("leaf.v",
                     "module leaf(\n"             // 1
                     "    input        clk,\n"    // 2
                     "    input  [7:0] mid_q,\n"  // 3
                     "    output [7:0] dout\n"    // 4
                     ");\n"
                     "    assign dout = mid_q;\n"
                     "endmodule\n");
        w->AddFilesToHierarchy({top, mid, leaf});
        WaitIdle();
    }
    EditorControl* OpenAt(const QString& file, int line) {
        w->OpenFileAndJump(file, line);
        return w->LeftEditor();
    }
    // The offset of 1 puts the caret inside the word; it and indexOf count bytes, as SCI_GOTOPOS
    // does.
    void Track(EditorControl* ed, const char* needle, int offset = 1) {
        ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                          static_cast<unsigned long>(ed->TextBytes().indexOf(needle) + offset));
        w->TrackSignal(ed);
    }
    QStringList TrackedFiles() const {
        QStringList out;
        for (const QString& f : {top, mid, leaf})
            if (w->DesignSources()->TrackedResultFor(f)) out << QFileInfo(f).fileName();
        return out;
    }
    QString Main() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    QString Active() const { return w->GetActiveFilePath().value_or(QString()); }
    QString top, mid, leaf;
};

}  // namespace

TEST_F(ImplicitPorts, EveryModuleHangsUnderTheTop) {
    const std::shared_ptr<const HierarchyResult> result = w->CurrentResultFor(top);
    ASSERT_TRUE(result && result->Root());
    // mid and leaf are instantiated by top, which leaves one root.
    EXPECT_EQ(result->Roots.size(), 1u);
    ASSERT_EQ(result->Root()->Children.size(), 2u);
    EXPECT_EQ(result->Root()->Children[0]->Instance, QStringLiteral("u_mid"));
    EXPECT_EQ(result->Root()->Children[1]->Instance, QStringLiteral("u_leaf"));
}

TEST_F(ImplicitPorts, TrackingFollowsLeadingCommaPortsAndImplicitConnections) {
    struct Row {
        const char* what;
        QString file;
        const char* needle;  // the caret goes one character into it
        // Direction and width as the label shows them: [7:0] reads as 8bit, while [W-1:0] keeps
        // its parameter unevaluated.
        const char* summary;
        QStringList files;
    } rows[] = {
        {"a leading-comma port up through «.din»", mid, "din\n", "input [W-1:0]", {"top.v", "mid.v"}},
        {"the parent's signal down through «.din»", top, "din,\n    output", "input 8bit", {"top.v", "mid.v"}},
        {"a port reached through «.*»", leaf, "mid_q,", "input 8bit", {"top.v", "leaf.v"}},
        {"the parent's port down through «.*»", top, "dout\n", "output 8bit", {"top.v", "leaf.v"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Track(OpenAt(r.file, 1), r.needle);
        EXPECT_EQ(w->StatusLabel(MainForm::StatusSlot::Signal)->text(), QString::fromUtf8(r.summary));
        // Row three wants no mid.v although top ties mid_q to u_mid's q, and the mid.v tracked by
        // the first two rows must be gone by then.
        EXPECT_EQ(TrackedFiles(), r.files);
    }
}

TEST_F(ImplicitPorts, JumpsFollowImplicitConnections) {
    // Ctrl on the leading-comma declaration goes up to the parent's «.din».
    EditorControl* ed = OpenAt(mid, 3);
    w->JumpToDefinition(QStringLiteral("din"), mid, ed->CachedText(), ed, true);
    EXPECT_EQ(Main(), QStringLiteral("→ ↑ 父 top.v:9"));
    EXPECT_EQ(Active(), top);

    // Alt on the «.*» line goes down to the child's port.
    ed = OpenAt(top, 12);
    w->JumpToDefinition(QStringLiteral("dout"), top, ed->CachedText(), ed, false);
    EXPECT_EQ(Main(), QStringLiteral("→ ↓ 子 leaf.v:4"));
    EXPECT_EQ(Active(), leaf);

    // Alt on «.clk» of the parameterised instance goes down to mid's port.
    ed = OpenAt(top, 8);
    w->JumpToDefinition(QStringLiteral("clk"), top, ed->CachedText(), ed, false);
    EXPECT_EQ(Main(), QStringLiteral("→ ↓ 子 mid.v:2"));
    EXPECT_EQ(Active(), mid);
}
