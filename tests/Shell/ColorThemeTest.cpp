/*
 * Checks the colour theme class against literal values: built-in palettes, property lists, derived
 * colours, hex parsing, and the files holding custom colours, the active name and saved themes.
 * Plain cases work on theme values they create themselves. Fixture cases share one live theme and
 * one folder on disk, so both are put back to defaults before and after each of them. Their usual
 * path is to write a file or change a colour, call the theme's static functions, then compare hex
 * text, file bytes and a count of change notifications.
 */
#include "Base/ColorTheme.h"
#include "common/TestEnv.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using Theme::ColorTheme;

namespace {

// Key, then the colour in 默认主题, 亮色主题, 暗色主题, 清新主题.
const char* const kGolden = R"(
VerilogComment #00FF00 #008000 #6A9955 #98C379
VerilogNumber #B5CEA8 #00875F #B5CEA8 #D19A66
VerilogKeyword #FF6600 #1F6FEB #569CD6 #C586C0
VerilogKeywordDir #FF6600 #1F6FEB #569CD6 #569CD6
VerilogKeywordType #FF6600 #1F6FEB #569CD6 #FF7B72
VerilogKeywordSv #FF6600 #1F6FEB #569CD6 #79C0FF
VerilogKeywordPrim #FF6600 #1F6FEB #569CD6 #DCDCAA
SignalHighlight #64B4FF #B8D4FF #FFEEB4 #FFEEB4
JumpHighlight #FFFF8C #FFE8A0 #FFD88A #FFD88A
MatchHighlight #FFFF8C #FFE8A0 #FFD88A #FFD88A
PreprocColor #FF6CFF #FF6CFF #FF6CFF #FF6CFF
PreprocDeadClr #2F7D4F #1B5E20 #2F7D4F #2F7D4F
XdcKeyword #FF6600 #1F6FEB #569CD6 #569CD6
XdcAttr #C8C8C8 #434343 #D4D4D4 #D19A66
XdcIostd #78C878 #2E8B57 #4EC9B0 #4EC9B0
XdcPin #FFEB3C #9C6500 #FFD88A #E5C07B
XdcSignal #B4B464 #5F6B00 #C8A06E #C8A06E
XdcVivado #569CD6 #1F6FEB #569CD6 #61AFEF
XdcQuartus #B873DB #7C3E9B #B886E0 #B886E0
EditorBg #000000 #FFFFFF #1E1E1E #121314
EditorFg #E6E6E6 #1F1F1F #D4D4D4 #BBBEBF
CaretColor #FFFFFF #1F1F1F #AEAFAD #C8C8C8
CaretLineBg #282828 #EFF4FA #2A2D2E #1D1F22
LineNumBg #2D2D2D #F5F5F5 #3C3C3C #151719
LineNumFg #C8C8C8 #9E9E9E #858585 #6A6E75
CheckedBtnFg #FF8C00 #C65A0A #FF8C00 #FF8C00
HoverBtnFg #5AC878 #329650 #5AC878 #5AC878
SelectionBg #374B69 #ADD6FF #264F78 #264F78
SelectionFg #D4D4D4 #1F1F1F #F0F0F0 #F0F0F0
PanelBg #1E1E1E #F0F0F0 #252526 #1B1D1F
TabActiveBg #464646 #FFFFFF #464646 #464646
TabInactiveBg #323232 #DCDCDC #232323 #181A1B
TabTextFg #AAAAAA #444444 #CCCCCC #BBBEBF
TabActiveFg #6EB96E #00824B #6EB96E #6EB96E
TabDimFg #8C8C8C #999999 #808080 #6A6E75
TabDirtyFg #FFD75A #C77700 #E2C08D #E2C08D
TreeBg #000000 #FFFFFF #1E1E1E #121314
TreeFg #DCDCDC #2D2D2D #D4D4D4 #BBBEBF
MainTitleBarBg #282828 #B4B4B4 #2D2D2E #1B1D1F
MainTitleBarFg #D2D2D2 #3C3C3C #D2D2D2 #D2D2D2
TitleBarBg #252526 #E6E6E6 #3C3C3C #1B1D1F
TitleBarFg #CCCCCC #3A3A3A #CCCCCC #BBBEBF
ToolbarBg #2D2D30 #F0F0F0 #2D2D30 #1B1D1F
ToolbarFg #DCDCDC #323232 #D2D2D2 #D2D2D2
StatusBg #2D2D30 #F0F0F0 #2D2D30 #1B1D1F
StatusFg #C8C8C8 #323232 #C8C8C8 #C8C8C8
)";

