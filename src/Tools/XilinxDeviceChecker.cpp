/*
 * Turns the text of a constraint file into a list of findings, and that list into a report. A
 * check extracts the ports, looks for pins used twice, reads the syntax and, if given a device's
 * pin data, compares the ports with it; the findings gather in one FpgaCheckResult in that order.
 * Tcl text goes through a small recursive reader, other text through a comment blanker and a
 * bracket stack. Comments are overwritten with spaces instead of removed, so line numbers stay
 * those of the input; they are 0-based until the report adds one.
 */
#include "Tools/XilinxDeviceChecker.h"

#include "Base/TextLines.h"
#include "Platform/FileKindTable.h"
#include "Tools/PinFileReader.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Read and written only through CurrentDevice and SetCurrentDevice; the checks work with the
// device passed to them, so changing this does not alter their result.
std::optional<QString> g_device = QStringLiteral("xc7a100tfgg484");

const QString kError = QStringLiteral("ERROR");
const QString kWarning = QStringLiteral("WARNING");
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoPinsFound = QStringLiteral(
    "# ⚠ No pin constraint (PACKAGE_PIN, IO_LOC, set_location_assignment, PAP_IO_LOC) found: no pin was checked");

void Add(FpgaCheckResult& r, const QString& severity, const QString& message, std::optional<QString> port, int line) {
    r.Issues.append({severity, message, std::move(port), line});
}

QString CutComment(const QString& line) {
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

QChar OpenerOf(QChar closer) {
    return closer == u')' ? QLatin1Char('(') : closer == u']' ? QLatin1Char('[') : QLatin1Char('{');
}

// The lines with every comment blanked; quotes open strings that end at their line, and a
// comment starts only outside one.
QStringList BlankComments(const QStringList& lines, ConstraintComments comments) {
    QStringList out = lines;
    const bool vendor = comments == ConstraintComments::Vendor;
    // Declared outside the loop over the lines because a block comment may span several of them,
    // whereas inString starts afresh on each line.
    bool inBlock = false;  // inside "/* */"
    for (QString& line : out) {
        QChar* s = line.data();
        const qsizetype n = line.size();
        const auto blank = [&](qsizetype from, qsizetype to) { std::fill(s + from, s + to, QChar(u' ')); };
        bool inString = false;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            if (inBlock) {
                if (c == u'*' && next == u'/') {
                    blank(i, i + 2);
                    inBlock = false;
                    ++i;
                } else {
                    s[i] = u' ';
                }
                continue;
            }
            if (c == u'"') {
                inString = !inString;
                continue;
            }
            if (inString) continue;
            if (c == u'#' || (vendor && c == u'/' && next == u'/')) {
                blank(i, n);
                break;
            }
            if (vendor && c == u'/' && next == u'*') {
                blank(i, i + 2);
                inBlock = true;
                ++i;
            }
        }
    }
    return out;
}

// Reads a script as the Tcl interpreter does and reports what it cannot close. A braced word
// holds everything literally (only braces nest); a quoted word holds braces, and "[" substitutes
// a command in it and in a bare word; a backslash escapes one character; "#" starts a comment
// only where a command starts; parentheses mean nothing. The bodies of the control commands are
// read as scripts in turn, so what is open in them is found too. A "]" or "}" that closes nothing
// in a bare word is reported as well: Tcl takes it as a letter, a constraint file never means it.
class TclReader {
public:
    TclReader(const QString& text, FpgaCheckResult& r) : s_(text), blanked_(text), r_(r) {
        // The line table has to be complete before Script runs, because a finding made while
        // reading asks LineOf for its line. The whole reading happens in this constructor, and the
        // -1 says that no "[" is open.
        lineStarts_.push_back(0);
        for (qsizetype i = 0; i < s_.size(); ++i)
            if (s_[i] == u'\n') lineStarts_.push_back(i + 1);
        Script(0, s_.size(), -1);
    }
    // The text with its comments blanked.
    const QString& Blanked() const { return blanked_; }

private:
    struct Word {
        qsizetype Start = 0;
        qsizetype End = 0;
        bool Braced = false;  // a closed "{...}"
    };

