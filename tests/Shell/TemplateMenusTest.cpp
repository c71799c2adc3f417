// Template menus on the real window: the Insert menu, the folder submenus, template files and saving
// text as a user template or a template file.
#include "PanesFixture.h"

#include "Editor/TemplateLibrary.h"
#include "Editor/TemplateMenuBuilder.h"
#include "Editor/TemplateMenuRenderer.h"
#include "Platform/AppPaths.h"
#include "Base/ColorTheme.h"

#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>

namespace {

using namespace panes_test;
using Templates::TemplateLibrary;

// Drives the template features of the main window from the settings file through to the text
// inserted or saved. Each test puts the program, data and config roots into temporary folders,
// lets the base fixture set up the window, then triggers menu actions or calls the window directly
// and compares editor text, status text and files. Paths and template library are process-wide, so
// they must be set before the base set-up runs and are cleared again afterwards. A prompt answer
// has to be scripted before the action that asks for it.
class TemplateMenusTest : public PanesFixture {
protected:
    void SetUp() override {
        // A temporary folder that could not be created has an empty path, the same value TearDown
        // uses to clear a root, so the test stops here. After a fatal failure in SetUp, gtest
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(program.isValid() && config.isValid() && folder.isValid() && data.isValid());
        AppPaths::SetProgramDir(program.path());
        AppPaths::SetDataRoot(data.path());
        AppPaths::SetConfigRoot(config.path());
        // Templates kept from an earlier test would belong to another data folder.
        TemplateLibrary::Unload();
        // A derived fixture fills configText before calling this method; left empty, no
        // config.json is written. The file object dies at the end of the block, which flushes and
        // closes the file before the base set-up follows.
        if (!configText.isEmpty()) {
            QDir().mkpath(AppPaths::KorrinDir());
            QFile f(AppPaths::KorrinDir() + "/config.json");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(configText.toUtf8());
        }
        PanesFixture::SetUp();
        LeftEd()->SetText({});
    }
    void TearDown() override {
        // The base goes first, while the roots still point into the temporary folders, so closing
        // the window cannot reach the real ones.
        PanesFixture::TearDown();
        AppPaths::SetProgramDir({});
        AppPaths::SetDataRoot({});
        AppPaths::SetConfigRoot({});
        TemplateLibrary::Unload();
    }
    // Compares the whole caption including the ampersand of the mnemonic and gives null when no
    // entry matches.
    QMenu* TopMenu(const QString& caption) const {
        for (QAction* a : w->MenuBar()->actions())
            if (a->text() == caption) return a->menu();
        return nullptr;
    }
    // Refreshes the menu by hand because no test opens it. Tests that call TopMenu alone read the
    // entries of the last refresh.
    QMenu* InsertMenu() {
        QMenu* m = TopMenu("插入(&I)");
        w->RefreshInsertMenu(m);
        return m;
    }
    static QStringList Texts(QMenu* m) {
        QStringList out;
        for (QAction* a : m->actions()) out << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return out;
    }
    // Each file holds its own name as a comment, so inserted text tells which file it came from:
    // "blk.v" contains "// blk.v" and a line end.
    QStringList MakeFiles(const QStringList& names) {
        QStringList paths;
        for (const QString& n : names) paths << TestFiles::Write(folder, n, "// " + n.toUtf8() + "\n");
        return paths;
    }
    QString Status() const { return w->MainLabelText(); }

