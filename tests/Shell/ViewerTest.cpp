// The read-only viewers: hex dumps of .bin files and tables of .xlsx workbooks.
#include "SaveFixture.h"

#include "Text/FileUtil.h"
#include "Shell/BinReader.h"
#include "Shell/ExcelReader.h"

#include <zip.h>

#include <list>
#include <utility>
#include <vector>

using namespace files_test;

namespace {

const char* const kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Writes a ZIP archive whose entries stand in the given order.
void WriteZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries) {
    int err = 0;
    // ZIP_TRUNCATE discards an existing archive, which lets a test write the same name repeatedly.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data.constData(), zip_uint64_t(data.size()), 0);
        ASSERT_NE(src, nullptr);
        ASSERT_GE(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// Wraps rows in the smallest worksheet the tests need, in the spreadsheet namespace.
QByteArray Sheet(const QByteArray& rows) {
    return QByteArray("<?xml version=\"1.0\"?><worksheet xmlns=\"") + kNs + "\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

QByteArray Shared(const QByteArray& items) {
    return QByteArray("<sst xmlns=\"") + kNs + "\">" + items + "</sst>";
}

// Ends the last line with CR LF too; an empty first element gives the blank line that starts a hex
// dump.
QString Lines(const QStringList& lines) { return lines.join("\r\n") + "\r\n"; }

class ViewerTest : public FilesTest {
protected:
    QString Workbook(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries) {
        const QString path = dir + "/" + name;
        WriteZip(path, entries);
        return path;
    }
};

}  // namespace

// A byte takes three characters, two digits and a space, and missing bytes are filled with spaces
// so that the text column lines up. 20 bytes leave 12 missing in the second line, hence 36 spaces;
// 3 bytes leave 13, hence 39. Bytes 0A and 7F are not printable and show as dots.
TEST_F(ViewerTest, HexDumpLines) {
    EXPECT_EQ(BinReader::ReadAsHexDump(Write("empty.bin", "")), "\r\n");
    EXPECT_EQ(BinReader::ReadAsHexDump(Write("t.bin", "ABCDEFGHIJKLMNOPQRST")),
              Lines({"", "00000000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP",
                     "00000010: 51 52 53 54 " + QString(36, ' ') + " QRST"}));
    EXPECT_EQ(BinReader::ReadAsHexDump(Write("c.bin", QByteArray("\x41\x0A\x7F", 3))),
              Lines({"", "00000000: 41 0A 7F " + QString(39, ' ') + " A.."}));
}

TEST_F(ViewerTest, HexDumpStopsAtLineAndByteLimits) {
    // 8192 lines of 16 bytes are 131072 bytes, so 200000 exceed the line limit while staying below
    // the byte limit of 1024 KB, and no size warning appears.
    QByteArray data(200000, '\0');
    for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7);
    const QStringList mid = BinReader::ReadAsHexDump(Write("mid.bin", data)).split("\r\n");
    ASSERT_EQ(mid.size(), 1 + 8192 + 1 + 1);  // empty line, dump, omission line, after the last CR LF
    EXPECT_EQ(mid[0], "");
    // The blank line has index 0, so index 8192 is the last dump line. It starts at 8191 * 16 =
    // 131056, which is 1FFF0 in hex.
    EXPECT_TRUE(mid[8192].startsWith("0001FFF0: ")) << mid[8192].toStdString();
    EXPECT_EQ(mid[8193], "// ... Showing 8192 lines, remaining content omitted");

    // 2 MB pass both limits. The warning comes first and shifts the rest by one: blank line at 1,
    // dump at 2 to 8193, omission line at 8194.
    const QStringList big = BinReader::ReadAsHexDump(Write("big.bin", QByteArray(2 << 20, 'x'))).split("\r\n");
    ASSERT_EQ(big.size(), 1 + 1 + 8192 + 1 + 1);
    EXPECT_EQ(big[0], "// ⚠️ File too large (2048KB), showing first 1024KB");
    EXPECT_EQ(big[1], "");
    EXPECT_EQ(big[2], "00000000: " + QString("78 ").repeated(16) + " " + QString(16, 'x'));
    EXPECT_EQ(big[8194], "// ... Showing 8192 lines, remaining content omitted");
    EXPECT_THROW(BinReader::ReadAsHexDump(dir + "/missing.bin"), FileError);
}

TEST_F(ViewerTest, WorkbookTables) {
    // A cell refers to these by position, counting si elements and not t elements: 0 is one, 1 is
    // abcd, 2 the Chinese word without its reading, 3 is z.
    const QByteArray shared = Shared(
        "<si><t>one</t></si>"
        "<si><r><t>ab</t></r><r><rPr/><t>cd</t></r></si>"                      // rich text: one entry
        "<si><t>\xE6\xBC\xA2\xE5\xAD\x97</t><rPh sb=\"0\" eb=\"2\"><t>kanji</t></rPh></si>"  // phonetic run left out
        "<si><t>z</t></si>");
    // Columns are two spaces apart and as wide as their widest cell; a column without cells, like
    // B between A1 and C1, takes no room. In the last row 中文 is 4 wide, so "ab" gets 2 spaces of
    // filling, 2 of separation and 1 for the empty second cell.
    struct {
        const char* what;
        QByteArray rows;
        QString table;
    } rows[] = {
        {"A1 and C1 side by side", "<row r=\"1\"><c r=\"A1\"><v>a</v></c><c r=\"C1\"><v>c</v></c></row>",
         Lines({"a  c"})},
        {"cells ordered by column", "<row><c r=\"B1\"><v>2</v></c><c r=\"A1\"><v>1</v></c></row>", Lines({"1  2"})},
        {"shared strings by si", "<row><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v> 2 </v></c>"
                                 "<c r=\"C1\" t=\"s\"><v>3</v></c><c r=\"D1\" t=\"s\"><v>0</v></c></row>",
         Lines({"abcd  \xE6\xBC\xA2\xE5\xAD\x97  z  one"})},
        {"invalid index stays raw", "<row><c r=\"A1\" t=\"s\"><v>99</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c>"
                                    "<c r=\"C1\" t=\"n\"><v>2</v></c></row>",
         Lines({"99  -1  2"})},
        {"Chinese widths, blank rows dropped, short rows filled",
         "<row><c r=\"A1\"><v>\xE4\xB8\xAD\xE6\x96\x87</v></c><c r=\"B1\"><v>x</v></c></row>"
         "<row><c r=\"A2\"><v> </v></c></row>"
         "<row><c r=\"A3\"><v>ab</v></c></row>"
         "<row><c r=\"A4\"/><c r=\"B4\"><v>y</v></c></row>",
         Lines({"\xE4\xB8\xAD\xE6\x96\x87  x", "ab    " " ", "      y"})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const QString path = Workbook("t.xlsx", {{"xl/sharedStrings.xml", shared},
                                                 {"xl/worksheets/sheet1.xml", Sheet(r.rows)}});
        EXPECT_EQ(ExcelReader::ReadAsTable(path), r.table);
    }
}

TEST_F(ViewerTest, WorkbookPartsAndFailures) {
    // The index 0 would become a string if there were a shared table; without one it must appear
    // as "0". In order.xlsx the other sheet comes first and wins, although its extension is in
    // capitals and its cell has no reference.
    const QByteArray row = "<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
    // The first worksheet in the archive's order; no shared strings: the raw index.
    EXPECT_EQ(ExcelReader::ReadAsTable(Workbook("order.xlsx", {{"xl/worksheets/Sheet2.XML", Sheet("<row><c><v>two</v></c></row>")},
                                                               {"xl/worksheets/sheet1.xml", Sheet(row)}})),
              Lines({"two"}));
    EXPECT_EQ(ExcelReader::ReadAsTable(Workbook("raw.xlsx", {{"xl/worksheets/sheet1.xml", Sheet(row)}})), Lines({"0"}));
    // A workbook without a worksheet, or with an empty one, gives an empty string and not an
    // error; the window test below relies on this.
    EXPECT_EQ(ExcelReader::ReadAsTable(Workbook("none.xlsx", {{"xl/workbook.xml", "<workbook/>"}})), "");
    EXPECT_EQ(ExcelReader::ReadAsTable(Workbook("blank.xlsx", {{"xl/worksheets/sheet1.xml", Sheet("")}})), "");

    // Each failure must name what could not be read: the file itself if it is no archive, else the
    // entry inside it. The last one is a single byte over the entry limit.
    struct {
        QString path;
        const char* mentions;
    } failures[] = {
        {Write("plain.xlsx", "not an archive"), "plain.xlsx"},
        {Workbook("bad.xlsx", {{"xl/worksheets/sheet1.xml", "<worksheet><row>"}}), "xl/worksheets/sheet1.xml"},
        {Workbook("bomb.xlsx", {{"xl/sharedStrings.xml", QByteArray(ExcelReader::kMaxEntryBytes + 1, ' ')}}),
         "xl/sharedStrings.xml"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.mentions);
        try {
            ExcelReader::ReadAsTable(f.path);
            // Reached only if reading returns normally, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(f.mentions))) << e.Message().toStdString();
        }
    }
}

// Letters are digits in base 26 with A as 1, less one at the end: AA is 26 + 1 - 1 = 26, and XFD
// is 24 * 676 + 6 * 26 + 4 - 1 = 16383. Anything beyond gives 16384, so a very long reference
// cannot overflow. Without leading letters the index is -1.
TEST(ExcelReaderColumns, ColumnIndexesAndWidths) {
    struct {
        const char* ref;
        int index;
    } rows[] = {{"A1", 0}, {"Z3", 25}, {"AA10", 26}, {"b2", 1}, {"12", -1}, {"", -1}, {"XFD7", 16383},
                {"XFE1", 16384}, {"ABCDEFGHIJKLMNOPQRST1", 16384}};
    for (const auto& r : rows) EXPECT_EQ(ExcelReader::GetColIndex(r.ref), r.index) << r.ref;
    // Empty text still counts as 1 wide, and a Chinese character as 2.
    EXPECT_EQ(ExcelReader::GetDisplayWidth(""), 1);
    EXPECT_EQ(ExcelReader::GetDisplayWidth("ab"), 2);
    // The literal is split because an "a" directly after \xAD would be read as another hex digit.
    EXPECT_EQ(ExcelReader::GetDisplayWidth(QString::fromUtf8("\xE4\xB8\xAD" "a")), 3);
    EXPECT_TRUE(ExcelReader::IsExcelFile("a/B.XLSX"));
    EXPECT_FALSE(ExcelReader::IsExcelFile("b.xls"));
    EXPECT_TRUE(BinReader::IsBinFile("x.Bin"));
    EXPECT_FALSE(BinReader::IsBinFile("x.bin.txt"));
}

TEST_F(ViewerTest, WindowOpensViewersReadOnly) {
    const QString bin = Write("img.bin", "AB");
    const QString book = Workbook("pins.xlsx", {{"xl/worksheets/sheet1.xml", Sheet("<row><c><v>clk</v></c></row>")}});
    const int before = Left()->Count();
    w->OpenOrSwitchFile(bin);
    ASSERT_EQ(Left()->Count(), before + 1);
    const TabInfo* hex = ActiveRecord(Left());
    EXPECT_EQ(hex->Title, "img.bin (Hex)");
    EXPECT_TRUE(hex->ReadOnly);
    EXPECT_TRUE(hex->IsOutput);
    // The tab carries no path, although its title names the file.
    EXPECT_TRUE(hex->FilePath.isEmpty());
    EXPECT_FALSE(Left()->ActiveDirty());
    // Two bytes leave 14 missing, and 14 * 3 gives the 42 spaces.
    EXPECT_EQ(EditorText(LeftEd()), Lines({"", "00000000: 41 42 " + QString(42, ' ') + " AB"}));

    w->OpenOrSwitchFile(book);
    ASSERT_EQ(Left()->Count(), before + 2);
    EXPECT_EQ(ActiveRecord(Left())->Title, "pins.xlsx (Excel)");
    EXPECT_FALSE(ActiveRecord(Left())->IsOutput);
    EXPECT_EQ(EditorText(LeftEd()), "clk\r\n");
    // The newest file comes first, so the workbook stands before the binary.
    EXPECT_EQ(w->RecentFiles().mid(0, 2), QStringList({book, bin}));

    const QString empty = Workbook("empty.xlsx", {{"xl/worksheets/sheet1.xml", Sheet("")}});
    w->OpenOrSwitchFile(empty);
    // An empty table is reported in the status but opens no tab, and the file does not become the
    // first recent one.
    EXPECT_EQ(Status(), "⚠️ Excel 读取为空: empty.xlsx");
    EXPECT_EQ(Left()->Count(), before + 2);
    EXPECT_NE(w->RecentFiles().first(), empty);

    // Two bytes are no readable archive, so this takes the error path: a status text and a message
    // prompt, with the tab count unchanged.
    w->OpenOrSwitchFile(Write("broken.xlsx", "PK"));
    EXPECT_TRUE(Status().startsWith("❌ 打开失败: ")) << Status().toStdString();
    ASSERT_FALSE(prompt.Log().empty());
    EXPECT_EQ(prompt.Log().back().kind, "message");
    EXPECT_EQ(Left()->Count(), before + 2);
}
