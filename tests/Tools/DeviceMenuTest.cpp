// The "FPGA器件" submenu with real key and mouse events, and the device kept in config.json.
#include "common/TestFiles.h"
#include "Shell/MainForm.h"

#include "Platform/AppPaths.h"
#include "Shell/AppConfig.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XilinxDeviceChecker.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// gtest finds this overload by argument-dependent lookup, so it stays in the global namespace
// beside QString; inside the anonymous namespace below it would be missed, and a failed comparison
// would not print the quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class Form : public MainForm {
public:
    using MainForm::MainForm;
    bool ConfirmExit() override { return true; }
};

class DeviceMenu : public ::testing::Test {
protected:
    // The folder device and the program directory are in place before Start builds the form, and a
    // config file left by an earlier run is gone, so its device cannot replace the default. A
    // fatal failure here skips the test body.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QFile::remove(AppConfig::FilePath());
        // A folder device whose name is part of two shipped names.
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath("prog/pinout/xilinx")));
        // The file name without its ending is the device name, and an empty pin list is enough for
        // it to be listed.
        TestFiles::Write(m_dir, "prog/pinout/xilinx/XC7A35TCSG3.json", R"({"pins":[]})");
        AppPaths::SetProgramDir(m_dir.filePath("prog"));
        Start();
    }
    // Vendor and device are static state that outlives the form, so they go back to the values the
    // next test expects. The menu check covers a SetUp that stopped before Start.
    void TearDown() override {
        if (menu()) menu()->hide();
        w.reset();
        QFile::remove(AppConfig::FilePath());
        AppPaths::SetProgramDir({});
        XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx);
        XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7a100tfgg484"));
    }
    // The old form is destroyed before the new one is built, so the two never exist side by side.
    void Start() {
        w.reset();
        w = std::make_unique<Form>();
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    }
    QMenu* menu() const { return w ? w->m_filesUi.device : nullptr; }
    // popup returns at once, where exec would block until the menu closes, so the test can send
    // keys and clicks afterwards. A failed ASSERT leaves this helper, not the calling test.
    void OpenMenu() {
        menu()->popup(w->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu()->isVisible(); }, 2000));
    }
    // Looked up on each call because Start replaces the form and its menu; null when the menu
    // holds no line edit.
    QLineEdit* Filter() const { return menu()->findChild<QLineEdit*>(); }
    QListWidget* List() const { return menu()->findChild<QListWidget*>(); }
    // Hidden items would be counted too, so the filter has to take the others out of the list.
    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < List()->count(); ++i) names << List()->item(i)->text();
        return names;
    }
    QString Selected() const { return List()->currentItem() ? List()->currentItem()->text() : QString(); }
    QByteArray Config() const { return TestFiles::Read(AppConfig::FilePath()); }
    QString Status() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }

    QTemporaryDir m_dir;
    std::unique_ptr<Form> w;
};

TEST_F(DeviceMenu, OpensWithEveryDeviceAndTheCurrentOneSelected) {
    OpenMenu();
    ASSERT_TRUE(Filter());
    EXPECT_EQ(Filter()->toolTip(), "输入型号字符筛选，回车确认");
    EXPECT_EQ(Filter()->parentWidget()->size(), QSize(200, 24));
    EXPECT_EQ(List()->height(), 320);
    EXPECT_EQ(List()->parentWidget()->size(), QSize(200, 322));
    EXPECT_EQ(List()->count(), 35);  // thirty-four embedded and one of the folder
    EXPECT_EQ(Selected(), "xc7a100tfgg484");
    EXPECT_EQ(menu()->title(), "FPGA器件: xc7a100tfgg484");
    EXPECT_EQ(menu()->actions().last()->text(), "取消选择");
}

TEST_F(DeviceMenu, AnotherVendorEmptiesIt) {
    w->RunCommand("SetVendor", static_cast<int>(XdcVendor::Altera));
    EXPECT_EQ(menu()->title(), "FPGA器件（未设置）");
    OpenMenu();
    EXPECT_TRUE(menu()->actions().isEmpty());
}

