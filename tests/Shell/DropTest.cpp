// Drop routing: the router over real folders and drops on the real window.
#include "PanesFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Shell/DropRouter.h"

#include <QDir>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QWindow>

using namespace panes_test;

namespace {

// Keeps the order and any duplicates of the paths, so a comparison with a list of names also
// checks the order in which the router returned them.
QStringList Names(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out << QFileInfo(p).fileName();
    return out;
}

// Gives the router a real folder on disk and no window. The folder goes away with the fixture, so
// the tests need no clean-up of their own.
class DropRouterTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // The parent folder is made first, so rel may be nested: "p/sub/0.vh" first makes p/sub. The
    // returned path can go straight into a drop list.
    QString Touch(const QString& rel) {
        QDir().mkpath(QFileInfo(dir.filePath(rel)).absolutePath());
        return TestFiles::Write(dir, rel, "x\n");
    }
    QString Folder(const QString& rel) {
        QDir().mkpath(dir.filePath(rel));
        return dir.filePath(rel);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(DropRouterTest, FilesSortByKindOnlyOverThePanel) {
    // The odd spellings d.F and g.VHD check that the case of an extension does not matter. gone.v
    // is named but never created, so a path with nothing behind it has to fall out of every list.
    const QStringList files = {Touch("a.v"), Touch("b.xdc"), Touch("c.txt"), Touch("d.F"), Touch("e.vhdl"),
                               Touch("g.VHD"), dir.filePath("gone.v")};
    // With true as the second argument the router sorts by extension; with false it puts every
    // existing file into FilesToOpen. That is why the second call expects six names out of seven.
    const auto tree = DropRouter::Classify(files, true);
    EXPECT_EQ(Names(tree.HdlFiles), QStringList({"a.v", "e.vhdl", "g.VHD"}));
    EXPECT_EQ(Names(tree.XdcFiles), QStringList({"b.xdc"}));
    EXPECT_EQ(Names(tree.Filelists), QStringList({"d.F"}));
    EXPECT_EQ(Names(tree.FilesToOpen), QStringList({"c.txt"}));
    EXPECT_FALSE(tree.Truncated);

    const auto editor = DropRouter::Classify(files, false);
    EXPECT_EQ(Names(editor.FilesToOpen), QStringList({"a.v", "b.xdc", "c.txt", "d.F", "e.vhdl", "g.VHD"}));
    EXPECT_TRUE(editor.HdlFiles.isEmpty() && editor.XdcFiles.isEmpty() && editor.Filelists.isEmpty());

    EXPECT_TRUE(DropRouter::Classify(std::nullopt, true).FilesToOpen.isEmpty());
    // A skipped route carries no Result at all, so a caller has to look at Skipped or has_value()
    // before reading it.
    const auto skipped = DropRouter::Route(files, true, true);
    EXPECT_TRUE(skipped.Skipped);
    EXPECT_FALSE(skipped.Result.has_value());
    const auto routed = DropRouter::Route(files, false, false);
    ASSERT_TRUE(routed.Result.has_value());
    EXPECT_EQ(routed.Result->FilesToOpen.size(), 6);
}

// The files are made out of order on purpose. The expected lists show names sorted within a folder
// (a.sv before b.v) and a folder's own files before those of its subfolder (b.v before 0.vh).
// Hidden folders are walked too, and notes.txt is dropped without being opened.
TEST_F(DropRouterTest, FoldersGiveHdlThenConstraintsInWalkOrder) {
    Touch("p/b.v");
    Touch("p/a.sv");
    Touch("p/z.xdc");
    Touch("p/notes.txt");
    Touch("p/sub/0.vh");
    Touch("p/sub/1.xdc");
    Touch("p/.hidden/h.v");
    Touch("other/linked.v");
    // linked.v can be reached only through this link, so its absence from the expected list shows
    // that links to folders are not followed.
    ASSERT_TRUE(QFile::link(dir.filePath("other"), dir.filePath("p/link")));
    ASSERT_TRUE(QFile::link(dir.filePath("p"), dir.filePath("p/sub/loop")));  // a loop back up
    // The flag matters only for files dropped directly. What is found inside a folder is sorted by
    // kind both ways, so both passes expect the same lists.
    for (bool classify : {true, false}) {
        const auto r = DropRouter::Classify(QStringList{dir.filePath("p")}, classify);
        EXPECT_EQ(Names(r.HdlFiles), QStringList({"a.sv", "b.v", "h.v", "0.vh"}));
        EXPECT_EQ(Names(r.XdcFiles), QStringList({"z.xdc", "1.xdc"}));
        EXPECT_TRUE(r.FilesToOpen.isEmpty());
    }
}

TEST_F(DropRouterTest, ProjectFilesAreCutAtFiveHundredHdlFirst) {
    // HDL files use up the limit of 500 first and constraints get the rest: 600 leaves no room,
    // while 450 leaves 50, so 80 constraints are cut to 50. Exactly 500 files, as in 450 + 50, do
    // not count as truncated.
    struct {
        int hdl, xdc, keptHdl, keptXdc;
        bool truncated;
    } rows[] = {{600, 10, 500, 0, true}, {450, 80, 450, 50, true}, {450, 50, 450, 50, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.hdl);
        // Two rows have 450 HDL files, so the folder name needs both counts to keep the rows
        // apart.
        const QString folder = Folder(QString("f%1_%2").arg(r.hdl).arg(r.xdc));
        // Padding to three digits makes name order equal to number order. Without it m10.v would
        // sort before m2.v, and the check of the last kept file would not hold.
        for (int i = 0; i < r.hdl; ++i) TestFiles::Write(dir, QString("f%1_%2/m%3.v").arg(r.hdl).arg(r.xdc).arg(i, 3, 10, QChar('0')), "");
        for (int i = 0; i < r.xdc; ++i) TestFiles::Write(dir, QString("f%1_%2/c%3.xdc").arg(r.hdl).arg(r.xdc).arg(i, 3, 10, QChar('0')), "");
        const auto res = DropRouter::Classify(QStringList{folder}, false);
        EXPECT_EQ(res.HdlFiles.size(), r.keptHdl);
        EXPECT_EQ(res.XdcFiles.size(), r.keptXdc);
        EXPECT_EQ(res.Truncated, r.truncated);
        // The guard is needed because first() must not be called on an empty list, which is what
        // the 600 row gives.
        if (r.keptXdc) EXPECT_EQ(QFileInfo(res.XdcFiles.first()).fileName(), "c000.xdc");
        // Numbering starts at 0, so with 500 kept the last one is m499.v, and with 450 it is
        // m449.v.
        EXPECT_EQ(QFileInfo(res.HdlFiles.last()).fileName(), QString("m%1.v").arg(r.keptHdl - 1, 3, 10, QChar('0')));
    }
}

TEST(DropRouterKinds, HdlAndConstraintExtensions) {
    // Both VHDL extensions are sources, as every other reader of file kinds has them.
    for (const char* p : {"a.v", "a.SV", "a.svh", "a.vh", "a.vhd", "a.vhdl"})
        EXPECT_TRUE(DropRouter::IsHdlFile(p)) << p;
    // Only the last extension counts, so a.v.txt is not a source, and a bare "v" without a dot has
    // no extension at all.
    for (const char* p : {"a.xdc", "v", "a.v.txt", ""}) EXPECT_FALSE(DropRouter::IsHdlFile(p)) << p;
    EXPECT_TRUE(DropRouter::IsXdcFile("x/B.XDC"));
    EXPECT_TRUE(DropRouter::IsXdcFile("x/ddr.fdc"));
    EXPECT_FALSE(DropRouter::IsXdcFile(""));
    // No list at all is written as "(null)", which keeps it apart from a list of paths joined with
    // "|".
    EXPECT_EQ(MainForm::JoinPaths(std::nullopt), "(null)");
    EXPECT_EQ(MainForm::JoinPaths(QStringList{"a", "b"}), "a|b");
}

namespace {

// Replaces the panel's hooks with recorders, so a test can see where each dropped path went
// without a real project behind the window.
class DropWindow : public PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        // A log left by an earlier test would upset the checks on the number of lines.
        QFile::remove(MainForm::DropLogPath());
        MainForm::DropTargets& d = w->Drops();
        // The hooks read the flags when they are called, so a test can change the panel's answer
        // between two drops.
        d.AcceptsDrop = [this](const QStringList&, const QPoint&) { return panelAccepts; };
        d.HandleDrop = [this](const QStringList& paths, const QPoint&) {
            panelDrops << paths;
            return panelHandles;
        };
        d.AddFilesToHierarchy = [this](const QStringList& p) { project << p; };
        d.OnFilelistDropped = [this](const QStringList& p) { filelists << p; };
    }
    // The caller owns the result. DropOn deletes what it is given; the drag-enter test holds it in
    // a unique_ptr.
    static QMimeData* Files(const QStringList& paths) {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data->setUrls(urls);
        return data;
    }
    // A drag entering at the centre of the target and dropped there, delivered to the window as
    // the window system does.
    void DropOn(QWidget* target, QMimeData* data) {
        // The events go to the QWindow and not to the target, so Qt itself finds the widget under
        // the point. The position must therefore be in window coordinates.
        QWindow* window = w->windowHandle();
        const QPoint at = target->mapTo(w.get(), target->rect().center());
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(at, actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &move);
        QDropEvent drop(QPointF(at), actions, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &drop);
        // The events only point to the data, so it can go only after the last one is delivered.
        // Callers must pass a heap object and not use it afterwards.
        delete data;
    }
    QStringList LogLines() const {
        QStringList lines = QString::fromUtf8(Read(MainForm::DropLogPath())).split("\r\n");
        // Text ending in CR LF splits into one empty piece too many, and an empty log into a
        // single empty piece. Both are removed here.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
    QStringList Titles() const {
        QStringList t;
        for (int i = 0; i < Left()->Count(); ++i) t << Left()->GetTabDataNoSave(i)->Title;
        return t;
    }
    void ShowPanel() {
        // The call is a toggle, so it must not run when the panel is already showing. The events
        // processed next let the layout settle before a drop point is computed from it.
        if (!w->TreeVisible()) w->ToggleDesignSources();
        QApplication::processEvents();
        ASSERT_TRUE(w->DesignSources()->isVisible());
    }

    bool panelAccepts = true;
    bool panelHandles = false;
    // Holds one entry for each call of HandleDrop, also when the hook returned false; project and
    // filelists join the paths of all calls.
    QList<QStringList> panelDrops;
    QStringList project, filelists;
};

}  // namespace

TEST_F(DropWindow, DropOnTheEditorOpensEveryFileAndLogs) {
    const QString a = Write("a.v", "module a;\nendmodule\n"), b = Write("b.xdc", "#\n"), c = Write("c.txt", "t\n");
    // Over the editor the kinds do not matter: the .v and .xdc files open as tabs like the text
    // file, and neither the project nor the panel hears of them.
    DropOn(LeftEd()->viewport(), Files({a, b, c}));
    const QStringList titles = Titles();
    for (const char* name : {"a.v", "b.xdc", "c.txt"}) EXPECT_TRUE(titles.contains(name)) << name;
    EXPECT_TRUE(project.isEmpty());
    EXPECT_TRUE(panelDrops.isEmpty());
    const QStringList log = LogLines();
    ASSERT_EQ(log.size(), 3) << log.join("\n").toStdString();
    const QRegularExpression stamp(R"(^\[\d\d:\d\d:\d\d\.\d{3}\] )");
    for (const QString& line : log) EXPECT_TRUE(stamp.match(line).hasMatch()) << line.toStdString();
    // The time stamp takes 15 characters: the bracket, 12 for hh:mm:ss.mmm, then the closing
    // bracket and a space. The move event leaves no line, hence three lines in all.
    EXPECT_EQ(log[0].mid(15), "DragEnter 文件拖放 OK，Effect=Copy");
    EXPECT_EQ(log[1].mid(15), "DragDrop 处理 paths=" + a + "|" + b + "|" + c);
    EXPECT_EQ(log[2].mid(15), "HandleDropPaths: HdlFiles=0 Filelists=0 FilesToOpen=3 Truncated=False");

    // Appended, never rewritten; each line ends in CR LF.
    QFile::remove(MainForm::DropLogPath());
    DropOn(LeftEd()->viewport(), Files({a, c}));
    // Section 1 is the second line, after the DragEnter one. section() drops the separator, so it
    // is put back for the pattern to match.
    const QString second = QString::fromUtf8(Read(MainForm::DropLogPath())).section("\r\n", 1, 1) + "\r\n";
    const QRegularExpression line("^\\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\] DragDrop 处理 paths=" +
                                  QRegularExpression::escape(a + "|" + c) + "\\r\\n$");
    EXPECT_TRUE(line.match(second).hasMatch()) << second.toStdString();
}

TEST_F(DropWindow, DropOnThePanelSortsOrIsSkippedWhenThePanelTookIt) {
    ShowPanel();
    const QString a = Write("a.v", "module a;\nendmodule\n"), b = Write("b.xdc", "#\n"), c = Write("c.txt", "t\n");
    const QString f = Write("list.f", "a.v\n");
    const int before = Left()->Count();
    DropOn(w->DesignSources(), Files({a, b, c, f}));
    // The panel was asked first and returned false, so the window sorted the files itself. b.xdc
    // shows up in none of the places checked here.
    ASSERT_EQ(panelDrops.size(), 1);
    EXPECT_EQ(Names(project), QStringList({"a.v"}));
    EXPECT_EQ(Names(filelists), QStringList({"list.f"}));
    EXPECT_EQ(Left()->Count(), before + 1);
    EXPECT_EQ(Titles().last(), "c.txt");

    panelHandles = true;
    project.clear();
    QFile::remove(MainForm::DropLogPath());
    DropOn(w->DesignSources(), Files({a, c}));
    EXPECT_TRUE(project.isEmpty());
    EXPECT_EQ(Left()->Count(), before + 1);
    // Only the DragEnter and skip lines are written; a drop the panel took never gets as far as
    // the HandleDropPaths line.
    ASSERT_EQ(LogLines().size(), 2);
    EXPECT_EQ(LogLines()[1].mid(15), "DragDrop skip(树已处理) paths=" + a + "|" + c);

    // The mark of the panel's own handling skips the drop anywhere.
    panelHandles = false;
    QMimeData* marked = Files({c});
    // The target is the editor and panelHandles is false again, so nothing but this mark can cause
    // the skip.
    marked->setData("tarvik_drop_handled", "1");
    DropOn(LeftEd()->viewport(), marked);
    EXPECT_EQ(Left()->Count(), before + 1);
    EXPECT_TRUE(LogLines().last().contains("DragDrop skip(树已处理) paths="));
}

TEST_F(DropWindow, AFolderOverTheLimitShowsTheNoticeOnce) {
    QDir().mkpath(dir.filePath("big"));
    for (int i = 0; i < 510; ++i) Write(QString("big/m%1.v").arg(i), "");
    // The log may already hold entries, so the test counts from here. 510 files are over the limit
    // of 500, which must give one notice and not one for each file.
    const size_t seen = prompt.Log().size();
    DropOn(LeftEd()->viewport(), Files({dir.filePath("big")}));
    ASSERT_EQ(prompt.Log().size(), seen + 1);
    EXPECT_EQ(prompt.Log().back().caption, "提示");
    EXPECT_EQ(prompt.Log().back().text, "文件数量超过 500 个，已截取前 500 个文件。\n建议选择更具体的子文件夹。");
    // The drop was on the editor, yet the folder's sources go to the project and not into tabs.
    EXPECT_EQ(project.size(), 500);
}

TEST_F(DropWindow, DragEnterAcceptsACopyUnlessThePanelRefuses) {
    const QString a = Write("a.v", "");
    auto enter = [&](QWidget* target) {
        std::unique_ptr<QMimeData> data(Files({a}));
        // This event goes straight to the widget, so its position is in the target's own
        // coordinates, unlike in DropOn.
        QDragEnterEvent e(target->rect().center(), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                          Qt::NoModifier);
        // Starting from a refused event, an accepted one can only be the handler's doing.
        e.ignore();
        QApplication::sendEvent(target, &e);
        return std::make_pair(e.isAccepted(), e.dropAction());
    };
    const auto onEditor = enter(LeftEd()->viewport());
    EXPECT_TRUE(onEditor.first);
    // The drag offers both copy and move; the handler has to choose copy.
    EXPECT_EQ(onEditor.second, Qt::CopyAction);
    ASSERT_FALSE(LogLines().isEmpty());
    EXPECT_EQ(LogLines().last().mid(15), "DragEnter 文件拖放 OK，Effect=Copy");

    ShowPanel();
    panelAccepts = false;
    EXPECT_FALSE(enter(w->DesignSources()).first);
    panelAccepts = true;
    EXPECT_TRUE(enter(w->DesignSources()).first);

    // No files: not for the file branch.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent plain(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    plain.ignore();
    QApplication::sendEvent(w.get(), &plain);
    EXPECT_FALSE(plain.isAccepted());
}
