/*
 * Checks how the program registers itself as a handler for its file types on a Linux desktop: the
 * types per extension, the desktop entry, the MIME package, the icons and mimeapps.list. Each test
 * works in its own temporary data and config folders. The store gets a tool runner that just
 * records the command lines, so the desktop's databases are not touched. Results are read back
 * from the written files and compared with the expected types and texts below.
 */
#include "Platform/AssociationStore.h"
#include "Platform/AppIcon.h"

#include "common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

// GoogleTest finds this printer by the namespace of QString, which is the global one. Inside the
// unnamed namespace below it would not be found that way.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Types = std::set<QString>;

// A set drops order and duplicates, so a test that cares about duplicates must compare the sizes
// as well.
Types TypesOf(const QStringList& list) { return Types(list.begin(), list.end()); }

// The registered types: the system's for the extensions it knows, ours for the others.
const Types kExpected = {"text/x-verilog", "text/x-svsrc", "text/x-svhdr", "text/x-vhdl", "application/x-vhd-disk",
                         "text/x-xdc", "application/vnd.stardivision.calc", "text/tcl", "text/x-adc", "text/x-cst",
                         "application/x-aportisdoc", "text/x-qsf", "text/x-lpf", "text/x-fdc", "application/x-tarvik-bin",
                         "text/plain", "text/x-python"};

// Compared byte for byte, so blanks and the order of the types count. Just the types the system
// does not know are declared here. The constraint types derive from text/plain, which lets other
// text editors open them too; .bin derives from octet-stream.
const char* const kPackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"text/x-xdc\">\n    <comment>XDC constraints</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.xdc\"/>\n  </mime-type>\n"
    "  <mime-type type=\"text/x-adc\">\n    <comment>ADC constraints</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.adc\"/>\n  </mime-type>\n"
    "  <mime-type type=\"text/x-cst\">\n    <comment>CST constraints</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.cst\"/>\n  </mime-type>\n"
    "  <mime-type type=\"text/x-qsf\">\n    <comment>Quartus settings</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.qsf\"/>\n  </mime-type>\n"
    "  <mime-type type=\"text/x-lpf\">\n    <comment>LPF constraints</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.lpf\"/>\n  </mime-type>\n"
    "  <mime-type type=\"text/x-fdc\">\n    <comment>FDC constraints</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n    <glob pattern=\"*.fdc\"/>\n  </mime-type>\n"
    "  <mime-type type=\"application/x-tarvik-bin\">\n    <comment>Binary image</comment>\n"
    "    <sub-class-of type=\"application/octet-stream\"/>\n    <glob pattern=\"*.bin\"/>\n  </mime-type>\n"
    "</mime-info>\n";

class AssociationTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // folder.
    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }
    QString Data() const { return tmp.path() + "/data"; }
    QString Config() const { return tmp.path() + "/config"; }
    // The default path has no characters that need escaping. The runner captures the fixture and
    // not the local store, so returning the store by value leaves the capture valid; the store
    // must not outlive the fixture.
    AssociationStore Store(const QString& program = "/opt/tarvik/bin/tarvik") {
        AssociationStore s(program, Data(), Config());
        // Here program is the tool to be run and hides the path of the same name outside.
        // Returning true reports success to the store.
        s.SetToolRunner([this](const QString& program, const QStringList& args) {
            tools << program + " " + args.join(' ');
            return true;
        });
        return s;
    }
    // key -> value of one group of an ini-like file.
    static std::map<QString, QString> Group(const QByteArray& text, const QString& name) {
        // A key that comes twice in the group keeps its last value.
        std::map<QString, QString> out;
        bool in = false;
        for (const QString& line : QString::fromUtf8(text).split('\n')) {
            // Each header line switches the group on or off, and just the exact name switches it
            // on. The value is all that follows the first "=", so "a=b=c" gives a and "b=c".
            // Nothing is unescaped: the tests see the raw text.
            if (line.startsWith('[')) in = line == "[" + name + "]";
            else if (in && line.contains('=')) out[line.section('=', 0, 0)] = line.section('=', 1);
        }
        return out;
    }
    QTemporaryDir tmp;
    QStringList tools;
};

}  // namespace