// Clean deletes this folder with everything in it, so while these tests run it must not point at a
// folder holding real user data.
QString Tarvik() { return AppPaths::TarvikDir(); }

// Returns void because ASSERT_TRUE needs a plain return. A failed open leaves only this helper;
// the calling test carries on. Opening with WriteOnly empties an existing file, so rows of a table
// can reuse one path.
void WriteFile(const QString& path, const QByteArray& bytes) {
    // Clean removes the whole tree, so the parent folders usually don't exist yet, and open would
    // not create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// The marker text tells a file that can't be opened from an empty one, which would otherwise both
// read as no bytes.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Looks the key up by exact name. An unknown key yields text that no colour can equal, so a
// misspelt row fails with a readable message.
QString Hex(const ColorTheme& t, const QString& key) {
    for (const auto& p : ColorTheme::AllProps())
        if (p.PropertyName == key) return ColorTheme::ToHex(p.Get(t));
    return "<no key>";
}

// Every case starts from no files and the default colours in the live theme.
class ThemeFiles : public ::testing::Test {
protected:
    // Cleaning before as well as after keeps leftovers of an aborted run out of the first fixture
    // case.
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }
    static void Clean() {
        // The files must go before Reload, which reads the theme file again; in the other order
        // the live theme would keep the last case's colours.
        QDir(Tarvik()).removeRecursively();
        ColorTheme::Reload();
    }
    // Counts ThemeChanged on the live theme while the fixture lives.
    int changes = 0;
    // Subscribes at construction, before SetUp runs, so the zero counts expected later also prove
    // that Reload raises nothing. GoogleTest builds a new fixture per case, so the count starts at
    // 0 each time.
    int token = ColorTheme::Current().ThemeChanged.Subscribe([this] { ++changes; });
    // The callback holds this fixture's address and the live theme outlives it, so a callback left
    // behind would write to a destroyed object.
    ~ThemeFiles() override { ColorTheme::Current().ThemeChanged.Unsubscribe(token); }
};

}  // namespace

TEST(ColorTheme, BuiltinThemesMatchTheGoldenTable) {
    const auto builtins = ColorTheme::BuiltinThemes();
    // Asserted rather than expected, because the lines below index four elements.
    ASSERT_EQ(builtins.size(), 4u);
    EXPECT_EQ(builtins[0].first, "默认主题");
    EXPECT_EQ(builtins[1].first, "亮色主题");
    EXPECT_EQ(builtins[2].first, "暗色主题");
    EXPECT_EQ(builtins[3].first, "清新主题");
    // The order must follow the table's colour columns, since one column number indexes both this
    // array and the built-in list.
    const ColorTheme themes[4] = {ColorTheme::CreateDefault(), ColorTheme::CreateLightTheme(),
                                  ColorTheme::CreateDark2Theme(), ColorTheme::CreateVscodeTheme()};
    QStringList keys;
    // Skipping empty parts drops the line break right after the opening of the raw string.
    for (const QString& line : QString::fromUtf8(kGolden).split('\n', Qt::SkipEmptyParts)) {
        // Splits on single spaces, so a doubled space in the table gives a sixth field and fails
        // the size check.
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 5);
        keys << f[0];
        for (int col = 0; col < 4; ++col) {
            // Field 0 is the key, hence the offset of one: for EditorBg, column 2 reads field 3,
            // #1E1E1E. Both the named factory and the function stored in the built-in list are
            // checked, so a name paired with the wrong factory shows up.
            EXPECT_EQ(Hex(themes[col], f[0]), f[col + 1]) << f[0].toStdString() << " in " << builtins[col].first.toStdString();
            EXPECT_EQ(Hex(builtins[col].second(), f[0]), f[col + 1]);
        }
    }
    ASSERT_EQ(keys.size(), 46);

    // The stored order is the written member order, and it is the table's order.
    QStringList propOrder;
    for (const auto& p : ColorTheme::AllProps()) propOrder << p.PropertyName;
    EXPECT_EQ(propOrder, keys);
}