    static bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v'; }
    // A backslash before a line end separates words like a blank and does not end the command. The
    // pair takes two characters, which is why callers step by 2.
    bool JoinsLines(qsizetype i, qsizetype end) const {
        return s_[i] == u'\\' && i + 1 < end && s_[i + 1] == u'\n';
    }
    qsizetype SkipBlanks(qsizetype i, qsizetype end) const {
        while (i < end) {
            if (IsBlank(s_[i])) ++i;
            else if (JoinsLines(i, end)) i += 2;
            else break;
        }
        return i;
    }
    int LineOf(qsizetype pos) const {
        return int(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos) - lineStarts_.begin()) - 1;
    }
    void Unclosed(QChar opener, qsizetype at) {
        const QString what = opener == u'"' ? QStringLiteral("quote") : QStringLiteral("bracket");
        Add(r_, kError, QStringLiteral("Unclosed %1 '%2'").arg(what, opener), std::nullopt, LineOf(at));
    }
    void Unmatched(QChar closer, qsizetype at) {
        Add(r_, kError, QStringLiteral("Unmatched bracket '%1' (expecting '%2')").arg(closer).arg(OpenerOf(closer)),
            std::nullopt, LineOf(at));
    }

    // How deep scripts nest before a "[" is read as a letter and a body no more as a script.
    static constexpr int kMaxNesting = 200;

    // The commands from i to end; inside "[" (opened at bracket) up to and past its "]".
    qsizetype Script(qsizetype i, qsizetype end, qsizetype bracket) {
        // Counts the scripts being read within one another, brackets and bodies alike; Quoted,
        // Bare and ReadBodies stop recursing at kMaxNesting, which bounds the call stack.
        ++nesting_;
        const qsizetype past = Commands(i, end, bracket);
        --nesting_;
        return past;
    }

    // Reads command after command. The word loop stops before a line end, a ";" or the "]" of a
    // nested script without consuming it; the next round then skips the separator or returns past
    // the "]". Reaching the end inside "[" means the bracket was not closed.
    qsizetype Commands(qsizetype i, qsizetype end, qsizetype bracket) {
        const bool nested = bracket >= 0;
        for (;;) {
            while (i < end && (IsBlank(s_[i]) || s_[i] == u'\n' || s_[i] == u';' || JoinsLines(i, end)))
                i += JoinsLines(i, end) ? 2 : 1;
            if (i >= end) break;
            if (nested && s_[i] == u']') return i + 1;
            if (s_[i] == u'#') {
                i = Comment(i, end);
                continue;
            }
            QList<Word> words;
            for (;;) {
                // A word takes at least one character, since separators and the nested "]" were
                // ruled out before, so the loop always advances. Text directly after a closing
                // brace or quote becomes a word of its own.
                words.append(ReadWord(i, end, nested));
                i = SkipBlanks(words.last().End, end);
                if (i >= end || s_[i] == u'\n' || s_[i] == u';' || (nested && s_[i] == u']')) break;
            }
            ReadBodies(words);
        }
        if (nested) Unclosed(u'[', bracket);
        return end;
    }

    // A comment runs to a line end that no backslash escapes.
    qsizetype Comment(qsizetype i, qsizetype end) {
        const qsizetype from = i;
        while (i < end && s_[i] != u'\n') i += s_[i] == u'\\' ? 2 : 1;
        i = std::min(i, end);
        // Line ends inside a continued comment are kept, so that the blanked text splits into the
        // same lines as the source.
        for (qsizetype k = from; k < i; ++k)
            if (s_[k] != u'\n') blanked_[k] = u' ';
        return i;
    }

    Word ReadWord(qsizetype i, qsizetype end, bool nested) {
        if (s_[i] == u'{') {
            const qsizetype close = MatchBrace(i, end);
            if (close < 0) {
                // The rest of the range becomes one word, so what follows the open brace is not
                // read as commands. Leaving Braced false also keeps ReadBodies away from it.
                Unclosed(u'{', i);
                return {i, end, false};
            }
            // "{*}" expands the word that follows it.
            if (close == i + 2 && s_[i + 1] == u'*' && close + 1 < end && !IsBlank(s_[close + 1]) &&
                s_[close + 1] != u'\n' && s_[close + 1] != u';')
                return ReadWord(close + 1, end, nested);
            return {i, close + 1, true};
        }
        if (s_[i] == u'"') return {i, Quoted(i, end), false};
        return {i, Bare(i, end, nested), false};
    }

    // Starts on the "{" itself, which raises the depth to 1; the "}" that brings it back to 0 is
    // the match, and -1 means there is none. In "{a {b} c}" the depth goes 1, 2, 1, 0. Quotes and
    // "#" have no effect here.
    qsizetype MatchBrace(qsizetype i, qsizetype end) const {
        int depth = 0;
        for (; i < end; ++i) {
            if (s_[i] == u'\\') ++i;
            else if (s_[i] == u'{') ++depth;
            else if (s_[i] == u'}' && --depth == 0) return i;
        }
        return -1;
    }

    // Returns the position past the closing quote. Line ends do not stop it, and a quote inside
    // "[...]" belongs to the nested command: in "a [b "c"] d" the string closes after d.
    qsizetype Quoted(qsizetype i, qsizetype end) {
        for (qsizetype j = i + 1; j < end;) {
            const QChar c = s_[j];
            if (c == u'"') return j + 1;
            if (c == u'\\') j += 2;
            else if (c == u'[' && nesting_ < kMaxNesting) j = Script(j + 1, end, j);
            else if (c == u'$') j = Variable(j, end);
            else ++j;
        }
        Unclosed(u'"', i);
        return end;
    }

    // Reads up to a separator, which is left for the caller. In led[0] the "[" starts a nested
    // script whose one command is 0, and reading goes on behind its "]".
    qsizetype Bare(qsizetype i, qsizetype end, bool nested) {
        int braces = 0;  // "{" inside a word is a letter; a later "}" closes it
        qsizetype j = i;
        while (j < end) {
            const QChar c = s_[j];
            // JoinsLines has to be tested before the backslash case, which would otherwise take
            // the escaped line end into the word.
            if (IsBlank(c) || c == u'\n' || c == u';' || (nested && c == u']') || JoinsLines(j, end)) break;
            if (c == u'\\') {
                j += 2;
                continue;
            }
            if (c == u'[' && nesting_ < kMaxNesting) {
                j = Script(j + 1, end, j);
                continue;
            }
            if (c == u'$') {
                j = Variable(j, end);
                continue;
            }
            if (c == u'{') ++braces;
            else if (c == u'}' && braces > 0) --braces;
            else if (c == u'}' || c == u']') Unmatched(c, j);
            ++j;
        }
        return std::min(j, end);
    }

    // "${name}" takes everything to the next "}"; any other "$" is a letter here.
    qsizetype Variable(qsizetype j, qsizetype end) {
        if (j + 1 >= end || s_[j + 1] != u'{') return j + 1;
        const qsizetype close = s_.indexOf(u'}', j + 2);
        if (close < 0 || close >= end) {
            Unclosed(u'{', j + 1);
            return end;
        }
        return close + 1;
    }

    // The raw source including braces or quotes, so "then" written in quotes does not equal the
    // keyword in ReadBodies.
    QString Text(const Word& w) const { return s_.mid(w.Start, w.End - w.Start); }

    // Reads the braced script and condition words of a control command as scripts.
    void ReadBodies(const QList<Word>& words) {
        // Collects the indices of the words that hold scripts or conditions. With arguments
        // missing, an index may point past the last word or at word 0, the command name; the loop
        // at the end drops both kinds, and `is` answers false past the end.
        const qsizetype n = words.size();
        QString name = Text(words[0]);
        if (name.startsWith(QLatin1String("::"))) name.remove(0, 2);
        const auto is = [&](qsizetype k, const char* text) { return k < n && Text(words[k]) == QLatin1String(text); };
        std::vector<qsizetype> bodies;
        const auto from = [&](qsizetype k) {
            for (; k < n; ++k) bodies.push_back(k);
        };
        if (name == QLatin1String("proc")) {
            if (n == 4) bodies.push_back(3);
        } else if (name == QLatin1String("foreach") || name == QLatin1String("lmap")) {
            if (n >= 4) bodies.push_back(n - 1);
        } else if (name == QLatin1String("while") || name == QLatin1String("for") ||
                   name == QLatin1String("catch") || name == QLatin1String("eval") ||
                   name == QLatin1String("expr") || name == QLatin1String("time")) {
            from(1);
        } else if (name == QLatin1String("uplevel")) {
            bodies.push_back(n - 1);
        } else if (name == QLatin1String("namespace") && is(1, "eval")) {
            if (n >= 4) bodies.push_back(n - 1);
        } else if (name == QLatin1String("dict") &&
                   (is(1, "for") || is(1, "map") || is(1, "with") || is(1, "update"))) {
            bodies.push_back(n - 1);
        } else if (name == QLatin1String("if")) {
            // if cond ?then? body ?elseif cond ?then? body ...? ?else? ?body?
            for (qsizetype k = 1; k < n;) {
                // In "if {c} then {b} else {d}" the indices 1, 3 and 5 are collected: the
                // condition, the word after then and the word after else.
                bodies.push_back(k++);
                if (is(k, "then")) ++k;
                bodies.push_back(k++);
                if (is(k, "elseif")) {
                    ++k;
                    continue;
                }
                if (is(k, "else")) ++k;
                bodies.push_back(k);
                break;
            }
        } else if (name == QLatin1String("try")) {
            bodies.push_back(1);
            for (qsizetype k = 2; k < n; ++k) {
                // After on or trap come a code or pattern, a variable list and the script, so the
                // script is three words further: on at index 2 gives 5.
                if (is(k, "on") || is(k, "trap")) bodies.push_back(k += 3);
                else if (is(k, "finally")) bodies.push_back(++k);
            }
        }
        if (nesting_ >= kMaxNesting) return;
        // Unbraced words are left out because ReadWord has already gone through their brackets,
        // and a second reading would report the same finding twice. Positions count from the start
        // of the whole text, so findings in a body need no offset.
        for (const qsizetype k : bodies)
            if (k > 0 && k < n && words[k].Braced) Script(words[k].Start + 1, words[k].End - 1, -1);
    }

    // Reading uses s_ throughout; blanked_ has the same length and line ends, with comment
    // characters replaced by spaces, so a position means the same in both.
    const QString s_;
    QString blanked_;
    FpgaCheckResult& r_;
    std::vector<qsizetype> lineStarts_;
    int nesting_ = 0;
};