TEST_F(AssociationTest, EachExtensionGetsTheSystemTypesElseOurs) {
    AssociationStore s = Store();
    EXPECT_EQ(AssociationStore::Extensions().size(), 17);
    EXPECT_EQ(s.MimeTypesFor(".xdc"), QStringList{"text/x-xdc"});
    EXPECT_EQ(s.MimeTypesFor(".bin"), QStringList{"application/x-tarvik-bin"});
    // The system ties .sdc to a StarOffice Calc type and .pdc to a Palm document type. A file
    // manager goes by these types, so the store has to register for them, odd as they look here.
    EXPECT_EQ(s.MimeTypesFor(".sdc"), QStringList{"application/vnd.stardivision.calc"});
    EXPECT_EQ(s.MimeTypesFor(".pdc"), QStringList{"application/x-aportisdoc"});
    // The extension has two types in the system, a VHDL source and a virtual disk; both are
    // needed, whichever one the desktop picks.
    EXPECT_EQ(TypesOf(s.MimeTypesFor(".vhd")), (Types{"text/x-vhdl", "application/x-vhd-disk"}));
    EXPECT_EQ(s.MimeTypesFor(".py"), QStringList{"text/x-python"});
    Types all;
    for (const QString& ext : AssociationStore::Extensions()) {
        const QStringList t = s.MimeTypesFor(ext);
        EXPECT_FALSE(t.isEmpty()) << ext.toStdString();
        all.insert(t.begin(), t.end());
    }
    // The union must match exactly, so an additional type fails too. There are 17 extensions and
    // 17 types, yet not one for one: .vhd alone brings two.
    EXPECT_EQ(all, kExpected);
}

TEST_F(AssociationTest, WritesEntryPackageAndAssociationsOnceOnly) {
    AssociationStore s = Store();
    s.Register();
    const QByteArray entry = TestFiles::Read(Data() + "/applications/tarvik.desktop");
    const auto e = Group(entry, "Desktop Entry");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(e.at("Type"), "Application");
    EXPECT_EQ(e.at("Name"), "MyTarvik");
    // The field code %f, which stands for the opened file, must be outside the quotes, as the
    // desktop entry format does not allow it within a quoted argument.
    EXPECT_EQ(e.at("Exec"), "\"/opt/tarvik/bin/tarvik\" %f");
    // Keeps the entry out of the menus while it can still serve as a handler.
    EXPECT_EQ(e.at("NoDisplay"), "true");
    EXPECT_EQ(e.at("Icon"), "tarvik");
    // The argument fills both places of %1, so a size of 48 would give the folder 48x48. The files
    // must hold the same bytes as the built-in pictures.
    for (int size : AppIcon::Sizes())
        EXPECT_EQ(TestFiles::Read(Data() + QStringLiteral("/icons/hicolor/%1x%1/apps/tarvik.png").arg(size)),
                  AppIcon::Png(size))
            << size;
    // The list ends with a semicolon, which leaves an empty last part when split; SkipEmptyParts
    // drops it so that the count fits.
    ASSERT_TRUE(e.at("MimeType").endsWith(';'));
    const QStringList types = e.at("MimeType").split(';', Qt::SkipEmptyParts);
    EXPECT_EQ(types.size(), qsizetype(kExpected.size()));  // each type once
    EXPECT_EQ(TypesOf(types), kExpected);
    EXPECT_EQ(TestFiles::Read(Data() + "/mime/packages/tarvik.xml"), kPackage);

    const QByteArray list = TestFiles::Read(Config() + "/mimeapps.list");
    const auto added = Group(list, "Added Associations");
    EXPECT_EQ(added.size(), kExpected.size());
    // The count is asked first because at() throws for a missing key, which would end the test
    // without naming the type.
    for (const QString& t : kExpected) EXPECT_EQ(added.count(t) ? added.at(t) : "", "tarvik.desktop;") << t.toStdString();
    // Registering offers the program for its types but does not make it the default: the section
    // is not even created.
    EXPECT_EQ(list.indexOf("[Default Applications]"), -1);
    // The tools run after the files are there, once each and in this order: MIME types first, then
    // desktop entries.
    EXPECT_EQ(tools, QStringList({"update-mime-database " + Data() + "/mime",
                                  "update-desktop-database " + Data() + "/applications"}));

    // A second run changes no byte.
    s.Register();
    EXPECT_EQ(TestFiles::Read(Data() + "/applications/tarvik.desktop"), entry);
    EXPECT_EQ(TestFiles::Read(Data() + "/mime/packages/tarvik.xml"), kPackage);
    EXPECT_EQ(TestFiles::Read(Config() + "/mimeapps.list"), list);
}