// Entries is the first 40 of the 46 properties, in the same order; TitleBarBg to StatusFg are left
// out.
TEST(ColorTheme, EntriesAreGroupedAndAddressTheirOwnProperty) {
    const auto& entries = ColorTheme::Entries();
    ASSERT_EQ(entries.size(), 40u);
    QStringList groups;
    QList<int> sizes;
    for (const auto& e : entries) {
        // Counts runs of neighbouring entries. A group split in two would be listed twice and fail
        // the comparison of group names below.
        if (groups.isEmpty() || groups.last() != e.Group) {
            groups << e.Group;
            sizes << 0;
        }
        ++sizes.last();
        // The entry's index comes from its address, so the loop must bind by reference and the
        // entries must lie in contiguous storage.
        EXPECT_EQ(e.PropertyName, ColorTheme::AllProps()[&e - &entries[0]].PropertyName);
        // Set writes the same property Get reads, and no other.
        ColorTheme t = ColorTheme::CreateDefault();
        // The probe colour must differ from every default colour; if one were already #010203, the
        // count of changed properties would come out as 0.
        e.Set(t, QColor(1, 2, 3));
        EXPECT_EQ(e.Get(t), QColor(1, 2, 3)) << e.PropertyName.toStdString();
        int changed = 0;
        for (const auto& p : ColorTheme::AllProps())
            changed += p.Get(t) != p.Get(ColorTheme::CreateDefault());
        EXPECT_EQ(changed, 1) << e.PropertyName.toStdString();
    }
    EXPECT_EQ(groups, QStringList({"Verilog 关键词", "XDC 关键词", "主题色"}));
    // The sizes add up to the 40 entries, and the first group fills indexes 0 to 11, so entry 12
    // below opens the second group.
    EXPECT_EQ(sizes, QList<int>({12, 7, 21}));
    EXPECT_EQ(entries[0].DisplayName, "注释");
    EXPECT_EQ(entries[12].DisplayName, "TCL 命令");
}

TEST(ColorTheme, DerivedColours) {
    struct Case { QColor editorBg, lineNumBg; QString expected; };
    // When both backgrounds are equal the line number one is shifted to stay visible: black rises
    // by 10 per channel to 0A, white drops by 12 to F3. When they differ it is returned unchanged.
    for (const Case& c : {Case{QColor("#000000"), QColor("#000000"), "#0A0A0A"},
                          Case{QColor("#FFFFFF"), QColor("#FFFFFF"), "#F3F3F3"},
                          Case{QColor("#000000"), QColor("#123456"), "#123456"}}) {
        ColorTheme t = ColorTheme::CreateDefault();
        t.EditorBg = c.editorBg;
        t.LineNumBg = c.lineNumBg;
        EXPECT_EQ(ColorTheme::ToHex(t.EffectiveLineNumBg()), c.expected);
    }
    struct Div { QString toolbar, expected; };
    // A dark toolbar gets a lighter divider: 2D to 4C and 30 to 4F are both up 31. A light one is
    // scaled to three quarters: 240 gives 180 (B4) and 255 gives 191 (BF). Two light rows are
    // needed to tell scaling from subtracting a fixed 60. Spaces in the expected text are removed
    // before comparing.
    for (const Div& d : {Div{"#2D2D30", "#4C4C4F"}, Div{"#F0F0F0", "#B4B4B4"}, Div{"#FFFFFF", "#BF BF BF"}}) {
        ColorTheme t = ColorTheme::CreateDefault();
        t.ToolbarBg = QColor(d.toolbar);
        EXPECT_EQ(ColorTheme::ToHex(t.DividerBg()), QString(d.expected).remove(' ')) << d.toolbar.toStdString();
    }
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::CreateDefault().DividerBg()), "#4C4C4F");
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::CreateLightTheme().DividerBg()), "#B4B4B4");
}

TEST(ColorTheme, ParseHex) {
    struct Case { const char* text; const char* expected; };  // null: refused
    // Outer blanks and any number of leading # signs are dropped, then exactly six hex digits must
    // remain, in either case. "#12 456" has six characters left but is refused for the inner
    // blank.
    for (const Case& c : {Case{"#1A2b3C", "#1A2B3C"}, Case{"  #00ff00  ", "#00FF00"}, Case{"###ABCDEF", "#ABCDEF"},
                          Case{"ABCDEF", "#ABCDEF"}, Case{"", nullptr}, Case{"   ", nullptr}, Case{"#12345", nullptr},
                          Case{"#1234567", nullptr}, Case{"0x123456", nullptr}, Case{"#GG0000", nullptr},
                          Case{"#12 456", nullptr}}) {
        const auto c2 = ColorTheme::ParseHex(QString::fromUtf8(c.text));
        if (!c.expected) {
            EXPECT_FALSE(c2.has_value()) << c.text;
        } else {
            // Must stop the case here, since the next line dereferences the optional.
            ASSERT_TRUE(c2.has_value()) << c.text;
            EXPECT_EQ(ColorTheme::ToHex(*c2), c.expected);
        }
    }
}