// Matches brackets across lines with a stack of openers, while a quote lasts to the end of its
// line at most. A closer that does not fit leaves the stack as it is: "(]" gives an unmatched "]"
// and, if no ")" follows, an unclosed "(" as well.
void CheckBrackets(const QStringList& lines, FpgaCheckResult& r) {
    std::vector<std::pair<QChar, int>> stack;
    for (int i = 0; i < lines.size(); ++i) {
        bool inString = false;
        for (const QChar c : lines[i]) {
            if (c == u'"') {
                inString = !inString;
                continue;
            }
            if (inString) continue;
            if (c == u'(' || c == u'[' || c == u'{') {
                stack.emplace_back(c, i);
            } else if (c == u')' || c == u']' || c == u'}') {
                const QChar opener = OpenerOf(c);
                if (!stack.empty() && stack.back().first == opener)
                    stack.pop_back();
                else
                    Add(r, kError, QStringLiteral("Unmatched bracket '%1' (expecting '%2')").arg(c).arg(opener),
                        std::nullopt, i);
            }
        }
    }
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        Add(r, kError, QStringLiteral("Unclosed bracket '%1'").arg(it->first), std::nullopt, it->second);
}

// Expects lines whose comments are already blanked. It looks at one line at a time, so a value is
// checked if it stands on the same line as its PACKAGE_PIN.
void CheckValues(const QStringList& lines, FpgaCheckResult& r) {
    static const QRegularExpression value(QStringLiteral("PACKAGE_PIN\\s+(\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // A ball (K2, AA13), or Quartus's form of a ball or a numbered pin (PIN_K2, PIN_22).
    static const QRegularExpression validPin(QStringLiteral("^(?:[A-Z]{1,3}|PIN_[A-Z]{0,3})\\d{1,4}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emptyPorts(QStringLiteral("get_ports\\s*[\\]\\}]"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A captured value runs to the next blank and takes punctuation with it: "{PACKAGE_PIN K2}"
    // yields "K2}", which is trimmed to K2. A value of braces alone is trimmed to nothing, fails
    // validPin and is warned about.
    static const QString strip = QStringLiteral("[]{};");
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = CutComment(lines[i]);
        if (TextLines::IsBlank(line)) continue;
        for (auto it = value.globalMatch(line); it.hasNext();) {
            QString v = it.next().captured(1);
            while (!v.isEmpty() && strip.contains(v.front())) v.remove(0, 1);
            while (!v.isEmpty() && strip.contains(v.back())) v.chop(1);
            if (!validPin.match(v).hasMatch())
                Add(r, kWarning,
                    QStringLiteral("PACKAGE_PIN value '%1' is not a valid pin name (expect e.g. K2 / AA13 / PIN_22)")
                        .arg(v),
                    std::nullopt, i);
        }
        if (emptyPorts.match(line).hasMatch())
            Add(r, kWarning, QStringLiteral("Empty get_ports with no port name"), std::nullopt, i);
    }
}

// `pins` and `device` go together: with a pin map the device must be set, because it is
// dereferenced. Null pins leave out the device check.
FpgaCheckResult Run(const QString& text, const PinMap* pins, const std::optional<QString>& device,
                    ConstraintComments comments) {
    FpgaCheckResult r;
    r.Device = device;
    const QList<XdcPort> ports = PinFileReader().Extract(text);
    XilinxDeviceChecker::CheckDuplicatePins(ports, r);
    XilinxDeviceChecker::CheckSyntax(text, r, comments);
    if (pins) XilinxDeviceChecker::CheckDevice(ports, *pins, *device, r);
    return r;
}

QString LinePrefix(const QString& mark, int line) {
    return line >= 0 ? mark + QStringLiteral("(line ") + QString::number(line + 1) + QStringLiteral(") ")
                     : mark + QLatin1Char(' ');
}

}  // namespace

