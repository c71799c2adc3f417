#pragma once

#include "Text/TextEncoding.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

// A formatting step that cannot be completed; what() is UTF-8 and shown to the user.
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The format command's choices and file handling, apart from the window.
class FormatService {
public:
    enum class Formatter { Verilog, Constraint, Python };

    // A named file: ".py" takes the Python formatter, a constraint file the constraint
    // formatter, anything else the engine's Verilog formatter.
    static Formatter ForPath(const QString& path);
    // The active document without a path.
    static Formatter ForDocument(bool isPython, bool constraintMode);
    // .xdc, .sdc, .tcl, .adc, .cst, .pdc, .qsf, .lpf, .pcf in any letter case.
    static bool IsConstraintPath(const QString& path);

    // The formatted text; throws (CoreEngineError, FormatError) when the formatter fails.
    static QString Run(Formatter formatter, const QString& text);

    // A file read for formatting: its text, encoding, and whether the bytes decoded without loss.
    struct SourceFile {
        QString Text;
        TextEncoding Encoding = TextEncoding::Utf8;
        bool Lossless = true;
    };
    // Throws FileError.
    static SourceFile Read(const QString& path);
    // The formatted text with the file's line ends: CR LF becomes LF unless the file used CR LF.
    static QString MatchLineEnds(const QString& formatted, const QString& original);
    // The text in the file's own encoding: UTF-8 without a mark for UTF-8 and ASCII files; a
    // marked, UTF-16 or GBK file keeps its encoding and mark. Throws FormatError when the
    // encoding cannot hold the text.
    static QByteArray Encode(const QString& text, TextEncoding encoding);
    // Writes the formatted text back in the file's encoding and line ends, whole, and drops the
    // file's encoding-cache entry. Throws FormatError or FileError; the file is then unchanged.
    static void WriteBack(const QString& path, const SourceFile& source, const QString& formatted);
};