TEST_F(ThemeFiles, ThemeJsonIsOverlaidOnTheDefault) {
    struct Case { const char* text; const char* editorBg; const char* editorFg; };
    // Each row overwrites the file and loads from the defaults again, so nothing carries over.
    // Keys match by exact case, values of the wrong length are ignored, the last duplicate wins,
    // and unknown keys do no harm. The last row shows that pairs are found outside "custom" and
    // with blanks around the colon.
    for (const Case& c : {
             Case{"{}", "#000000", "#E6E6E6"},
             Case{"not json at all", "#000000", "#E6E6E6"},
             Case{R"({"version":1,"custom":{"EditorBg":"#102030"}})", "#102030", "#E6E6E6"},
             Case{R"({"custom":{"editorbg":"#102030"}})", "#000000", "#E6E6E6"},
             Case{R"({"custom":{"EditorBg":"#10203"}})", "#000000", "#E6E6E6"},
             Case{R"({"custom":{"EditorBg":"#1020304"}})", "#000000", "#E6E6E6"},
             Case{R"({"custom":{"EditorBg":"#111111","EditorBg":"#222222"}})", "#222222", "#E6E6E6"},
             Case{"{\"EditorFg\" :\n \"#abcdef\", \"Nope\":\"#123456\"}", "#000000", "#ABCDEF"},
         }) {
        WriteFile(ColorTheme::ConfigPath(), c.text);
        const ColorTheme t = ColorTheme::Load();
        EXPECT_EQ(ColorTheme::ToHex(t.EditorBg), c.editorBg) << c.text;
        EXPECT_EQ(ColorTheme::ToHex(t.EditorFg), c.editorFg) << c.text;
    }
    // A hand edit reaches the live theme on the next start, without replacing the instance.
    ColorTheme* before = &ColorTheme::Current();
    WriteFile(ColorTheme::ConfigPath(), R"({"version":1,"custom":{"EditorBg":"#102030"}})");
    ColorTheme::Reload();
    EXPECT_EQ(&ColorTheme::Current(), before);
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorBg), "#102030");
}

TEST_F(ThemeFiles, SaveWritesOnlyTheDifferingColours) {
    ASSERT_TRUE(ColorTheme::CreateDefault().Save());
    EXPECT_EQ(ReadFile(ColorTheme::ConfigPath()), R"({"version":1,"custom":{}})");

    ColorTheme t = ColorTheme::CreateDefault();
    // Set in the reverse of the stored order on purpose: the file must list VerilogComment first,
    // so its order comes from the property list and not from the assignments.
    t.StatusFg = QColor(1, 2, 3);
    t.VerilogComment = QColor(0xAB, 0xCD, 0xEF);
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(ReadFile(ColorTheme::ConfigPath()),
              R"({"version":1,"custom":{"VerilogComment":"#ABCDEF","StatusFg":"#010203"}})");
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Load().StatusFg), "#010203");
}

TEST_F(ThemeFiles, ReadActive) {
    EXPECT_EQ(ColorTheme::ReadActive(), "默认主题");  // no file
    EXPECT_EQ(ColorTheme::ActiveName(), "默认主题");
    struct Case { QByteArray text; QString expected; };
    // Outer whitespace is trimmed and certain decorated names map to the built-in ones, but only
    // as a whole: one extra x keeps the text as it is. An empty file gives an empty name, unlike
    // an absent file, which gives the default.
    for (const Case& c : {Case{"亮色主题（推荐）\r\n", "亮色主题"}, Case{"主题1（默认暗色）", "默认主题"},
                          Case{"暗色主题2（推荐）", "暗色主题"}, Case{"", ""}, Case{"  my theme \n", "my theme"},
                          Case{"亮色主题（推荐）x", "亮色主题（推荐）x"}}) {
        WriteFile(ColorTheme::ActivePath(), c.text);
        EXPECT_EQ(ColorTheme::ReadActive(), c.expected) << c.text.toStdString();
    }
}

TEST_F(ThemeFiles, ApplyResetAndImportChangeTheLiveThemeAndRaiseOnce) {
    ColorTheme* live = &ColorTheme::Current();

    // Built-in names must match exactly; neither a prefix nor a trailing blank is accepted, and a
    // refusal raises nothing.
    EXPECT_FALSE(ColorTheme::ApplyBuiltin("清新"));
    EXPECT_FALSE(ColorTheme::ApplyBuiltin("暗色主题 "));
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(ColorTheme::ApplyBuiltin("暗色主题"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ColorTheme::ActiveName(), "暗色主题");
    EXPECT_EQ(ReadFile(ColorTheme::ActivePath()), "暗色主题");
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorBg), "#1E1E1E");
    ColorTheme::Reload();  // theme.json holds the applied colours
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorBg), "#1E1E1E");

    // A saved theme lacking keys keeps the current colours for them.
    WriteFile(ColorTheme::ThemesDir() + "/partial.json", R"({"version":1,"custom":{"EditorFg":"#010101"}})");
    ASSERT_TRUE(ColorTheme::ApplyTheme("partial"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorFg), "#010101");
    // Still the dark theme's background. Load would have started from the default and given
    // #000000 here.
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorBg), "#1E1E1E");
    EXPECT_EQ(ColorTheme::ActiveName(), "partial");
    EXPECT_FALSE(ColorTheme::ApplyTheme("missing"));
    EXPECT_EQ(changes, 2);

    // Saving raises nothing: no colour changed.
    ASSERT_TRUE(ColorTheme::SaveThemeAs("mine"));
    EXPECT_EQ(changes, 2);

    const QString exported = TestEnv::Home() + "/out/tarvik_theme.json";
    QDir().mkpath(TestEnv::Home() + "/out");
    ASSERT_TRUE(ColorTheme::Current().Export(exported));
    // Besides raising once, the reset rewrites both files, so the default survives a restart. It
    // also puts EditorFg back to #E6E6E6, so #010101 after the import can only come from the
    // exported file.
    ColorTheme::Current().ResetToDefault();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(ReadFile(ColorTheme::ConfigPath()), R"({"version":1,"custom":{}})");
    EXPECT_EQ(ReadFile(ColorTheme::ActivePath()), "默认主题");
    EXPECT_EQ(ColorTheme::ActiveName(), "默认主题");

    ASSERT_TRUE(ColorTheme::Current().Import(exported));
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(ColorTheme::ToHex(ColorTheme::Current().EditorFg), "#010101");
    EXPECT_EQ(ColorTheme::ActiveName(), "默认主题");  // import keeps the active name
    EXPECT_FALSE(ColorTheme::Current().Import(TestEnv::Home() + "/out/none.json"));
    EXPECT_EQ(changes, 4);

    EXPECT_EQ(&ColorTheme::Current(), live);
}