int FpgaCheckResult::ErrorCount() const {
    return static_cast<int>(
        std::count_if(Issues.cbegin(), Issues.cend(), [](const auto& i) { return i.Severity == kError; }));
}

int FpgaCheckResult::WarningCount() const {
    return static_cast<int>(
        std::count_if(Issues.cbegin(), Issues.cend(), [](const auto& i) { return i.Severity == kWarning; }));
}

std::optional<QString> XilinxDeviceChecker::CurrentDevice() { return g_device; }
void XilinxDeviceChecker::SetCurrentDevice(std::optional<QString> device) { g_device = std::move(device); }

// Built on the first call and shared from then on. Lookups must upper-case the standard first, as
// CheckDevice does; a standard without an entry takes no part in the comparison of bank voltages.
const QHash<QString, double>& XilinxDeviceChecker::XilinxIoVoltages() {
    static const QHash<QString, double> table = [] {
        QHash<QString, double> t;
        const auto put = [&t](std::initializer_list<const char*> names, double volts) {
            for (const char* n : names) t.insert(QString::fromLatin1(n), volts);
        };
        put({"LVCMOS33", "LVTTL33", "LVCMOS33V"}, 3.3);
        put({"LVCMOS25", "LVTTL25"}, 2.5);
        put({"LVCMOS18", "LVTTL18", "HSTL18_I", "HSTL18_II", "HSTL18_DCI"}, 1.8);
        put({"HSTL15_I", "HSTL15_II", "HSTL15_DCI", "SSTL15", "SSTL15_T_DCI", "SSTL15_R", "LVCMOS15"}, 1.5);
        put({"LVCMOS12", "HSTL12_I", "HSTL12_II", "HSUL_12", "POD12"}, 1.2);
        put({"POD10"}, 1.0);
        return t;
    }();
    return table;
}