TEST_F(AssociationTest, OldRegistrationsGoOthersStay) {
    QTemporaryDir& t = tmp;
    ASSERT_TRUE(QDir().mkpath(Data() + "/applications") && QDir().mkpath(Config()));
    // Two entries under earlier names, which must go, and one of another program, which must stay.
    TestFiles::Write(t, "data/applications/mytarvik.desktop", "[Desktop Entry]\n");
    TestFiles::Write(t, "data/applications/tarviktool.desktop", "[Desktop Entry]\n");
    TestFiles::Write(t, "data/applications/gvim.desktop", "[Desktop Entry]\n");
    // The list mixes old and foreign entries in one line, lines with old entries alone, and a
    // comment, so both editing within a line and removing a whole line are covered.
    TestFiles::Write(t, "config/mimeapps.list",
                     "[Default Applications]\ntext/x-verilog=mytarvik.desktop;\ntext/plain=gvim.desktop;\n\n"
                     "[Added Associations]\ntext/x-verilog=tarviktool.desktop;gvim.desktop;\n"
                     "text/x-tcl=mytarvik.desktop;\n# keep me\n");
    Store().Register();
    EXPECT_FALSE(QFile::exists(Data() + "/applications/mytarvik.desktop"));
    EXPECT_FALSE(QFile::exists(Data() + "/applications/tarviktool.desktop"));
    EXPECT_TRUE(QFile::exists(Data() + "/applications/gvim.desktop"));
    const QByteArray list = TestFiles::Read(Config() + "/mimeapps.list");
    const auto defaults = Group(list, "Default Applications");
    // The verilog line named just an old entry and disappears with it; the default for plain text
    // stays with gvim.
    EXPECT_EQ(defaults, (std::map<QString, QString>{{"text/plain", "gvim.desktop;"}}));
    const auto added = Group(list, "Added Associations");
    // The old entry is cut from the line, gvim keeps its place, and ours is added at the end,
    // behind the user's earlier choice.
    EXPECT_EQ(added.at("text/x-verilog"), "gvim.desktop;tarvik.desktop;");
    // Nothing was left in this line, and text/x-tcl is not one of the registered types (that is
    // text/tcl), so the key goes.
    EXPECT_EQ(added.count("text/x-tcl"), 0u);
    EXPECT_NE(list.indexOf("# keep me\n"), -1);
    EXPECT_EQ(list.indexOf("mytarvik"), -1);
    EXPECT_EQ(list.indexOf("tarviktool"), -1);
}

// Two layers of escaping add up. Quoting puts a backslash before a quote, dollar, backtick or
// backslash, and the string format of the entry file doubles each backslash. So $ gets two
// backslashes in front, and one backslash in the path becomes four. A percent sign is doubled, as
// it would otherwise begin a field code.
TEST_F(AssociationTest, ExecQuotesAndEscapesThePath) {
    struct {
        const char* path;
        const char* exec;
    } rows[] = {
        {"/opt/my tarvik/tarvik", "\"/opt/my tarvik/tarvik\""},
        {"/a\"b", "\"/a\\\\\"b\""},
        {"/a$b`c", "\"/a\\\\$b\\\\`c\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/100%/t", "\"/100%%/t\""},
    };
    for (const auto& r : rows) EXPECT_EQ(AssociationStore::QuoteExec(r.path), r.exec) << r.path;
    Store("/opt/my tarvik/a%b/tarvik").Register();
    // The same rules hold through the whole registration, where %f is added after the quoting and
    // so keeps its single percent sign.
    EXPECT_EQ(Group(TestFiles::Read(Data() + "/applications/tarvik.desktop"), "Desktop Entry").at("Exec"),
              "\"/opt/my tarvik/a%%b/tarvik\" %f");
}

TEST_F(AssociationTest, UnwritableEntryFolderFailsWithTheReason) {
    ASSERT_TRUE(QDir().mkpath(Data()));
    // A plain file where the folder should be makes creating it fail even for root, whom
    // permissions would not stop.
    TestFiles::Write(tmp, "data/applications", "a plain file");
    try {
        Store().Register();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message must name the path that failed, so that the user can see what is in the way.
        EXPECT_NE(std::string(e.what()).find("applications"), std::string::npos) << e.what();
    }
    // The entry comes first. When it fails, neither the list nor the tools are touched, so no
    // association points to an entry that was not written.
    EXPECT_TRUE(tools.isEmpty());
    EXPECT_FALSE(QFile::exists(Config() + "/mimeapps.list"));
}
