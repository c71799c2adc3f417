/*
 * Checks how the interface preferences are read from their JSON file and written back. LoadFrom
 * resets the static values, puts a given text on disk or leaves no file, loads, and returns a copy
 * to compare. The values and the config file are shared by the tests here, and Load works once
 * until ResetForTests is called, so a check that skips the reset would see the values of the one
 * before.
 */
#include "Base/UiPrefs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using Theme::UiPrefs;

namespace {

struct Prefs {
    int size;
    bool instance;
    bool lineNumbers;
};

// A null pointer means no file, which differs from a file with empty text. The old file is removed
// first, so that the null case does not read what the previous case wrote.
Prefs LoadFrom(const QByteArray* text) {
    UiPrefs::ResetForTests();
    QFile::remove(UiPrefs::ConfigPath());
    if (text) {
        QDir().mkpath(QFileInfo(UiPrefs::ConfigPath()).absolutePath());
        QFile f(UiPrefs::ConfigPath());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*text);
    }
    UiPrefs::Load();
    // The order must follow the fields of Prefs, since two of them are bool and a swap would
    // compile.
    return {UiPrefs::TreeFontSize, UiPrefs::TreeShowInstance, UiPrefs::ShowRightLineNumbers};
}

}  // namespace

TEST(UiPrefs, ReadsEachKeyOfTheJsonObject) {
    struct Case {
        const char* text;  // null: no file
        Prefs expected;
    };
    // 11, true, true are the defaults that remain where a key is not taken. Sizes 9, 10 and 12 are
    // accepted, 8 and 13 are not. A bad value costs its own key, but a syntax error such as FALSE
    // or a trailing comma costs the whole file.
    const Case cases[] = {
        {nullptr, {11, true, true}},
        {"{}", {11, true, true}},
        {R"({"treeFontSize":9,"treeShowInstance":false,"showRightLineNumbers":false})", {9, false, false}},
        {R"({"treeFontSize" : 12 , "showRightLineNumbers" :true})", {12, true, true}},
        {R"({"treeFontSize":8})", {11, true, true}},
        {R"({"treeFontSize":13})", {11, true, true}},
        {R"({"treeShowInstance":FALSE})", {11, true, true}},
        // A key given twice: the JSON reader's answer, the last.
        {R"({"treeFontSize":10,"treeFontSize":12})", {12, true, true}},
        // Too large for 32 bits: that key is not taken, the others are.
        {R"({"treeFontSize":99999999999,"treeShowInstance":false,"showRightLineNumbers":false})", {11, false, false}},
        {R"({"treeFontSize":10.5,"treeShowInstance":"no","showRightLineNumbers":0})", {11, true, true}},
        // No JSON object, or the keys not at its top: nothing is taken.
        {R"({"treeFontSize":10,"treeShowInstance":false,})", {11, true, true}},
        {R"({"other":{"treeFontSize":10,"treeShowInstance":false}})", {11, true, true}},
        {R"([{"treeFontSize":10}])", {11, true, true}},
    };
    for (const Case& c : cases) {
        const QByteArray text = c.text ? QByteArray(c.text) : QByteArray();
        const Prefs p = LoadFrom(c.text ? &text : nullptr);
        EXPECT_EQ(p.size, c.expected.size) << (c.text ? c.text : "<no file>");
        EXPECT_EQ(p.instance, c.expected.instance) << (c.text ? c.text : "<no file>");
        EXPECT_EQ(p.lineNumbers, c.expected.lineNumbers) << (c.text ? c.text : "<no file>");
    }
    UiPrefs::ResetForTests();
}

TEST(UiPrefs, LoadsOnceAndSavesTheOneLineShape) {
    const QByteArray text = R"({"treeFontSize":10})";
    LoadFrom(&text);
    // The saved line mixes three origins: 10 from the file, false set here, and true as the
    // untouched default.
    UiPrefs::TreeShowInstance = false;
    ASSERT_TRUE(UiPrefs::Save());
    QFile f(UiPrefs::ConfigPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), R"({"treeFontSize":10,"treeShowInstance":false,"showRightLineNumbers":true})");
    f.close();

    // Later loads do nothing, even when the file changed.
    UiPrefs::TreeFontSize = 12;
    // The file still says 10, so a second read would show up as 10 instead of 12.
    UiPrefs::Load();
    EXPECT_EQ(UiPrefs::TreeFontSize, 12);
    UiPrefs::ResetForTests();
    QFile::remove(UiPrefs::ConfigPath());
}