FpgaCheckResult XilinxDeviceChecker::Check(const QString& text, const PinMap& pins, const QString& device,
                                           ConstraintComments comments) {
    return Run(text, &pins, device, comments);
}

FpgaCheckResult XilinxDeviceChecker::CheckWithoutDevice(const QString& text, ConstraintComments comments) {
    return Run(text, nullptr, std::nullopt, comments);
}

// A path without a row, or whose row is no constraint file, falls back to "#" comments, and so
// does a constraint file with a comment style other than the two tested.
ConstraintComments XilinxDeviceChecker::CommentsOf(const QString& path) {
    const FileKindRow* row = FileKindTable::Find(path);
    if (!row || !row->Constraint) return ConstraintComments::Hash;
    if (row->Comments == CommentStyle::Tcl) return ConstraintComments::Tcl;
    if (row->Comments == CommentStyle::Vendor) return ConstraintComments::Vendor;
    return ConstraintComments::Hash;
}

// Pins compare without regard to case. The first port on a pin stays its owner, so if a, b and c
// all use K2, both b and c are reported against a. The map holds pointers into `ports`, which must
// not change during the call.
void XilinxDeviceChecker::CheckDuplicatePins(const QList<XdcPort>& ports, FpgaCheckResult& r) {
    QHash<QString, const XdcPort*> owners;
    for (const XdcPort& p : ports) {
        if (!p.PackagePin) continue;
        ++r.ConstrainedPins;
        const QString pin = p.PackagePin->toUpper();
        if (const XdcPort* first = owners.value(pin)) {
            // Both lines: the report's mark is the second one's.
            Add(r, kError,
                QStringLiteral("Pin %1 is already assigned to port %2 (line %3), cannot assign to port %4 again")
                    .arg(pin, first->Name, QString::number(first->PinLine + 1), p.Name),
                p.Name, p.PinLine);
            continue;
        }
        owners.insert(pin, &p);
        if (!p.ConflictPins.isEmpty())
            Add(r, kError,
                QStringLiteral("Port %1 is assigned to multiple pins: %2 and %3")
                    .arg(p.Name, *p.PackagePin, p.ConflictPins.join(QStringLiteral(", "))),
                p.Name, p.ConflictLines.first());
    }
}

