/*
 * Tests how XilinxPinoutLoader finds, lists and reads pin data, first on a small fixture and
 * planted files, then on the data shipped with the program. A device name goes through FindCsv,
 * which returns a key, either "embedded:" plus a name or a file path, and Load turns that key into
 * a PinMap. The fixture tests build a folder tree in a temporary directory and point the program
 * folder at it, a global setting that is put back after each test. The resource tests use the
 * shared loader and the real data, and compare it with fixed counts and sample pins.
 */
#include "common/TestFiles.h"
#include "Platform/AppPaths.h"
#include "Tools/PinoutFixture.h"
#include "Tools/PinoutLoaderFactory.h"
#include "Tools/XilinxPinoutLoader.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class PinoutLoader : public ::testing::Test {
protected:
    // A fatal assertion here makes googletest skip the test body, so no test goes on without its
    // folders.
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        // Seven nested folders: the program folder and its five nearest ancestors are looked at.
        program = tmp.filePath("l0/l1/l2/l3/l4/l5/prog");
        ASSERT_TRUE(QDir().mkpath(program));
        AppPaths::SetProgramDir(program);
        loader.SetEmbeddedSource([] { return kPinoutFixture; });
    }
    // The program folder is global state. Left as it is, it would point later tests at a temporary
    // folder that is about to be deleted.
    void TearDown() override { AppPaths::SetProgramDir({}); }

    // The path may climb with "..". Cleaning it gives the plain form, which is what the root test
    // compares with the loader's answer.
    QString MakeDir(const QString& relativeToProgram) {
        const QString dir = QDir::cleanPath(program + "/" + relativeToProgram);
        EXPECT_TRUE(QDir().mkpath(dir));
        return dir;
    }
    // The folder must exist already. An existing file of that name is replaced, which
    // AKeyIsReadOnce relies on, and the bytes are on disk on return because the file object closes
    // as it goes out of scope.
    QString Plant(const QString& folder, const QString& name, const QByteArray& bytes) {
        QFile f(folder + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir tmp;
    QString program;
    XilinxPinoutLoader loader;
};

TEST_F(PinoutLoader, TheRootIsTheFirstExistingFolderInPriorityOrder) {
    EXPECT_EQ(loader.ResolvePinoutRoot(), "embedded:");
    MakeDir("../../../../../../pinout_ext");  // the seventh folder up is not looked at
    EXPECT_EQ(loader.ResolvePinoutRoot(), "embedded:");
    // Each step adds a folder that outranks every folder before it.
    const char* const steps[] = {
        "../../../../../doc/xilinx_pinout/ext",
        "../../../../../文档/xilinx_pinout/ext",
        "doc/xilinx_pinout/ext",
        "../../../../../pinout_ext",
        "../pinout_ext",
        "pinout_ext",
        "pinout/ext",
        "pinout/xilinx",
    };
    // The folders stay in place, so each new one has to win against all the earlier ones. The kind
    // of folder counts before its distance: pinout_ext five levels up outranks
    // doc/xilinx_pinout/ext in the program folder itself.
    for (const char* step : steps) {
        const QString dir = MakeDir(step);
        EXPECT_EQ(loader.ResolvePinoutRoot(), dir) << step;
    }
}

TEST_F(PinoutLoader, ListsEmbeddedAndFolderDevicesOnceSortedIgnoringCase) {
    // Ignoring case puts xcfix before xcNoSupply, since f comes before n; by character code the
    // capital N would come first.
    EXPECT_EQ(loader.ListDevices("embedded:"), QStringList({"xcfix", "xcNoSupply"}));
    const QString dir = MakeDir("pinout/xilinx");
    Plant(dir, "X.JSON", R"({"pins":[]})");
    // Clashes with the embedded xcfix, which is listed once and in the embedded spelling. The
    // content is not JSON, so listing must go by file names and not open this file.
    Plant(dir, "XCFIX.json", "not read");
    Plant(dir, "readme.txt", "");
    Plant(MakeDir("pinout/xilinx/sub"), "deeper.json", "");
    EXPECT_EQ(loader.ListDevices(dir), QStringList({"X", "xcfix", "xcNoSupply"}));
    // A folder that does not exist is no error; the embedded devices are still listed.
    EXPECT_EQ(loader.ListDevices(dir + "/missing"), QStringList({"xcfix", "xcNoSupply"}));
}

TEST_F(PinoutLoader, FindCsvPrefersEmbeddedDataAndRefusesNamesThatLeaveTheFolder) {
    const QString dir = MakeDir("pinout/xilinx");
    const QString x = Plant(dir, "X.JSON", R"({"pins":[["A1","IO_0","0","H",""]]})");
    Plant(dir, "XCFIX.json", "not read");
    // Without this file "../x" would find nothing in any case, and its row below would prove
    // nothing.
    Plant(program + "/pinout", "x.json", R"({"pins":[]})");  // beside the root, reachable by "../x"
    struct Case {
        QString device;
        QString root;
        std::optional<QString> key;
    } cases[] = {
        {"xcfix", dir, QString("embedded:xcfix")},
        {"XCFIX", "embedded:", QString("embedded:XCFIX")},
        {"x", dir, x},
        {"X", "embedded:", std::nullopt},
        {"unknown", dir, std::nullopt},
        {"xcfix", "", std::nullopt},
        {"", dir, std::nullopt},
        {"../x", dir, std::nullopt},
        {"a/b", dir, std::nullopt},
        {"a\\b", dir, std::nullopt},
        {".", dir, std::nullopt},
        {"..", dir, std::nullopt},
        {"x\n", dir, std::nullopt},
    };
    // An embedded key keeps the caller's spelling, while a key for a file carries the file's real
    // name, so x finds X.JSON. An empty root finds nothing, not even embedded data.
    for (const Case& c : cases) EXPECT_EQ(loader.FindCsv(c.device, c.root), c.key) << c.device.toStdString();
    EXPECT_EQ(loader.Load(x).keys(), QStringList({"A1"}));
}

TEST_F(PinoutLoader, ReadsRowsWithTheirFlagsAndDefaults) {
    const PinMap pins = loader.Load("embedded:XCFIX");
    EXPECT_EQ(pins.size(), 17);  // the row with an empty pin is skipped
    // The four flags at the end of PinInfo are ground, supply, No-Connect and config, in this
    // order. Missing fields become "NA", as for K1, whose name stays empty. The row for N9 shows
    // that the map key is in upper case while the pin keeps its spelling n9, and that a supply is
    // recognised in lower case too.
    struct Case {
        const char* pin;
        PinInfo info;
    } cases[] = {
        {"G11", {"G11", "DONE_0", "0", "CONFIG", false, false, false, true}},
        {"Y16", {"Y16", "IO_L1P_T0_13", "13", "HR", false, false, false, false}},
        {"B6", {"B6", "MGTPTXP2_216", "216", "GTP", false, false, false, false}},
        {"D8", {"D8", "GND", "NA", "NA", true, false, false, false}},
        {"F12", {"F12", "VCCO_0", "0", "NA", false, true, false, false}},
        {"V5", {"V5", "IO_L6N_T0_VREF_13", "13", "HR", false, false, true, false}},
        {"M7", {"M7", "IO_0_VRN_34", "34", "HP", false, false, false, false}},
        {"U2", {"U2", "MGTXTXP3_112", "112", "GTX", false, false, false, false}},
        {"H2", {"H2", "MGTHTXP0_113", "113", "GTH", false, false, false, false}},
        {"K1", {"K1", "", "NA", "NA", false, false, false, false}},
        {"N9", {"n9", "vddaux", "NA", "NA", false, true, false, false}},  // "nc" is not the mark
    };
    for (const Case& c : cases) EXPECT_EQ(pins.value(c.pin), c.info) << c.pin;
}

TEST_F(PinoutLoader, AKeyIsReadOnce) {
    const QString dir = MakeDir("pinout/xilinx");
    const QString path = Plant(dir, "xcfile.json", R"({"pins":[["A1","IO_0","0","H",""]]})");
    const PinMap first = loader.Load(path);
    Plant(dir, "xcfile.json", "damaged");
    // The file is damaged by now, so an equal result can only come from the cache.
    EXPECT_EQ(loader.Load(path), first);
    // Setting a source clears entries read from files as well, so the next Load reads the damaged
    // file and throws.
    loader.SetEmbeddedSource([] { return QByteArray("damaged"); });  // drops the cache
    EXPECT_THROW(loader.Load(path), std::exception);
}

TEST_F(PinoutLoader, MalformedDataFailsTheLoad) {
    const QString dir = MakeDir("pinout/xilinx");
    // Expects Load to throw and, where a text is given, to throw with exactly that message. A null
    // text accepts any std::exception, for failures whose wording is not fixed here.
    const auto fails = [&](const QString& key, const char* text) {
        try {
            loader.Load(key);
            ADD_FAILURE() << key.toStdString() << " loaded";
        } catch (const std::exception& e) {
            if (text) EXPECT_STREQ(e.what(), text);
        }
    };
    fails("", "引脚数据键为空");
    // A row needs all five fields, and as the number further down shows, they must be strings. One
    // bad row fails the whole load, so no partial map is returned.
    fails(Plant(dir, "four.json", R"({"pins":[["A1","IO_0","0","H"]]})"), nullptr);
    fails(Plant(dir, "nopins.json", R"({"name":"x"})"), nullptr);
    fails(Plant(dir, "number.json", R"({"pins":[["A1",7,"0","H",""]]})"), nullptr);
    fails(Plant(dir, "notjson.json", "{"), nullptr);
    fails(dir + "/absent.json", nullptr);
    fails("embedded:xcnothere", "Embedded pin data not found for device xcnothere");
}

// Vivado writes a part with its speed and temperature grade; the pinout is the device's.
TEST(PinoutResource, APartAsVivadoWritesItFindsItsDevice) {
    // DeviceOfPart cuts a suffix only if it reads as a grade, and keeps the case of the rest.
    // "-csg324" belongs to the name and "-12" has one digit too many, so both stay. "-2" alone
    // also stays, as cutting it would leave no device.
    const struct {
        const char* part;
        const char* device;
    } rows[] = {
        {"xc7a100tfgg484-2", "xc7a100tfgg484"},  {"xc7a100tfgg484-2L", "xc7a100tfgg484"},
        {"xc7z020clg400-1", "xc7z020clg400"},    {"XC7A35TCSG324-1I", "XC7A35TCSG324"},
        {"xc7k325tffg900-3E", "xc7k325tffg900"}, {"xc7a50tcsg324-2LI", "xc7a50tcsg324"},
        {"xc7s25csga225-1Q", "xc7s25csga225"},   {"xc7a100tcsg324-L1", "xc7a100tcsg324"},
        {"xc7z030fbg676-2-i", "xc7z030fbg676"},  {"xc7a15tftg256-1LV", "xc7a15tftg256"},
        // No grade: unchanged.
        {"xc7a35tcsg324", "xc7a35tcsg324"},      {"xc7a35t-csg324", "xc7a35t-csg324"},
        {"xc7a35tcsg324-12", "xc7a35tcsg324-12"}, {"-2", "-2"}, {"", ""},
    };
    XilinxPinoutLoader& shipped = XilinxPinoutLoader::Shared();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.part);
        EXPECT_EQ(XilinxPinoutLoader::DeviceOfPart(row.part), row.device);
    }
    for (const char* part : {"xc7a100tfgg484-2", "xc7a100tfgg484-2L", "XC7A100TFGG484-1I", "xc7a100tfgg484-3E",
                             "xc7a100tfgg484-2LI"}) {
        SCOPED_TRACE(part);
        const std::optional<QString> key = shipped.FindCsv(part, "embedded:");
        ASSERT_TRUE(key);
        // Loading through the key shows that it leads to real pins, and that the grade does not
        // change them.
        EXPECT_EQ(shipped.Load(*key).value("Y16").PinName, "IO_L1P_T0_13");
    }
    EXPECT_EQ(shipped.FindCsv("xc7z020clg400-1", "embedded:"), "embedded:xc7z020clg400");
    // A temperature letter between device and package, as the board projects name their parts.
    const struct {
        const char* part;
        const char* key;
    } graded[] = {
        {"xc7a35ticsg324-1L", "embedded:xc7a35tcsg324"}, {"XC7A35TICSG324-1L", "embedded:XC7A35TCSG324"},
        {"xc7s25icsga324-1L", "embedded:xc7s25csga324"}, {"xc7z020iclg400-1L", "embedded:xc7z020clg400"},
        {"xc7k325tiffg900-2L", "embedded:xc7k325tffg900"}, {"xc7a100tefgg484-2", "embedded:xc7a100tfgg484"},
        {"xc7a50tqcsg324-1", "embedded:xc7a50tcsg324"},  {"xc7a15tacsg324-1Q", "embedded:xc7a15tcsg324"},
        {"xc7a35ticsg324-1LV", "embedded:xc7a35tcsg324"}, {"xc7a35ticsg324", "embedded:xc7a35tcsg324"},
        {"xc7a35t-csg324", "embedded:xc7a35tcsg324"},    {"xc7a35t-icsg324-1L", "embedded:xc7a35tcsg324"},
    };
    // Here FindCsv has to drop a letter inside the name as well: xc7a35ticsg324-1L loses "-1L" and
    // then the i between xc7a35t and csg324. A dash between device and package goes too, and the
    // case is kept in the key.
    for (const auto& row : graded) EXPECT_EQ(shipped.FindCsv(row.part, "embedded:"), row.key) << row.part;
    EXPECT_EQ(shipped.FindCsv("xc7a35txcsg324-1", "embedded:"), std::nullopt);  // x is no temperature grade
    // A device the data lacks stays without data, whatever its grade.
    EXPECT_EQ(shipped.FindCsv("xc7k999tffg999-2", "embedded:"), std::nullopt);
    // One digit short of xc7a100tfgg484: a name that merely begins like a known device must not
    // match it.
    EXPECT_EQ(shipped.FindCsv("xc7a100tfgg48-2", "embedded:"), std::nullopt);
}

