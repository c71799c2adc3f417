#include "Text/DocType.h"

#include "Platform/FileKindTable.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <string_view>

namespace {

QString LanguageOf(const QString& path) {
    const FileKindRow* row = path.isEmpty() ? nullptr : FileKindTable::Find(path);
    return row ? QString::fromLatin1(row->Language) : QString();
}

bool IsLanguage(const QString& path, std::initializer_list<const char*> languages) {
    const FileKindRow* row = path.isEmpty() ? nullptr : FileKindTable::Find(path);
    if (!row) return false;
    for (const char* l : languages)
        if (std::string_view(row->Language) == l) return true;
    return false;
}

struct ContentPatterns {
    QRegularExpression p[17] = {
        QRegularExpression(R"(\bentity\s+\w+\s+is\b)"),
        QRegularExpression(R"(\barchitecture\s+\w+\s+of\b)"),
        QRegularExpression(R"(\bget_ports\b)"),
        QRegularExpression(R"(\bget_nets\b)"),
        QRegularExpression(R"(\bdef\s+\w)"),
        // A Python class opens with ":" or a base list; a SystemVerilog one does not.
        QRegularExpression(R"(\bclass\s+\w+\s*[:(])"),
        // A SystemVerilog package or DPI import is no Python import (the text is lower-cased).
        QRegularExpression(R"(\bimport\b(?!\s+(?:"dpi|\w+\s*::)))"),
        QRegularExpression(R"(\bfrom\s+\w+\s+import\b)"),
        QRegularExpression(R"(\bproc\s+\w)"),
        QRegularExpression(R"(\bforeach\s+\w)"),
        QRegularExpression(R"(\bputs\s+)"),
        QRegularExpression(R"(\blogic\b)"),
        QRegularExpression(R"(\bmodule\b)"),
        QRegularExpression(R"(\bwire\b)"),
        QRegularExpression(R"(\breg\b)"),
        QRegularExpression(R"(\bassign\b)"),
        QRegularExpression(R"(\balways\b)"),
    };
    ContentPatterns() {
        for (auto& re : p) re.optimize();
    }
    // Pattern number n as the table counts, from 1.
    bool Has(int n, const QString& s) const { return p[n - 1].match(s).hasMatch(); }
};

const ContentPatterns& Patterns() {
    static const ContentPatterns c;
    return c;
}

}  // namespace

QString DocType::DetectByExtension(const QString& path) { return LanguageOf(path); }

QString DocType::DetectByContent(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    const QString s = text.left(kContentHeadChars).toLower();
    const ContentPatterns& p = Patterns();
    if (p.Has(1, s) || p.Has(2, s) || s.contains(u"std_logic") || s.contains(u"library ieee")) return "VHDL";
    const int xdcSigns = int(s.contains(u"set_property")) + int(s.contains(u"create_clock")) + int(p.Has(3, s)) +
                         int(p.Has(4, s)) + int(s.contains(u"create_generated_clock"));
    if (xdcSigns >= 2 || IsPinCommandText(s)) return "XDC";
    if (p.Has(5, s) || p.Has(6, s) || p.Has(7, s) || p.Has(8, s) || s.contains(u"print(")) return "Python";
    if (p.Has(9, s) || p.Has(10, s) || p.Has(11, s)) return "Tcl";
    if (p.Has(12, s) || s.contains(u"always_ff") || s.contains(u"always_comb") || s.contains(u"always_latch") ||
        s.contains(u"modport"))
        return "SystemVerilog";
    if (p.Has(13, s) || s.contains(u"endmodule") || p.Has(14, s) || p.Has(15, s) || p.Has(16, s) || p.Has(17, s))
        return "Verilog";
    return {};
}

bool DocType::IsConstraintFile(const QString& path) {
    const FileKindRow* row = path.isEmpty() ? nullptr : FileKindTable::Find(path);
    return row && row->Constraint;
}