void XilinxDeviceChecker::CheckSyntax(const QString& text, FpgaCheckResult& r, ConstraintComments comments) {
    const QStringList lines = TextLines::Split(text);
    if (comments == ConstraintComments::Tcl) {
        // The constructor does the reading and adds its findings to r. Joining with a single line
        // feed makes its line numbers equal the indices of `lines`, and the split below restores
        // the same lines.
        const TclReader tcl(lines.join(QLatin1Char('\n')), r);
        CheckValues(tcl.Blanked().split(QLatin1Char('\n')), r);
        return;
    }
    const QStringList blanked = BlankComments(lines, comments);
    CheckBrackets(blanked, r);
    CheckValues(blanked, r);
}

// Works in two passes: the first judges the pins one by one and files those with a known voltage
// under their bank, the second compares the voltages within a bank. A test that ends in continue
// therefore also keeps the pin out of that comparison.
void XilinxDeviceChecker::CheckDevice(const QList<XdcPort>& ports, const PinMap& pins, const QString& device,
                                      FpgaCheckResult& r) {
    struct Record {
        QString port;
        double volts;
        int line;
    };
    // A QHash has no defined order, so the banks are listed here as they are first met, which
    // keeps the order of the findings steady.
    QStringList bankOrder;
    QHash<QString, QList<Record>> banks;
    QSet<QString> checked;
    for (const XdcPort& p : ports) {
        // Another vendor's pin names no ball of a Xilinx package.
        if (!p.PackagePin || p.VendorForm) continue;
        const QString pin = p.PackagePin->toUpper();
        // A second port on the same pin is left to CheckDuplicatePins; judging the pin again would
        // repeat its finding.
        if (checked.contains(pin)) continue;
        checked.insert(pin);
        // A finding about a pin points at the line that sets it, not at the port's first mention.
        const int line = p.PinLine;
        const auto error = [&](const QString& m) {
            Add(r, kError, m + QStringLiteral(" (port ") + p.Name + u')', p.Name, line);
        };
        const auto found = pins.constFind(pin);
        if (found == pins.constEnd()) {
            Add(r, kError, QStringLiteral("Pin %1 does not exist in device %2").arg(pin, device), p.Name, line);
            continue;
        }
        const PinInfo& info = *found;
        if (info.IsGround) {
            error(QStringLiteral("Pin %1 is a GND pin, cannot be used as regular I/O").arg(pin));
            continue;
        }
        if (info.IsPower) {
            error(QStringLiteral("Pin %1 is a power pin (%2), cannot be used as regular I/O").arg(pin, info.PinName));
            continue;
        }
        // Only a warning, with no continue: the pin still goes through the tests below and can
        // join its bank's voltage comparison.
        if (info.IsConfig) {
            Add(r, kWarning,
                QStringLiteral("Pin %1 is a config pin (%2), use with caution for regular I/O (port %3)")
                    .arg(pin, info.PinName, p.Name),
                p.Name, line);
        }
        // A transceiver's reference clock input is constrained as a port; its data balls are no I/O.
        const bool transceiver = info.IoType == QLatin1String("GTX") || info.IoType == QLatin1String("GTP") ||
                                 info.IoType == QLatin1String("GTH");
        // A reference clock is spared the transceiver error but still goes through the No-Connect
        // test before it leaves the loop.
        const bool referenceClock =
            transceiver && info.PinName.startsWith(QLatin1String("MGTREFCLK"), Qt::CaseInsensitive);
        if (transceiver && !referenceClock) {
            error(
                QStringLiteral("Pin %1 is a %2 transceiver pin, cannot be used as regular I/O").arg(pin, info.IoType));
            continue;
        }
        if (info.IsNoConnect) {
            error(
                QStringLiteral("Pin %1 is marked as No-Connect (should be floating), cannot be constrained").arg(pin));
            continue;
        }
        if (referenceClock) continue;  // a transceiver quad has no I/O bank voltage
        if (info.IoType == QLatin1String("NA")) {
            error(QStringLiteral("Pin %1 is not a user I/O pin (%2), cannot be used as regular I/O")
                      .arg(pin, info.PinName));
            continue;
        }
        if (!p.IoStandard || info.Bank.isEmpty() || info.Bank == QLatin1String("NA")) continue;
        const auto volts = XilinxIoVoltages().constFind(p.IoStandard->toUpper());
        if (volts == XilinxIoVoltages().constEnd()) continue;
        // Has to come before the append, because operator[] creates the entry and contains would
        // then be true.
        if (!banks.contains(info.Bank)) bankOrder << info.Bank;
        banks[info.Bank].append({p.Name, *volts, line});
    }

    for (const QString& bank : bankOrder) {
        const QList<Record>& records = banks[bank];
        // Sorted by voltage, so the lower one is written first: with a on LVCMOS33 and b on
        // LVCMOS18 the text is "1.8V(b) vs 3.3V(a)". Exact comparison of the doubles works because
        // they are copies of the table's constants.
        std::map<double, QStringList> groups;
        // There is a first record, since a bank enters bankOrder together with one. The finding
        // ends up on the smallest line among the bank's records.
        int line = records.first().line;
        for (const Record& rec : records) {
            groups[rec.volts] << rec.port;
            line = std::min(line, rec.line);
        }
        if (groups.size() < 2) continue;
        QStringList texts;
        for (const auto& [volts, names] : groups)
            texts << QString::number(volts, 'g', QLocale::FloatingPointShortest) + QStringLiteral("V(") +
                         names.join(QLatin1Char(',')) + u')';
        Add(r, kWarning,
            QStringLiteral("Bank %1 has conflicting IOSTANDARD voltages: %2")
                .arg(bank, texts.join(QStringLiteral(" vs "))),
            std::nullopt, line);
    }
}

