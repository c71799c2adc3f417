/*
 * Styles VHDL in one left-to-right pass that gives each UTF-16 unit a style number, then spreads
 * those numbers over the UTF-8 bytes the editor counts in. The pass starts outside any token and
 * carries no state in, so a partial restyle must begin where SafeStart agrees. Words are looked up
 * in five fixed sets, and whatever no rule marks becomes default text. InitStyles gives the same
 * style numbers their colours.
 */
#include "Editor/VhdlHighlighter.h"

#include "Editor/Sci.h"
#include "Editor/StyleRuns.h"
#include "Base/ColorTheme.h"

#include <QSet>

#include <vector>

namespace {

using Set = QSet<QString>;

// The entries of the five sets are lower case, since Classify lowers a word before it looks it up.
const Set& Keywords() {
    static const Set s = {"entity", "architecture", "configuration", "package", "context", "body", "begin", "end",
                          "if", "else", "elsif", "case", "when", "generate", "loop", "while", "for", "return",
                          "process", "function", "procedure", "library", "use", "component", "block", "port",
                          "generic", "map", "select", "with", "exit", "next", "after", "then", "attribute", "is",
                          "of", "alias", "group", "impure", "pure", "postponed", "protect", "protected",
                          "restrict", "restrict_visibility", "sequence", "label", "force", "release"};
    return s;
}
const Set& PortModes() {
    static const Set s = {"in", "out", "inout", "buffer", "linkage"};
    return s;
}
const Set& Types() {
    static const Set s = {"signal", "variable", "constant", "type", "subtype", "array", "record", "access",
                          "range", "to", "downto", "open", "default", "guarded", "bus", "register", "share",
                          "parameter", "new", "literal", "units", "std_logic", "std_ulogic", "std_logic_vector",
                          "std_ulogic_vector", "signed", "unsigned", "bit", "bit_vector", "boolean", "integer",
                          "natural", "positive", "real", "character", "string", "time", "file", "text", "line"};
    return s;
}
const Set& Builtins() {
    static const Set s = {"rising_edge", "falling_edge", "wait", "assert", "report", "severity", "null", "all",
                          "others", "until", "unaffected", "disconnect", "inertial", "transport", "reject", "now"};
    return s;
}
const Set& Operators() {
    static const Set s = {"and", "or", "nand", "nor", "xor", "xnor", "not", "rol",
                          "ror", "sla", "sll", "sra", "srl", "mod", "rem", "abs"};
    return s;
}

bool IsIdent(QChar c) { return c.isLetter() || c.isDigit() || c == u'_'; }
bool IsDecimal(QChar c) { return c >= u'0' && c <= u'9'; }

// End of a string whose opening quote is at q: past the closing quote, where a doubled quote does
// not close it; a line feed ends an unterminated one (not included).
qsizetype StringEnd(const QString& t, qsizetype q) {
    const qsizetype n = t.size();
    qsizetype j = q + 1;
    while (j < n) {
        if (t[j] == u'\n') return j;
        if (t[j] == u'"') {
            // A doubled quote is content: in `"a""b"` the scan jumps from index 2 to 4 and returns
            // 6, so the whole text is one string.
            if (j + 1 < n && t[j + 1] == u'"') {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// Takes decimal, real, exponent and based forms from the digit or point at i. In `1.5e-3` the
// minus belongs to the number only because an `e` stands before it; in `5-3` the scan ends at the
// minus.
qsizetype NumberEnd(const QString& t, qsizetype i) {
    const qsizetype n = t.size();
    qsizetype j = i;
    auto isExp = [](QChar c) { return c == u'e' || c == u'E'; };
    while (j < n) {
        const QChar c = t[j];
        if (IsDecimal(c) || c == u'_' || c == u'.' || isExp(c)) {
            ++j;
        } else if ((c == u'+' || c == u'-') && j > i && isExp(t[j - 1])) {
            ++j;
        } else if (c == u'#') {
            // A based literal such as `16#FF#e+2`: hex digits up to the second `#`, then an
            // optional exponent with its sign. Hex digits are accepted whatever the base is.
            ++j;
            while (j < n && (VhdlHighlighter::IsHex(t[j]) || t[j] == u'_')) ++j;
            if (j < n && t[j] == u'#') {
                ++j;
                if (j < n && isExp(t[j])) {
                    ++j;
                    if (j < n && (t[j] == u'+' || t[j] == u'-')) ++j;
                    while (j < n && (IsDecimal(t[j]) || t[j] == u'_')) ++j;
                }
            }
        } else {
            break;
        }
    }
    return j;
}

}  // namespace

bool VhdlHighlighter::IsHex(QChar ch) {
    return IsDecimal(ch) || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

// The first set that holds the word decides. The result 0 is below every real style, so Styles can
// use it as "not marked".
int VhdlHighlighter::Classify(const QString& word) {
    const QString w = word.toLower();
    if (Keywords().contains(w)) return kKeyword;
    if (PortModes().contains(w)) return kPortMode;
    if (Types().contains(w)) return kType;
    if (Builtins().contains(w)) return kBuiltin;
    if (Operators().contains(w)) return kOperator;
    return 0;
}

QByteArray VhdlHighlighter::Styles(const QString& t) {
    const qsizetype n = t.size();
    // Zero means not yet marked; the last loop turns it into the default style.
    std::vector<unsigned char> st(static_cast<size_t>(n), 0);
    auto mark = [&](qsizetype from, qsizetype to, int style) {
        for (qsizetype k = from; k < to; ++k) st[k] = static_cast<unsigned char>(style);
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = t[i];
        // The order of these branches matters: comments and strings come before words, so keywords
        // inside them are not coloured.
        if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            qsizetype j = t.indexOf(u'\n', i);
            // The line feed stays outside the comment; without one, the comment runs to the end of
            // the text.
            if (j < 0) j = n;
            mark(i, j, kComment);
            i = j;
        } else if (c == u'\'' && i + 2 < n && t[i + 2] == u'\'') {
            // Tested before the attribute tick, so `'0'` is a three-unit literal. The middle unit
            // may be anything, even a line feed.
            mark(i, i + 3, kString);
            i += 3;
        } else if (c == u'\'' && i > 0 && IsIdent(t[i - 1])) {
            // An attribute: the name after the tick is taken along as default text, so `range` in
            // `data'range` does not get the type colour it has as a free word.
            qsizetype j = i + 1;
            while (j < n && IsIdent(t[j])) ++j;
            mark(i, j, kDefault);
            i = j;
        } else if (c == u'"') {
            const qsizetype j = StringEnd(t, i);
            mark(i, j, kString);
            i = j;
        } else if (IsDecimal(c) || (c == u'.' && i + 1 < n && IsDecimal(t[i + 1]))) {
            const qsizetype j = NumberEnd(t, i);
            mark(i, j, kNumber);
            i = j;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i + 1;
            while (j < n && IsIdent(t[j])) ++j;
            // A single base letter directly before a quote belongs to a bit string: `x"FF"` is
            // styled as one string, not as a name and a string.
            if (j == i + 1 && j < n && t[j] == u'"' && QStringLiteral("bBdDoOxX").contains(c)) {
                j = StringEnd(t, j);
                mark(i, j, kString);
            } else if (const int style = Classify(t.mid(i, j - i))) {
                mark(i, j, style);
            }
            i = j;
        } else {
            ++i;
        }
    }
    for (auto& s : st) {
        if (s == 0) s = kDefault;
    }
    return StyleRuns::CharsToBytes(st, t);
}

void VhdlHighlighter::InitStyles(Sci* editor, const QColor& background) {
    if (!editor) return;
    const Theme::ColorTheme& th = Theme::ColorTheme::Current();
    // Indexed by style number minus 84, so the order must follow the constants in the header.
    // Strings (87) and types (90) share one colour.
    const QColor fg[] = {th.EditorFg,           th.VerilogComment,   th.VerilogNumber,
                         th.VerilogKeywordType, th.VerilogKeyword,   th.VerilogKeywordDir,
                         th.VerilogKeywordType, th.VerilogKeywordSv, th.VerilogKeywordPrim};
    for (int k = 0; k <= kOperator - kDefault; ++k) {
        editor->SetStyleFore(kDefault + k, fg[k]);
        editor->SetStyleBack(kDefault + k, background);
    }
}

void VhdlHighlighter::Highlight(Sci* editor) { StyleRuns::Restyle(editor, Styles); }

// Styles can start at any place SafeStart accepts, since nothing before it can still be open
// there.
void VhdlHighlighter::HighlightChange(Sci* editor) { StyleRuns::RestyleChange(editor, Styles, 0, SafeStart); }

bool VhdlHighlighter::SafeStart(QsciScintillaBase* editor, long position) {
    if (position <= 0) return true;
    auto at = [editor](long p) { return editor->SendScintilla(QsciScintillaBase::SCI_GETCHARAT, static_cast<unsigned long>(p)); };
    if (at(position - 1) != '\n') return false;
    // Comments and strings end at a line feed, so only a character literal can hold one. At
    // position 1 there is no unit before the line feed to test.
    return position < 2 || at(position - 2) != '\'';
}