TEST_F(ThemeFiles, SavedThemesAndNames) {
    // A direct field assignment notifies nobody, which is why the change count is still 0 further
    // down.
    ColorTheme::Current().EditorBg = QColor(0x12, 0x34, 0x56);
    ASSERT_TRUE(ColorTheme::SaveThemeAs("  x  "));
    EXPECT_EQ(ColorTheme::ActiveName(), "x");
    EXPECT_EQ(ReadFile(ColorTheme::ActivePath()), "x");
    const QString saved = QString::fromUtf8(ReadFile(ColorTheme::ThemesDir() + "/x.json"));
    ASSERT_TRUE(saved.startsWith(R"({"version":1,"custom":{)")) << saved.toStdString();
    ASSERT_TRUE(saved.endsWith("}}"));
    QStringList written;
    for (const auto& [key, value] : ColorTheme::ParseCustom(saved).asKeyValueRange()) written << key;
    // A named theme stores all 46 colours, whereas Save writes just those that differ from the
    // default. Applying it therefore leaves no colour of the previous theme behind.
    EXPECT_EQ(written.size(), 46);
    QString expected = R"({"version":1,"custom":{)";
    for (const auto& p : ColorTheme::AllProps()) {
        // Comparing addresses finds the first property, so the comma goes between pairs and not
        // before the first.
        if (&p != &ColorTheme::AllProps()[0]) expected += ',';
        expected += '"' + p.PropertyName + "\":\"" + ColorTheme::ToHex(p.Get(ColorTheme::Current())) + '"';
    }
    EXPECT_EQ(saved, expected + "}}");
    EXPECT_TRUE(saved.contains(R"("EditorBg":"#123456")"));

    // Names that are not a plain file name save, apply and delete nothing.
    WriteFile(Tarvik() + "/evil.json", R"({"custom":{"EditorBg":"#FFFFFF"}})");
    // Covers separators of both kinds, dot names, blank names and control characters. The active
    // name is checked after each row, since a refused call must not switch it.
    for (const QString& bad : QStringList{"a/b", "..", ".", "", "   ", "../evil", "a\\b", "a\nb", QString("x") + QChar(7)}) {
        EXPECT_FALSE(ColorTheme::SaveThemeAs(bad)) << bad.toStdString();
        EXPECT_FALSE(ColorTheme::ApplyTheme(bad)) << bad.toStdString();
        EXPECT_FALSE(ColorTheme::DeleteTheme(bad)) << bad.toStdString();
        EXPECT_EQ(ColorTheme::ActiveName(), "x");
    }
    EXPECT_TRUE(QFileInfo::exists(Tarvik() + "/evil.json"));
    EXPECT_FALSE(QFileInfo::exists(Tarvik() + "/a/b.json"));
    EXPECT_EQ(changes, 0);

    // ListThemes: sorted, no built-in marks, no subfolders.
    WriteFile(ColorTheme::ThemesDir() + "/Beta.json", "{}");
    WriteFile(ColorTheme::ThemesDir() + "/alpha.json", "{}");
    WriteFile(ColorTheme::ThemesDir() + "/📦 默认主题.json", "{}");
    WriteFile(ColorTheme::ThemesDir() + "/notes.txt", "{}");
    WriteFile(ColorTheme::ThemesDir() + "/.json", "{}");
    WriteFile(ColorTheme::ThemesDir() + "/sub/inner.json", "{}");
    QDir().mkpath(ColorTheme::ThemesDir() + "/folder.json");
    // Sorting ignores case: by character code Beta would come before alpha. The marked name, the
    // .txt file, the file with an empty base name, the nested file and the folder ending in .json
    // are all dropped.
    EXPECT_EQ(ColorTheme::ListThemes(), QStringList({"alpha", "Beta", "x"}));

    struct Taken { QString name; bool taken; };
    // Names are compared trimmed and without regard to case, against both built-in and saved
    // themes, so X collides with the saved x. Blank names count as not taken, yet SaveThemeAs
    // refuses them, so a false result alone doesn't make a name usable.
    for (const Taken& t : {Taken{"清新主题", true}, Taken{" 默认主题 ", true}, Taken{"X", true}, Taken{"  BETA ", true},
                           Taken{"", false}, Taken{"   ", false}, Taken{"gamma", false}, Taken{"清新", false}}) {
        EXPECT_EQ(ColorTheme::IsThemeNameTaken(t.name), t.taken) << t.name.toStdString();
    }

    EXPECT_TRUE(ColorTheme::DeleteTheme("alpha"));
    EXPECT_FALSE(QFileInfo::exists(ColorTheme::ThemesDir() + "/alpha.json"));
    EXPECT_FALSE(ColorTheme::DeleteTheme("alpha"));
    // Deleting a theme that isn't the active one leaves the active name alone.
    EXPECT_EQ(ColorTheme::ActiveName(), "x");
}

TEST_F(ThemeFiles, FailedSaveKeepsTheActiveName) {
    // Gives the case a known active name, in memory and on disk, to compare with after the failed
    // save.
    ASSERT_TRUE(ColorTheme::ApplyBuiltin("亮色主题"));
    // A plain file where the themes folder belongs: no folder can be made, even as root.
    QFile::remove(ColorTheme::ThemesDir());
    // Clears the path if it is a folder, as the remove above does if it is a file; WriteFile can't
    // open a path that is a folder.
    QDir(ColorTheme::ThemesDir()).removeRecursively();
    WriteFile(ColorTheme::ThemesDir(), "not a folder");
    EXPECT_FALSE(ColorTheme::SaveThemeAs("blocked"));
    EXPECT_EQ(ColorTheme::ActiveName(), "亮色主题");
    EXPECT_EQ(ReadFile(ColorTheme::ActivePath()), "亮色主题");
    // With a file in the folder's place, listing gives an empty result.
    EXPECT_TRUE(ColorTheme::ListThemes().isEmpty());
}
