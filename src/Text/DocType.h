#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QRegularExpression;

// What kind of document a pane shows: by the file's extension, or by the text of an untitled one,
// and the highlighting that follows from it. Stateless; patterns and tables are built once.
class DocType {
public:
    // "Verilog", "SystemVerilog", "VHDL", "XDC", "Tcl", "Python", "JSON", "C", "C++", "C/C++" or "".
    static QString DetectByExtension(const QString& path);
    // Reads only the first kContentHeadChars characters of the text.
    static QString DetectByContent(const QString& text);
    static constexpr int kContentHeadChars = 4000;
    // A constraint file by the file-kind table (.xdc, .sdc, .tcl, .cst, .qsf, .fdc, ...), ignoring case.
    static bool IsConstraintFile(const QString& path);
    // A Lattice pin file's text: its lines (of the first kContentHeadChars characters) are
    // set_io commands, "#" comments and blank lines.
    static bool IsPinCommandText(const QString& text);
    // A document styled as VHDL: by a VHDL extension, or by its content when the path is empty or
    // has a Verilog extension.
    static bool IsVhdlDocument(const QString& path, const QString& text);

    // The highlighting a document gets when its tab becomes active.
    enum class Highlight {
        Keep,        // an output tab: lexer and styles stay
        Python,
        Constraint,
        C,
        Cpp,
        Json,
        Vhdl,
        PlainC,      // C-family lexer without keywords: comments, strings and numbers only
        Verilog,
    };
    static Highlight ChooseOnActivation(const QString& path, bool isOutput, const QString& text);

    // Status bar texts.
    // The language label: "📄 " + the extension's language, else the content's language.
    static QString FileTypeLabel(const QString& path, const QString& text);
    // The file-name label: the file name, or the title of an untitled tab ("🔍 " before it when
    // its text is recognised). The text may be only its first kContentHeadChars characters.
    static QString StatusFileName(const QString& path, const QString& title, const QString& text);
    // "行:" + line + "  列:" + column, both 1-based from a 0-based line and a byte column.
    static QString CursorLabel(int line0, int byteColumn0);

    // Word tables for signal navigation: never taken as signal names.
    static const QSet<QString>& VerilogKeywordSet();
    static const QSet<QString>& PythonKeywordSet();
    // Declaration line patterns (texts) and the compiled bit-range pattern.
    static const QString& PortDeclPattern();
    static const QString& NetDeclPattern();
    static const QString& ParamDeclPattern();
    static const QRegularExpression& BitRangePattern();
};
