// The colour and theme dialogs over the live theme, with scripted prompts.
#include "Platform/AppPaths.h"
#include "Platform/Prompt.h"
#include "Shell/ColorConfigPanel.h"
#include "Base/ColorTheme.h"
#include "Shell/ThemeConfigPanel.h"
#include "common/TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Operates the colour and theme dialogs on the one live ColorTheme and checks the colours, the
// dialogs' widgets and the files on disk. A shared fixture resets the theme and its folder before
// and after each test and installs a scripted prompt; two derived fixtures show a dialog and find
// its widgets. A path or answer must be scripted before the click that needs it, and messages are
// read back from the prompt's log. At the end the dialog is destroyed before the theme is reset,
// so an open dialog never sees that reset.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using Theme::ColorTheme;

namespace {

// Records a failure with the caption before returning null, so the report names the button that
// was not found.
QPushButton* Button(QWidget* dialog, const QString& text) {
    for (auto* b : dialog->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both calls are needed: the path is normally a folder, but a test may have put a plain
        // file there, which removeRecursively does not handle.
        QDir(ColorTheme::ThemesDir()).removeRecursively();
        QFile::remove(ColorTheme::ThemesDir());
        ColorTheme::Current().ResetToDefault();
        prompt.Install();
    }
    void TearDown() override {
        EXPECT_TRUE(prompt.Done());
        QDir(ColorTheme::ThemesDir()).removeRecursively();
        QFile::remove(ColorTheme::ThemesDir());
        ColorTheme::Current().ResetToDefault();
    }
    // Raw bytes of the saved theme; a comparison before and after an action shows whether the file
    // was touched.
    static QByteArray ThemeFile() { return TestFiles::Read(ColorTheme::ConfigPath()); }
    ScriptedPrompt prompt;
};

class ColorDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        d = std::make_unique<ColorConfigPanel>();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    }
    void TearDown() override {
        d.reset();
        DialogTest::TearDown();
    }
    // The edit boxes are named "hex_" plus the property, so "EditorBg" finds hex_EditorBg. The
    // result is null when no box has that name.
    QLineEdit* Hex(const char* property) { return d->findChild<QLineEdit*>(QString("hex_") + property); }
    std::unique_ptr<ColorConfigPanel> d;
};

class ThemeDialog : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        d = std::make_unique<ThemeConfigPanel>();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        // The list and the name box are looked up by type alone, so another list or line edit in
        // the dialog could be found instead. The status label is found by its object name.
        list = d->findChild<QListWidget*>();
        name = d->findChild<QLineEdit*>();
        status = d->findChild<QLabel*>("status");
        ASSERT_TRUE(list && name && status);
    }
    void TearDown() override {
        d.reset();
        DialogTest::TearDown();
    }
    QStringList Items() const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
        return out;
    }
    // Needs exactly one entry with this full text, so a built-in theme has to be given with its "📦
    // " mark.
    void Select(const QString& text) {
        const auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.first());
    }
    // Calls the save directly, without the button or the Enter key.
    void SaveAs(const QString& n) {
        name->setText(n);
        d->SaveTheme();
    }
    // The colour tells the kind of message: amber for a missing name, red for a refusal or
    // failure, green for success.
    QColor StatusColour() const { return status->palette().color(QPalette::WindowText); }
    std::unique_ptr<ThemeConfigPanel> d;
    // These widgets belong to the dialog and are gone once TearDown resets d.
    QListWidget* list = nullptr;
    QLineEdit* name = nullptr;
    QLabel* status = nullptr;
};

}  // namespace

TEST_F(ColorDialog, GroupsAndRows) {
    QStringList headers;
    for (auto* l : d->findChildren<QLabel*>("group_header")) headers << l->text();
    ASSERT_EQ(headers.size(), 3);
    EXPECT_TRUE(headers[0].endsWith("（12 项）")) << headers[0].toStdString();
    EXPECT_TRUE(headers[1].endsWith("（7 项）"));
    EXPECT_TRUE(headers[2].endsWith("（21 项）"));
    // One hex box for each row: 12 + 7 + 21 = 40.
    EXPECT_EQ(d->findChildren<QLineEdit*>().size(), 40);
    EXPECT_EQ(d->windowTitle(), "颜色配置");
}