TEST(PinoutResource, ShipsEveryBallOfThirtyFourDevices) {
    XilinxPinoutLoader& shipped = XilinxPinoutLoader::Shared();
    // Compares addresses, so the factory must hand out the shared loader itself and not a second
    // one with its own cache.
    EXPECT_EQ(&PinoutLoaderFactory::Create(XdcVendor::Xilinx), &shipped);
    EXPECT_THROW(PinoutLoaderFactory::Create(XdcVendor::Gowin), std::logic_error);
    const QList<std::pair<QString, int>> expected = {
        {"xc7z010clg400", 400},  {"xc7z020clg400", 400},  {"xc7z020clg484", 484},  {"xc7z030fbg484", 484},
        {"xc7z030fbg676", 676},  {"xc7a100tcsg324", 324}, {"xc7a100tfgg484", 484}, {"xc7a100tfgg676", 676},
        {"xc7a100tftg256", 256}, {"xc7a15tcsg324", 324},  {"xc7a15tcsg325", 324},  {"xc7a15tftg256", 256},
        {"xc7a35tcsg324", 324},  {"xc7a35tcsg325", 324},  {"xc7a35tfgg484", 484},  {"xc7a35tftg256", 256},
        {"xc7a50tcsg324", 324},  {"xc7a50tfgg484", 484},  {"xc7a50tftg256", 256},  {"xc7a75tcsg324", 324},
        {"xc7a75tfgg484", 484},  {"xc7a75tfgg676", 676},  {"xc7a75tftg256", 256},  {"xc7s25csga225", 225},
        {"xc7s25csga324", 324},  {"xc7s25ftgb196", 196},  {"xc7s50ftgb196", 196},  {"xc7k160tfbg484", 484},
        {"xc7k160tfbg676", 676}, {"xc7k160tffg676", 676}, {"xc7k325tfbg676", 676}, {"xc7k325tfbg900", 900},
        {"xc7k325tffg676", 676}, {"xc7k325tffg900", 900}};
    // Parses the same JSON independently of Load, so that the raw rows can be checked and then
    // compared with what the loader makes of them.
    const nlohmann::json doc = nlohmann::json::parse(shipped.GetEmbeddedJson().toStdString());
    QList<std::pair<QString, int>> found;
    QSet<QString> codes;
    for (const auto& d : doc.at("devices")) {
        const QString name = QString::fromStdString(d.at("name").get<std::string>());
        found.append({name, int(d.at("pins").size())});
        int config = 0;
        for (const auto& row : d.at("pins")) {
            // Fatal, because row[3] is read right below and is there only in a row of full length.
            ASSERT_EQ(row.size(), 5u);
            for (const auto& entry : row) ASSERT_TRUE(entry.is_string());
            codes.insert(QString::fromStdString(row[3].get<std::string>()));
            // Adds 1 for each row with the code C, the comparison counting as 0 or 1.
            config += row[3] == "C";
        }
        // Zynq's bank 0 has no CCLK_0 and no M0_0-M2_0.
        EXPECT_EQ(config, name.startsWith("xc7z") ? 17 : 21) << name.toStdString();
        // The map holds one entry per pin, so equal sizes mean that no row was skipped and no pin
        // is listed twice in a device.
        EXPECT_EQ(shipped.Load("embedded:" + name).size(), d.at("pins").size()) << name.toStdString();
    }
    // Compares lists, so the order of the devices in the data counts as well as their names and
    // numbers of rows.
    EXPECT_EQ(found, expected);
    // Works in both directions: an unknown code fails the test, and so does a known one that no
    // device uses any more.
    EXPECT_EQ(codes, QSet<QString>({"H", "P", "T", "G", "C", "N"}));
    QStringList names;
    for (const auto& [name, rows] : expected) names << name;
    // A plain sort will do here, since all these names are in lower case and the loader's order
    // ignores case.
    names.sort();
    EXPECT_EQ(shipped.ListDevices("embedded:"), names);

    EXPECT_EQ(shipped.FindCsv("XC7A35TCSG324", "embedded:"), "embedded:XC7A35TCSG324");
    // The key in upper case has to load the device too, as FindCsv hands it back in the caller's
    // spelling.
    EXPECT_EQ(shipped.Load("embedded:XC7A35TCSG324").value("E3").IoType, "HR");
    const PinMap a100 = shipped.Load("embedded:xc7a100tfgg484");
    EXPECT_EQ(a100.value("G11"), (PinInfo{"G11", "DONE_0", "0", "CONFIG", false, false, false, true}));
    EXPECT_EQ(a100.value("Y16"), (PinInfo{"Y16", "IO_L1P_T0_13", "13", "HR", false, false, false, false}));
    EXPECT_EQ(a100.value("B6"), (PinInfo{"B6", "MGTPTXP2_216", "216", "GTP", false, false, false, false}));
    EXPECT_EQ(a100.value("D8"), (PinInfo{"D8", "GND", "NA", "NA", true, false, false, false}));
    EXPECT_EQ(a100.value("F12"), (PinInfo{"F12", "VCCO_0", "0", "NA", false, true, false, false}));
    const PinMap z030 = shipped.Load("embedded:xc7z030fbg484");
    EXPECT_EQ(z030.value("M7"), (PinInfo{"M7", "IO_0_VRN_34", "34", "HP", false, false, false, false}));
    EXPECT_EQ(z030.value("U2"), (PinInfo{"U2", "MGTXTXP3_112", "112", "GTX", false, false, false, false}));
    // V5 is bonded on the xc7z020clg400 and left unconnected on the xc7z010clg400.
    EXPECT_FALSE(shipped.Load("embedded:xc7z020clg400").value("V5").IsNoConnect);
    EXPECT_EQ(shipped.Load("embedded:xc7z010clg400").value("V5"),
              (PinInfo{"V5", "NC", "NOPAD/UNCONNECTED", "NA", false, false, true, false}));
}

}  // namespace
