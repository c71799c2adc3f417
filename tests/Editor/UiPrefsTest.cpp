// ui.json read back: what Save writes comes back, and a file that is no such JSON object leaves
// each preference it does not give at its default.
#include "Base/UiPrefs.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Theme::UiPrefs;

TEST(UiPrefs, ReadsWhatItWroteAndNothingElse) {
    QTemporaryDir dir;
    AppPaths::SetConfigRoot(dir.path());
    UiPrefs::ResetForTests();
    UiPrefs::TreeFontSize = 10;
    UiPrefs::TreeShowInstance = false;
    UiPrefs::ShowRightLineNumbers = false;
    ASSERT_TRUE(UiPrefs::Save());
    UiPrefs::ResetForTests();
    UiPrefs::Load();
    EXPECT_EQ(UiPrefs::TreeFontSize, 10);
    EXPECT_FALSE(UiPrefs::TreeShowInstance);
    EXPECT_FALSE(UiPrefs::ShowRightLineNumbers);

    struct Row {
        const char* text;
        int size;
        bool instance;
        bool lines;
    } rows[] = {
        {R"({"treeFontSize": 12, "showRightLineNumbers": false})", 12, true, false},
        {R"({"treeFontSize": 13, "treeShowInstance": false})", 11, false, true},   // out of range
        {R"({"treeFontSize": 10.5, "treeShowInstance": "no"})", 11, true, true},   // wrong kinds
        {R"({"treeFontSize": 99999999999999999999})", 11, true, true},             // no 32-bit number
        {R"({"treeFontSize": 10,})", 11, true, true},                              // no JSON
        {R"({"other": {"treeFontSize": 10}})", 11, true, true},                    // not at the top
        {R"([10, false])", 11, true, true},
        {"", 11, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QFile f(UiPrefs::ConfigPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(row.text);
        f.close();
        UiPrefs::ResetForTests();
        UiPrefs::Load();
        EXPECT_EQ(UiPrefs::TreeFontSize, row.size);
        EXPECT_EQ(UiPrefs::TreeShowInstance, row.instance);
        EXPECT_EQ(UiPrefs::ShowRightLineNumbers, row.lines);
    }
    UiPrefs::ResetForTests();
    AppPaths::SetConfigRoot({});
}