TEST_F(DeviceMenu, TheFilterNarrowsAndEnterOnAFullNameSelectsIt) {
    OpenMenu();
    QTest::keyClicks(Filter(), "35t");
    EXPECT_EQ(Listed(),
              QStringList({"XC7A35TCSG3", "xc7a35tcsg324", "xc7a35tcsg325", "xc7a35tfgg484", "xc7a35tftg256"}));
    Filter()->clear();
    QTest::keyClicks(Filter(), " xc7a35tcsg3 ");
    EXPECT_EQ(Listed(), QStringList());  // the blanks take part in filtering
    Filter()->clear();
    QTest::keyClicks(Filter(), "xc7a35tcsg3");
    // The text is part of three names: XC7A35TCSG3, xc7a35tcsg324 and xc7a35tcsg325. Enter takes
    // the one equal to it when case is ignored, and the device gets the entry's capitals, not the
    // typed letters.
    EXPECT_EQ(Listed().size(), 3);
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "XC7A35TCSG3");
    EXPECT_EQ(Selected(), "XC7A35TCSG3");
    EXPECT_EQ(menu()->title(), "FPGA器件: XC7A35TCSG3");
    EXPECT_EQ(Status(), "🔬 默认器件: XC7A35TCSG3");
    EXPECT_TRUE(menu()->isVisible()) << "the menu never saw the Enter";
    EXPECT_TRUE(Config().contains(R"("fpga_device":"XC7A35TCSG3")")) << Config().toStdString();

    // Enter on a name that is no device changes nothing.
    QTest::keyClicks(Filter(), "9");
    // Key_Enter is the keypad's key and Key_Return the main one; the field has to take both.
    QTest::keyClick(Filter(), Qt::Key_Enter);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "XC7A35TCSG3");
    EXPECT_TRUE(menu()->isVisible());

    menu()->hide();
    Start();  // a restart keeps it
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "XC7A35TCSG3");
    OpenMenu();
    EXPECT_EQ(menu()->title(), "FPGA器件: XC7A35TCSG3");
    EXPECT_EQ(Selected(), "XC7A35TCSG3");
}

// A part as Vivado writes it, grade and all, finds its device; one without data says so.
TEST_F(DeviceMenu, APartWithItsGradeSelectsItsDevice) {
    OpenMenu();
    QTest::keyClicks(Filter(), "xc7z020clg400-1");
    EXPECT_EQ(Listed(), QStringList({"xc7z020clg400"}));
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7z020clg400");
    EXPECT_EQ(Status(), "🔬 默认器件: xc7z020clg400");

    for (const char* part : {"xc7a100tfgg484-2L", "XC7A100TFGG484-1I", "xc7a100tfgg484-2LI", "xc7a100tfgg484-3E"}) {
        Filter()->clear();
        // Another device is set first, so a result left over from the previous round cannot pass
        // for this one.
        XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7z020clg400"));
        QTest::keyClicks(Filter(), part);
        QTest::keyClick(Filter(), Qt::Key_Return);
        EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7a100tfgg484") << part;
    }

    Filter()->clear();
    // This part has an extra "i" before the package as well as a grade; without both it reads
    // xc7a35tcsg324.
    QTest::keyClicks(Filter(), "xc7a35ticsg324-1L");
    EXPECT_EQ(Listed(), QStringList({"xc7a35tcsg324"}));
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7a35tcsg324");

    Filter()->clear();
    XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7a100tfgg484"));
    // An unknown part leaves the device alone, and the status repeats it as typed, grade included.
    QTest::keyClicks(Filter(), "xc7k999tffg999-2");
    QTest::keyClick(Filter(), Qt::Key_Return);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7a100tfgg484");
    EXPECT_EQ(Status(), "⚠️ no pin data for xc7k999tffg999-2");

    // A part kept in the settings selects its device's entry.
    menu()->hide();
    // Set directly while the menu is hidden, so the selection has to be worked out on opening, and
    // the second spelling needs its own hide and open.
    XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("xc7a35tcsg324-1"));
    OpenMenu();
    EXPECT_EQ(Selected(), "xc7a35tcsg324");
    menu()->hide();
    XilinxDeviceChecker::SetCurrentDevice(QStringLiteral("XC7A35TICSG324-1L"));
    OpenMenu();
    EXPECT_EQ(Selected(), "xc7a35tcsg324");
}

TEST_F(DeviceMenu, AClickOrEnterInTheListSelectsAndCancelClears) {
    OpenMenu();
    QListWidget* list = List();
    const QListWidgetItem* item = list->findItems("xc7s50ftgb196", Qt::MatchExactly).value(0);
    ASSERT_TRUE(item);
    // The row may lie below the visible part, and a click outside the viewport would miss it.
    // visualItemRect is in viewport coordinates, hence the click on the viewport.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7s50ftgb196");
    EXPECT_EQ(menu()->title(), "FPGA器件: xc7s50ftgb196");
    EXPECT_TRUE(Config().contains(R"("fpga_device":"xc7s50ftgb196")"));

    // Row 0 is a shipped name although the folder device is in capitals, so the order ignores
    // case.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), "xc7a100tcsg324");
    EXPECT_TRUE(menu()->isVisible());

    QAction* cancel = menu()->actions().last();
    QTest::mouseClick(menu(), Qt::LeftButton, {}, menu()->actionGeometry(cancel).center());
    EXPECT_EQ(XilinxDeviceChecker::CurrentDevice(), std::nullopt);
    EXPECT_EQ(menu()->title(), "FPGA器件（未设置）");
    EXPECT_EQ(Status(), "FPGA器件（未设置）");
    // No device is written as an explicit null; a dropped key would fail here. The match is on raw
    // text, so a blank after the colon would fail too.
    EXPECT_TRUE(Config().contains(R"("fpga_device":null)")) << Config().toStdString();
}

}  // namespace