TEST_F(ColorDialog, TypedHexAppliesAtTheSixthDigitAndTintsBefore) {
    QLineEdit* box = Hex("EditorBg");
    ASSERT_NE(box, nullptr);
    const QColor before = ColorTheme::Current().EditorBg;
    int changes = 0;
    const int token = ColorTheme::Current().ThemeChanged.Subscribe([&] { ++changes; });
    box->setFocus();
    // Clearing also removes the leading "#", so the digits are typed without it. Five digits leave
    // the theme alone and tint the box; the sixth applies the colour and rewrites the text as
    // "#12AB3C".
    box->clear();
    QTest::keyClicks(box, "12ab3");
    EXPECT_EQ(ColorTheme::Current().EditorBg, before);
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 200, 200));
    QTest::keyClicks(box, "c");
    EXPECT_EQ(ColorTheme::Current().EditorBg, QColor(0x12, 0xAB, 0x3C));
    EXPECT_EQ(box->text(), "#12AB3C");
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    // One change for the whole entry: neither the partial digits nor the rewritten text raised
    // another.
    EXPECT_EQ(changes, 1);
    // Leaving an invalid box clears its tint, the colour stays.
    QTest::keyClick(box, Qt::Key_Backspace);
    // Backspace leaves "#12AB3", which is no longer a full colour.
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 200, 200));
    Hex("EditorFg")->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(ColorTheme::Current().EditorBg, QColor(0x12, 0xAB, 0x3C));
    // The handler refers to a local counter, and the live theme outlives this test.
    ColorTheme::Current().ThemeChanged.Unsubscribe(token);

    // Enter in a hex box and Escape close nothing; theme.json is not written by edits.
    const QByteArray file = ThemeFile();
    // A plain QDialog rejects on Escape and can press its default button on Return, which would
    // end the editing here.
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(ThemeFile(), file);
}

TEST_F(ColorDialog, CancelRestoresConfirmSaves) {
    const QByteArray file = ThemeFile();
    const QColor before = ColorTheme::Current().EditorFg;
    // Text set by code takes effect on the live theme at once, just as typing does; Cancel has to
    // bring back the colour from before.
    Hex("EditorFg")->setText("#010203");
    EXPECT_EQ(ColorTheme::Current().EditorFg, QColor(1, 2, 3));
    Button(d.get(), "✗ 取消")->click();
    EXPECT_EQ(ColorTheme::Current().EditorFg, before);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(ThemeFile(), file);

    // The first dialog has ended with a result, so saving is tried on a new one.
    ColorConfigPanel again;
    again.findChild<QLineEdit*>("hex_EditorFg")->setText("#010203");
    Button(&again, "✓ 应用并保存")->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // The search text has no blank after the colon, so it relies on theme.json being written in
    // compact form.
    EXPECT_NE(ThemeFile().indexOf("\"EditorFg\":\"#010203\""), -1) << ThemeFile().toStdString();
}

TEST_F(ColorDialog, ImportAndExportReportTheirFailures) {
    prompt.ExpectPath(AppPaths::TarvikDir() + "/none.json");
    Button(d.get(), "📥 导入...")->click();
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().caption, "颜色配置");
    EXPECT_TRUE(prompt.Log().back().text.startsWith("导入失败：")) << prompt.Log().back().text.toStdString();
    // Something must follow the prefix, so the user also gets a reason.
    EXPECT_GT(prompt.Log().back().text.size(), QString("导入失败：").size());

    // A plain file used as a folder makes the export path impossible to write. The temporary QFile
    // creates it and closes it at the end of the statement.
    const QString blocked = AppPaths::TarvikDir() + "/plain";
    QFile(blocked).open(QIODevice::WriteOnly);
    prompt.ExpectPath(blocked + "/out.json");
    Button(d.get(), "📤 导出...")->click();
    EXPECT_TRUE(prompt.Log().back().text.startsWith("导出失败：")) << prompt.Log().back().text.toStdString();
    EXPECT_EQ(prompt.Log().back().text.size() > QString("导出失败：").size(), true);
    QFile::remove(blocked);

    // A good import refreshes the rows.
    const QString good = AppPaths::TarvikDir() + "/good.json";
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\"version\":1,\"custom\":{\"EditorFg\":\"#0A0B0C\"}}");
    // Closing flushes the text to disk before the import reads it.
    f.close();
    prompt.ExpectPath(good);
    Button(d.get(), "📥 导入...")->click();
    EXPECT_EQ(Hex("EditorFg")->text(), "#0A0B0C");
    QFile::remove(good);
}

