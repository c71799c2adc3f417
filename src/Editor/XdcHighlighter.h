#pragma once

#include <QByteArray>
#include <QColor>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class QRegularExpression;
class QsciScintillaBase;
class Sci;

// Style codes of constraint text, one per UTF-8 byte; the editor shows code c as style 64 + c.
namespace XdcStyleCode {
enum : unsigned char {
    Default = 0, Comment, String, Keyword, Attribute, IoStandard, Pin, Signal, Brace, VivadoCommand,
    QuartusCommand
};
constexpr int kFirstStyle = 64;
}  // namespace XdcStyleCode

// Colours constraint and Tcl text: the engine's byte-wise styler when the library answers,
// otherwise a scanner of regular expressions. Every array is exactly one code per UTF-8 byte.
// Arrays are QByteArray; an empty array means "none".
class XdcHighlighter {
public:
    // Prepares styles 64-74 of an editor for the given background (dark below HSL lightness 0.5).
    static void InitStyles(QsciScintillaBase* editor, const QColor& background);
    // Styles the editor's whole text on the caller's thread.
    static void Highlight(QsciScintillaBase* editor);
    // Restyles after edits on the caller's thread: a large document about them at once and whole
    // after a pause.
    static void HighlightChange(QsciScintillaBase* editor);
    // Styles the lines about the edits since the last restyle, for the background queue's pause.
    static void HighlightNearChange(QsciScintillaBase* editor);
    // Shows the editor's text as constraint text: the container lexer, styles 64-74 on the
    // background of its style 0, then Highlight.
    static void ShowAsConstraintText(Sci* editor);
    // The engine's codes, or the fallback's when the engine is missing, fails or gives all zeros.
    // Safe on any thread.
    static QByteArray GetStyles(const QString& text);
    // Writes the codes into the editor as styles 64 + code, one styling call per run.
    static void ApplyStyles(QsciScintillaBase* editor, const QByteArray& styles);
    // The editor's own scanner. Safe on any thread.
    static QByteArray ScanFallback(const QString& text);
    static bool IsAllZero(const QByteArray& bytes);
    // "\b(" + the escaped words joined by "|" + ")\b".
    static QString MakeWordRegex(const QStringList& words);

    // Exact-case set of constraint words that signal tracking never takes for a signal name.
    static const QSet<QString>& XdcKeywordSet();

private:
    // The fallback works on bytes of the UTF-8 form with styles 64.. while it runs; 0 = unwritten.
    static void WritePortSignals(QByteArray& styles, const QString& text, const std::vector<int>& map);
    static void WriteByte(QByteArray& styles, const QRegularExpression& pattern, unsigned char style,
                          const QString& text, const std::vector<int>& map, bool overwrite);
};

// The last style arrays per file, so that switching back to an unchanged file needs no new run.
// Paths compare exactly. Guarded by one lock; safe on any thread.
class XdcHighlightCache {
public:
    static constexpr int kMaxEntries = 24;
    static constexpr int kMaxBytes = 2097152;

    // The array stored for the path when it was computed for this text; empty otherwise.
    static QByteArray Get(const QString& path, const QString& text);
    static void Set(const QString& path, const QString& text, const QByteArray& styles);
    static int Count();
    static void Clear();
};