// The first match in the text wins, and the separator may be missing: "# FPGA XC7K325T" gives
// XC7K325T. The name must end in a word character, so a trailing hyphen is left out.
std::optional<QString> XilinxDeviceChecker::DetectDevice(const QString& text) {
    static const QRegularExpression comment(QStringLiteral("#\\s*(?:device|part|fpga|芯片|器件)\\s*[:=：]?\\s*(xc[\\w-]*\\w)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comment.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

// Writes a header, then one of three endings: the note that no pin was found, the success line, or
// the error and warning sections with a closing count. Success needs at least one constrained pin
// as well as an empty list of findings.
QString XilinxDeviceChecker::FormatResult(const FpgaCheckResult& r) {
    const int errors = r.ErrorCount();
    const int warnings = r.WarningCount();
    QString out = QStringLiteral("# ── FPGA Device Pin Check Result ──") + kCrLf;
    // Without a pin the duplicate-pin check had nothing to look at.
    const QString unset = r.ConstrainedPins > 0 ? QStringLiteral("(not set — duplicate-pin & syntax checks only)")
                                                : QStringLiteral("(not set — syntax check only)");
    out += QStringLiteral("# Device: ") + r.Device.value_or(unset) + kCrLf;
    out += QStringLiteral("# Constrained pins: ") + QString::number(r.ConstrainedPins) + kCrLf;
    out += QStringLiteral("# Errors: ") + QString::number(errors) + QStringLiteral("  Warnings: ") +
           QString::number(warnings) + kCrLf;
    out += kCrLf;
    // No pin at all has been checked: that is no pass.
    if (r.Issues.isEmpty() && r.ConstrainedPins == 0)
        return out + kNoPinsFound + kCrLf;
    if (r.Issues.isEmpty()) return out + QStringLiteral("# ✅ All pin constraints are valid") + kCrLf;
    const auto section = [&](const QString& severity, const QString& title, int count, const QString& mark) {
        if (count == 0) return;
        out += QStringLiteral("# ── ") + title + QStringLiteral(" (") + QString::number(count) +
               QStringLiteral(") ──") + kCrLf;
        // Goes through Issues once for each section, which keeps the order in which findings of
        // one severity were made.
        for (const FpgaCheckIssue& i : r.Issues)
            if (i.Severity == severity) out += QStringLiteral("#   ") + LinePrefix(mark, i.Line) + i.Message + kCrLf;
        out += kCrLf;
    };
    section(kError, QStringLiteral("Errors"), errors, QStringLiteral("❌"));
    section(kWarning, QStringLiteral("Warnings"), warnings, QStringLiteral("⚠"));
    out += QStringLiteral("# ⚠ Found ") + QString::number(errors) + QStringLiteral(" error(s) + ") +
           QString::number(warnings) + QStringLiteral(" warning(s), please review") + kCrLf;
    return out;
}
