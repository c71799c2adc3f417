/*
 * Exercises the parts of the file service that need no editor: finding a module name in source
 * text, file name and caption rules, the save button colours and the recent-files list. The first
 * three are static calls, mostly driven by tables. The recent-files tests share a fixture whose
 * callbacks write into lists and a counter; a test changes `recent` through the service, or
 * assigns it and then calls RefreshRecentMenu, and reads the result from the menu and those
 * records.
 */
#include "Shell/FileService.h"

#include "common/TestEnv.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

TEST(FileServiceNames, GetModuleName) {
    struct Case {
        const char* text;
        const char* name;
    };
    // The first real declaration wins. Comments are skipped, even between keyword and name, the
    // keyword is case-sensitive, and the "module" inside "endmodule" does not count. An escaped
    // identifier yields no name.
    const Case cases[] = {
        {"  module top #(\n  parameter W = 8\n) (input clk);", "top"},
        {"// module fake(a);\nmodule real_one(a, b);", "real_one"},
        {"module top\n(input a);", "top"},
        {"module\n  top #(\n  parameter W = 8) ();", "top"},
        {"macromodule /* c */ automatic\r\n  top;", "top"},
        {"module \\esc.v2 (a);", ""},
        {"\tmodule m;\nmodule n(x);", "m"},
        {"module top (a);", "top"},
        {"module  top#(8)", "top"},
        {"/* module c(a); */", ""},
        {"Module top(a);", ""},
        {"endmodule\nmodule second(a);\r\n", "second"},
        {"  // only a comment\n\n", ""},
        {"", ""},
        {"module 模块(a);", "模块"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileService::GetModuleName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name));
    }
    // The module name replaces the title only when the path is empty and the text declares a
    // module; otherwise the title comes back unchanged.
    EXPECT_EQ(FileService::AutoModuleFileName("new 1", "module fifo(a);", ""), "fifo.v");
    EXPECT_EQ(FileService::AutoModuleFileName("new 1", "module fifo(a);", "/x/a.v"), "new 1");
    EXPECT_EQ(FileService::AutoModuleFileName("new 1", "wire a;", ""), "new 1");
}

TEST(FileServiceNames, VerilogFilesAndCaptions) {
    for (const char* p : {"a.v", "/x/B.SV", "c.V"}) EXPECT_TRUE(FileService::IsVerilogFile(p)) << p;
    // Only the last suffix counts, so "a.v.bak" fails, and a bare "v" has no suffix at all.
    for (const char* p : {"", "a.vhd", "a.svh", "a.v.bak", "v"}) EXPECT_FALSE(FileService::IsVerilogFile(p)) << p;
    // Qt menus read a single & as a mnemonic marker, so it is doubled to show as itself.
    EXPECT_EQ(FileService::MenuCaption("a&b.v"), "a&&b.v");
}

TEST(FileServiceSaveColors, Table) {
    struct Case {
        bool activeDirty;
        int modified;
        bool save, saveAll;
    };
    // Save All looks at modified tabs besides the active one: {true, 1} leaves 1 - 1 = 0 and stays
    // plain, {true, 2} leaves one.
    const Case cases[] = {
        {false, 0, false, false}, {true, 1, true, false}, {true, 2, true, true},
        {false, 1, false, true},  {false, 2, false, true},
    };
    for (const Case& c : cases) {
        const auto r = FileService::ComputeSaveColors(c.activeDirty, c.modified);
        EXPECT_EQ(r.SaveDirty, c.save) << c.activeDirty << c.modified;
        EXPECT_EQ(r.SaveAllDirty, c.saveAll) << c.activeDirty << c.modified;
    }
}

class RecentFiles : public ::testing::Test {
protected:
    QMenu menu;
    QStringList recent;
    QStringList opened;
    QStringList status;
    int saves = 0;
    // The pane getters are empty, so tests here must keep to calls that need no tab manager.
    // `recent` is declared earlier because it must exist when the service is built.
    FileService service{{}, {}, [this](const QString& s) { status << s; }, [this] { ++saves; },
                        [this](const QString& p) { opened << p; }, [this] { return &menu; }, recent};

    QStringList Captions() const {
        QStringList out;
        for (QAction* a : menu.actions()) out << a->text();
        return out;
    }
};

TEST_F(RecentFiles, KeepsTheLastFiveNewestFirst) {
    service.RefreshRecentMenu();
    EXPECT_FALSE(menu.menuAction()->isEnabled());
    for (int i = 1; i <= 7; ++i) service.AddRecent(QStringLiteral("/p/f%1.v").arg(i));
    EXPECT_EQ(recent, QStringList({"/p/f7.v", "/p/f6.v", "/p/f5.v", "/p/f4.v", "/p/f3.v"}));
    EXPECT_EQ(saves, 7);
    // Adding a known path moves it to the front instead of duplicating it, so the list stays at
    // five.
    service.AddRecent("/p/f4.v");
    EXPECT_EQ(recent, QStringList({"/p/f4.v", "/p/f7.v", "/p/f6.v", "/p/f5.v", "/p/f3.v"}));
    EXPECT_TRUE(menu.menuAction()->isEnabled());
    EXPECT_EQ(Captions(), QStringList({"f4.v", "f7.v", "f6.v", "f5.v", "f3.v"}));
    // Exact comparison: another letter case is another entry.
    service.AddRecent("/p/F4.v");
    EXPECT_EQ(recent.first(), "/p/F4.v");
    EXPECT_EQ(recent.count("/p/f4.v"), 1);
}

TEST_F(RecentFiles, LoadedListIsNotTrimmedAndMenuFollowsIt) {
    recent = {"/a/1.v", "/a/2.v", "/a/3.v", "/a/4.v", "/a/5.v", "/a/6.v", "/a/7.v", "/a/8.v"};
    service.RefreshRecentMenu();
    EXPECT_EQ(menu.actions().size(), 8);
    // The limit applies on adding, not on refreshing: eight entries plus one are cut to five.
    service.AddRecent("/a/9.v");
    EXPECT_EQ(recent.size(), 5);
    EXPECT_EQ(menu.actions().size(), 5);
}

TEST_F(RecentFiles, ChoosingAnEntry) {
    const QString dir = TestEnv::Home() + "/recent";
    QDir().mkpath(dir);
    const QString there = dir + "/a&b.v";
    QFile f(there);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString gone = dir + "/gone.v";
    recent = {there, gone};
    service.RefreshRecentMenu();
    ASSERT_EQ(Captions(), QStringList({"a&&b.v", "gone.v"}));

    // The missing file goes first: it must only report its status and leave the list alone, so the
    // existing file can still be opened afterwards.
    menu.actions().at(1)->trigger();
    menu.actions().at(0)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(status, QStringList({QStringLiteral("⚠️ 文件不存在: ") + gone}));
    EXPECT_EQ(opened, QStringList({there}));
    EXPECT_EQ(recent, QStringList({there, gone}));  // the missing entry stays
}