TEST_F(ThemeDialog, ListsBuiltinsAndSavesUnderNewNamesOnly) {
    EXPECT_EQ(Items().first(), "📦 " + ColorTheme::BuiltinThemes().front().first);
    // Blank names get a hint, taken names a refusal. The "📦 " mark is removed before comparing, so
    // the third row meets the same built-in theme as the second.
    struct {
        QString name;
        QString status;
        QColor colour;
    } refused[] = {
        {"  ", "请输入主题名", QColor(230, 170, 90)},
        {"清新主题", "主题名「清新主题」已存在，不能保存", QColor(230, 120, 120)},
        {"📦 清新主题", "主题名「清新主题」已存在，不能保存", QColor(230, 120, 120)},
    };
    for (const auto& r : refused) {
        SaveAs(r.name);
        EXPECT_EQ(status->text(), r.status);
        EXPECT_EQ(StatusColour(), r.colour);
    }
    // The blanks around the name are dropped. Saving also selects the new entry and makes it the
    // active theme.
    SaveAs(" Mine ");
    EXPECT_EQ(status->text(), "已保存：Mine");
    EXPECT_EQ(StatusColour(), QColor(150, 200, 150));
    EXPECT_TRUE(Items().contains("Mine"));
    ASSERT_NE(list->currentItem(), nullptr);
    EXPECT_EQ(list->currentItem()->text(), "Mine");
    EXPECT_EQ(name->text(), "Mine");
    EXPECT_EQ(ColorTheme::ActiveName(), "Mine");
    // Names are compared without regard to case, so "MINE" collides with "Mine".
    SaveAs("MINE");
    EXPECT_EQ(status->text(), "主题名「MINE」已存在，不能保存");
}

TEST_F(ThemeDialog, UnwritableSaveIsReportedAndChangesNothing) {
    const QString active = ColorTheme::ActiveName();
    // The parent folder must exist, or the blocking file could not be created.
    QDir().mkpath(AppPaths::TarvikDir());
    QFile(ColorTheme::ThemesDir()).open(QIODevice::WriteOnly);  // a plain file where the folder belongs
    const QStringList items = Items();
    for (const QString& n : {QString("blocked"), QString("a/b")}) {
        // Selected anew before each try, so that a failed save which moved the selection would be
        // noticed.
        list->setCurrentRow(0);
        SaveAs(n);
        EXPECT_EQ(status->text(), "保存失败：" + n);
        EXPECT_EQ(StatusColour(), QColor(230, 120, 120));
        EXPECT_EQ(ColorTheme::ActiveName(), active);
        EXPECT_EQ(Items(), items);
        EXPECT_EQ(list->currentRow(), 0);
    }
}

TEST_F(ThemeDialog, EnterInTheNameBoxSavesEscapeClosesNothing) {
    name->setFocus();
    QTest::keyClicks(name, "ByKey");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(status->text(), "已保存：ByKey");
    QTest::keyClick(d.get(), Qt::Key_Escape);
    EXPECT_TRUE(d->isVisible());
}

TEST_F(ThemeDialog, ApplyAndDelete) {
    // Nothing is selected when the dialog opens, so applying only gives a hint.
    d->ApplySelected();
    EXPECT_EQ(status->text(), "请先在列表选择主题");
    const QString builtin = ColorTheme::BuiltinThemes().back().first;
    Select("📦 " + builtin);
    // Selecting an entry copies its name to the box without the "📦 " mark.
    EXPECT_EQ(name->text(), builtin);
    d->ApplySelected();
    EXPECT_EQ(status->text(), "已应用内置主题：" + builtin + "（整套配色已生效）");
    d->DeleteSelected();
    EXPECT_EQ(status->text(), "内置主题不可删除");

    SaveAs("Gone");
    SaveAs("Kept");
    // The file is removed behind the dialog's back. The list still shows the entry, so it can be
    // selected, but applying it fails.
    QFile::remove(ColorTheme::ThemesDir() + "/Gone.json");
    Select("Gone");
    d->ApplySelected();
    EXPECT_EQ(status->text(), "应用失败");
    EXPECT_EQ(StatusColour(), QColor(230, 120, 120));

    // Deleting the active theme keeps the live colours and the active name.
    Select("Kept");
    const QColor fg = ColorTheme::Current().EditorFg;
    // Answering No keeps the entry. Yes removes it and empties the name box, but the active name
    // and colours remain.
    prompt.ExpectAnswer(Prompt::Answer::No);
    d->DeleteSelected();
    EXPECT_TRUE(Items().contains("Kept"));
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    d->DeleteSelected();
    EXPECT_EQ(prompt.Log().back().caption, "删除主题");
    EXPECT_EQ(prompt.Log().back().text, "确定删除主题「Kept」？\n（不影响当前已生效的配色）");
    EXPECT_FALSE(Items().contains("Kept"));
    EXPECT_EQ(status->text(), "已删除：Kept");
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(ColorTheme::ActiveName(), "Kept");
    EXPECT_EQ(ColorTheme::Current().EditorFg, fg);
}