bool DocType::IsPinCommandText(const QString& text) {
    // Every line is blank, a "#" comment or a set_io command, and one at least is a command.
    static const QRegularExpression other(QStringLiteral(R"(^[ \t\r]*+(?!$|#|set_io(?:[ \t\r]|$)).)"),
                                          QRegularExpression::MultilineOption |
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression command(QStringLiteral(R"(^[ \t]*set_io[ \t])"),
                                            QRegularExpression::MultilineOption |
                                                QRegularExpression::CaseInsensitiveOption);
    const QString head = text.left(kContentHeadChars);
    return command.match(head).hasMatch() && !other.match(head).hasMatch();
}

bool DocType::IsVhdlDocument(const QString& path, const QString& text) {
    if (!path.isEmpty()) {
        if (IsLanguage(path, {"VHDL"})) return true;
        if (!IsLanguage(path, {"Verilog", "SystemVerilog"})) return false;
    }
    return DetectByContent(text) == u"VHDL";
}

DocType::Highlight DocType::ChooseOnActivation(const QString& path, bool isOutput, const QString& text) {
    if (isOutput) return Highlight::Keep;
    if (IsLanguage(path, {"Python"})) return Highlight::Python;
    if (IsConstraintFile(path)) return Highlight::Constraint;
    if (IsLanguage(path, {"C"})) return Highlight::C;
    if (IsLanguage(path, {"C/C++", "C++"})) return Highlight::Cpp;
    if (IsLanguage(path, {"JSON"})) return Highlight::Json;
    if (IsVhdlDocument(path, text)) return Highlight::Vhdl;
    if (!path.isEmpty() && !IsLanguage(path, {"Verilog", "SystemVerilog", "VHDL"})) return Highlight::PlainC;
    return Highlight::Verilog;
}

QString DocType::FileTypeLabel(const QString& path, const QString& text) {
    const QString byExt = DetectByExtension(path);
    if (!byExt.isEmpty()) return QString::fromUtf8("📄 ") + byExt;
    return DetectByContent(text);
}

QString DocType::StatusFileName(const QString& path, const QString& title, const QString& text) {
    if (!path.isEmpty()) return QFileInfo(path).fileName();
    if (!text.trimmed().isEmpty() && !DetectByContent(text).isEmpty()) return QString::fromUtf8("🔍 ") + title;
    return title;
}

QString DocType::CursorLabel(int line0, int byteColumn0) {
    return QString::fromUtf8("行:%1  列:%2").arg(line0 + 1).arg(byteColumn0 + 1);
}

const QSet<QString>& DocType::VerilogKeywordSet() {
    static const QSet<QString> set = [] {
        const QString words =
            "module endmodule input output inout wire reg logic assign always initial begin end if else for while "
            "case endcase casex casez default parameter localparam posedge negedge or and nand nor xor xnor not buf "
            "bufif0 bufif1 notif0 notif1 tri tri0 tri1 triand trior trireg wand wor supply0 supply1 signed unsigned "
            "function endfunction task endtask generate endgenerate genvar specify endspecify integer real always_ff "
            "always_comb always_latch enum struct union typedef class endclass virtual interface endinterface modport "
            "package endpackage include define ifdef ifndef elsif endif timescale celldefine endcelldefine";
        const QStringList list = words.split(u' ');
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

const QSet<QString>& DocType::PythonKeywordSet() {
    static const QSet<QString> set = [] {
        const QString words =
            "False None True and as assert async await break class continue def del elif else except finally for "
            "from global if import in is lambda nonlocal not or pass raise return try while with yield print range "
            "len int str float list dict set tuple bool type self super open file input raw_input";
        const QStringList list = words.split(u' ');
        return QSet<QString>(list.begin(), list.end());
    }();
    return set;
}

const QString& DocType::PortDeclPattern() {
    static const QString s = R"(^\s*[,(]?\s*(input|output|inout)\b(?:\s+(?:signed|unsigned))?(?:\s+(?:wire|reg|logic))?(?:\s*(\[.+?\]))?(?:\s+(?:signed|unsigned))?\s+)";
    return s;
}

const QString& DocType::NetDeclPattern() {
    static const QString s = R"(^\s*(reg|wire|logic)\b(?:\s*(\[.+?\]))?\s+)";
    return s;
}

const QString& DocType::ParamDeclPattern() {
    static const QString s = R"(^\s*(parameter|localparam)\b.*?)";
    return s;
}

const QRegularExpression& DocType::BitRangePattern() {
    static const QRegularExpression re(R"(\[(\d+)\s*:\s*(\d+)\])");
    return re;
}