    QTemporaryDir program, config, folder, data;
    QString configText;
};

TEST_F(TemplateMenusTest, InsertMenuListsTemplatesAndFiles) {
    QStringList names;
    for (int i = 1; i <= 7; ++i) names << QStringLiteral("t%1.v").arg(i);
    w->SetMenuTemplateFiles(MakeFiles(names));
    const QStringList texts = Texts(InsertMenu());
    // The Alt number goes to the first five files: the fifth reads "Alt+5  t5.v", the sixth just
    // "t6.v".
    EXPECT_EQ(texts, (QStringList{"公共组件", "用户组件", "--", "Alt+1  t1.v", "Alt+2  t2.v", "Alt+3  t3.v", "Alt+4  t4.v",
                                  "Alt+5  t5.v", "t6.v", "t7.v"}));
    QMenu* menu = TopMenu("插入(&I)");
    // Nothing has been saved in the fresh data folder, so the submenu for user components is
    // disabled.
    EXPECT_FALSE(menu->actions()[1]->isEnabled());

    // The built-ins: 13 v#, a separator, 13 sv#, each tagged with its column offsets.
    QMenu* builtIns = menu->actions()[0]->menu();
    const QList<QAction*> entries = builtIns->actions();
    ASSERT_EQ(entries.size(), 27);
    EXPECT_TRUE(entries[13]->isSeparator());
    EXPECT_EQ(entries[0]->text().toStdString(), "v#m1   -   module");
    EXPECT_EQ(entries[14]->text().toStdString(), "sv#m1   -   module sv");
    // Column offsets depend on the menu's own font. With a widest trigger of 40 pixels and a dash
    // of 5, the dash starts at 40 + 24 = 64 and the name at 40 + 5 + 36 = 81.
    const QFontMetrics fm(builtIns->font());
    int widest = 0;
    for (const auto& t : TemplateLibrary::GetBuiltInTemplates()) widest = std::max(widest, fm.horizontalAdvance(t.Trigger));
    const auto tag = entries[0]->data().value<TemplateMenuBuilder::TemplateMenuTag>();
    EXPECT_EQ(tag.TriggerX, 8);
    EXPECT_EQ(tag.DashX, widest + 24);
    EXPECT_EQ(tag.NameX, widest + fm.horizontalAdvance('-') + 36);

    w->SetMenuTemplateFiles({});
    EXPECT_EQ(Texts(InsertMenu()).last().toStdString(), "(请先设置菜单模板路径)");
    EXPECT_FALSE(TopMenu("插入(&I)")->actions().last()->isEnabled());
}

// A typed trigger is replaced by its template, but a menu entry inserts at the caret and must
// leave the word there alone: "clk" stays and the text follows directly.
TEST_F(TemplateMenusTest, AMenuEntryInsertsIntoTheActivePaneAndKeepsTheWordBefore) {
    LeftEd()->SetText("wire clk");
    LeftEd()->DF(SB::SCI_DOCUMENTEND);
    QMenu* builtIns = InsertMenu()->actions()[0]->menu();
    builtIns->actions()[10]->trigger();  // v#cnt
    EXPECT_TRUE(LeftEd()->Text().startsWith("wire clkreg [7:0] cnt;"));
    EXPECT_EQ(Status().toStdString(), "📝 已插入模板: v#cnt — cnt");

    LeftEd()->SetReadOnly(true);
    InsertMenu()->actions()[0]->menu()->actions()[0]->trigger();
    EXPECT_EQ(Status().toStdString(), "模板插入失败：编辑器只读或无文件");
    LeftEd()->SetReadOnly(false);
}

TEST_F(TemplateMenusTest, FolderListsMatchVerilogFilesIgnoringCaseAndKeepTheirLimits) {
    QStringList names = {"A.V", "b.sv", "c.txt", "d.SV"};
    // Two-digit padding gives m00.v to m24.v, so name order and number order agree. With A.V, b.sv
    // and d.SV that makes 28 matching files, more than the limit of 20; c.txt is left out, which
    // puts d.SV third.
    for (int i = 0; i < 25; ++i) names << QStringLiteral("m%1.v").arg(i, 2, 10, QLatin1Char('0'));
    MakeFiles(names);
    QDir(folder.path()).mkdir("sub.v");
    const QStringList twenty = MainForm::LoadTemplateFilesFromPath(folder.path(), 20);
    ASSERT_EQ(twenty.size(), 20);
    EXPECT_EQ(QFileInfo(twenty[0]).fileName().toStdString(), "A.V");
    EXPECT_EQ(QFileInfo(twenty[1]).fileName().toStdString(), "b.sv");
    EXPECT_EQ(QFileInfo(twenty[2]).fileName().toStdString(), "d.SV");
    EXPECT_EQ(MainForm::LoadTemplateFilesFromPath(folder.path(), 5).size(), 5);
    // A missing folder and an empty path both give an empty list.
    EXPECT_TRUE(MainForm::LoadTemplateFilesFromPath(folder.filePath("missing"), 20).isEmpty());
    EXPECT_TRUE(MainForm::LoadTemplateFilesFromPath({}, 20).isEmpty());
}

TEST_F(TemplateMenusTest, FolderSubmenusSetAndUnset) {
    QMenu* settings = TopMenu("设置(&S)");
    QMenu* sub = settings->actions()[0]->menu();
    EXPECT_EQ(sub->title().toStdString(), "菜单模板路径...");
    // An unset folder shows one entry to choose it and a title ending in dots. Once set, the title
    // loses the dots and the entries become the path, a separator and the change action.
    EXPECT_EQ(Texts(sub), QStringList{"点击设置路径"});

    MakeFiles({"one.v", "two.v"});
    prompt.ExpectPath(folder.path());
    sub->actions()[0]->trigger();
    QTest::qWait(0);
    EXPECT_EQ(w->TemplatePath(), folder.path());
    EXPECT_EQ(sub->title().toStdString(), "菜单模板路径");
    EXPECT_EQ(Texts(sub), (QStringList{folder.path(), "--", "更改路径..."}));
    EXPECT_FALSE(sub->actions()[0]->isEnabled());
    EXPECT_EQ(w->MenuTemplateFiles().size(), 2);

    // A cancelled choice keeps the folder.
    prompt.ExpectPath({});
    // Index 2 is the change action, after the disabled path and the separator.
    sub->actions()[2]->trigger();
    QTest::qWait(0);
    EXPECT_EQ(w->TemplatePath(), folder.path());

    // The right-click folder is kept apart from the menu folder: it is still unset here, so its
    // first entry is the one that asks for a path.
    QMenu* right = settings->actions()[1]->menu();
    prompt.ExpectPath(folder.path());
    right->actions()[0]->trigger();
    QTest::qWait(0);
    EXPECT_EQ(right->title().toStdString(), "右键模板路径");
    EXPECT_EQ(w->RightClickTemplateFiles().size(), 2);
}

TEST_F(TemplateMenusTest, TemplateFileInsertion) {
    const QStringList files = MakeFiles({"blk.v"});
    LeftEd()->SetText("ab");
    // The caret stands between "a" and "b". The file goes in there and the caret stays at 1, in
    // front of the inserted text.
    LeftEd()->DF(SB::SCI_GOTOPOS, 1);
    w->InsertTemplate(files[0]);
    EXPECT_EQ(LeftEd()->Text().toStdString(), "a// blk.v\nb");
    EXPECT_EQ(LeftEd()->CurrentPosition(), 1);
    EXPECT_EQ(Status().toStdString(), "📄 已插入: blk.v");

    w->InsertTemplate(folder.filePath("gone.v"));
    EXPECT_TRUE(Status().contains("gone.v")) << Status().toStdString();

    LeftEd()->SetReadOnly(true);
    w->InsertTemplate(files[0]);
    LeftEd()->SetReadOnly(false);
    EXPECT_EQ(LeftEd()->Text().toStdString(), "a// blk.v\nb");
    EXPECT_EQ(Status().toStdString(), "模板插入失败：编辑器只读或无文件");
}

// A divider brings its own line break before and after, even in an empty document. After "x" the
// text is 1 + 1 + 2 + 60 + 1 = 65 characters, and the caret ends behind the last one.
TEST_F(TemplateMenusTest, DividerLines) {
    LeftEd()->SetText("x");
    LeftEd()->DF(SB::SCI_DOCUMENTEND);
    w->InsertDivider(LeftEd(), "insert_divider_double");
    EXPECT_EQ(LeftEd()->Text(), "x\n//" + QString(60, '=') + "\n");
    EXPECT_EQ(LeftEd()->CurrentPosition(), LeftEd()->TextLength());
    LeftEd()->SetText({});
    w->InsertDivider(LeftEd(), "insert_divider_single");
    EXPECT_EQ(LeftEd()->Text(), "\n//" + QString(60, '-') + "\n");
}

TEST_F(TemplateMenusTest, SavingTextAsAUserComponent) {
    struct Row {
        QString text, title;
        std::string status;
    };
    // The rows follow three refusals: blank text, no valid trigger comment at the top, and no code
    // below that comment. The last two rows are saved; without a name after the trigger, the
    // trigger serves as the name, and a tab title is only added to the message.
    const Row rows[] = {
        {"  \n", "", "⚠️ 内容为空，无法保存为用户组件"},
        {"reg a;", "", "⚠️ 格式不符合：请在代码首部注释写 // v#xxx - 名称（v#/sv# 开头），注释缺失或格式不对不保存"},
        {"// v#x - only\n\n", "", "⚠️ 触发词注释外没有代码内容，无法保存为用户组件"},
        {"// v#fifo - 同步FIFO\nreg [7:0] mem;\n", "", "📦 已保存为用户组件: v#fifo — 同步FIFO"},
        {"// v#top\nwire w;", "top.v", "📦 已保存为用户组件: v#top — v#top（来自标签 top.v）"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        w->SaveUserComponentCore(r.text, r.title);
        EXPECT_EQ(Status().toStdString(), r.status);
    }
    // At once available to typing and to the menus.
    Type(LeftEd(), "v#fifo");
    // Only the code is inserted, without the trigger comment and the final line end.
    EXPECT_EQ(LeftEd()->Text().toStdString(), "reg [7:0] mem;");
    EXPECT_EQ(Texts(InsertMenu()->actions()[1]->menu()).size(), 2);

    // A selection, and a failing save.
    LeftEd()->SetText({});
    w->SaveSelectionAsUserComponent(LeftEd());
    EXPECT_EQ(Status().toStdString(), "⚠️ 请先选中代码块再保存为用户组件");
    // The user's templates folder (in the data folder) is a plain file.
    ASSERT_TRUE(QDir(data.filePath("tarvik/templates")).removeRecursively());
    TestFiles::Write(data, "tarvik/templates", "plain");
    w->SaveUserComponentCore("// v#y - y\nbody", {});
    EXPECT_TRUE(Status().startsWith("⚠️ 保存失败: ")) << Status().toStdString();
    // The 26 built-ins and the two saved components make 28, so the failed v#y has not stayed in
    // memory.
    EXPECT_EQ(TemplateLibrary::Templates().size(), 28);
    EXPECT_EQ(TestFiles::Read(data.filePath("tarvik/templates")), "plain");
}

TEST_F(TemplateMenusTest, SavingATabAsATemplateFile) {
    TabInfo tab;
    tab.Title = "top";
    tab.Text = "module top;\nendmodule\n";
    w->SaveAsTemplate(tab);
    EXPECT_EQ(Status().toStdString(), "⚠️ 请先设置模板路径（设置 → 模板路径设置）");
    prompt.ExpectPath(folder.path());
    w->SetTemplatePath();
    w->SaveAsTemplate(tab);
    EXPECT_EQ(Status().toStdString(), "💾 已保存为模板: top.v");
    EXPECT_EQ(TestFiles::Read(folder.filePath("top.v")), "module top;\nendmodule\n");
    // "top" was given the ending .v, but a title that already ends in .SV keeps it, whatever its
    // case.
    tab.Title = "top.SV";
    w->SaveAsTemplate(tab);
    EXPECT_TRUE(QFile::exists(folder.filePath("top.SV")));
    // The folders in this title do not exist below the template folder, so the save fails and is
    // reported.
    tab.Title = "no/such/dir/x";
    w->SaveAsTemplate(tab);
    EXPECT_TRUE(Status().startsWith("❌")) << Status().toStdString();
}

TEST_F(TemplateMenusTest, DropDownsPaintInTheThemeColours) {
    QMenu* edit = TopMenu("编辑(&E)");
    // The menu has never been shown, so it needs its style and size before it can be grabbed.
    edit->ensurePolished();
    edit->adjustSize();
    const QImage image = edit->grab().toImage();
    const QColor bg = Theme::ColorTheme::Current().ToolbarBg;
    const QRect first = edit->actionGeometry(edit->actions()[0]);
    // Three pixels from the entry's right edge at mid height, to read the background and not the
    // caption.
    EXPECT_EQ(image.pixelColor(first.right() - 3, first.center().y()).rgb(), bg.rgb());
}

// Starts the window with a template folder already in its settings. Files and configText have to
// be ready before the base SetUp, which writes config.json and then brings up the window.
class TemplateMenusConfigTest : public TemplateMenusTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        MakeFiles({"first.v", "second.sv"});
        // The path goes into the JSON unescaped, which works because Qt writes paths with forward
        // slashes.
        configText = QStringLiteral("{\"template_path\":\"%1\"}").arg(folder.path());
        TemplateMenusTest::SetUp();
    }
};

TEST_F(TemplateMenusConfigTest, TheSettingsFolderFeedsAltOne) {
    EXPECT_EQ(w->MenuTemplateFiles().size(), 2);
    QMenu* sub = TopMenu("设置(&S)")->actions()[0]->menu();
    EXPECT_EQ(sub->title().toStdString(), "菜单模板路径");
    LeftEd()->setFocus();
    // Alt+1 takes the first file of the list, first.v, without the Insert menu being refreshed or
    // opened.
    QTest::keyClick(LeftEd(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(LeftEd()->Text().toStdString(), "// first.v\n");
}

}  // namespace
