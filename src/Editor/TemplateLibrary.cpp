/*
 * Builds the list of code templates from three layers and reads and writes the JSON files behind
 * two of them. Templates() fills g_templates on first use through Load, which starts from the
 * built-ins and merges each file's templates over them by trigger. Files are read by regular
 * expressions rather than a JSON parser, so ObjectPattern, the escape functions and
 * WriteUserTemplates must stay in step. SaveUserTemplate rewrites custom.json but leaves
 * g_templates alone, so a change shows only after Load or Unload. The trigger comment functions
 * work on plain text and touch no shared state.
 */
#include "Editor/TemplateLibrary.h"

#include "Text/FileUtil.h"
#include "Platform/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <limits>
#include <optional>

namespace Templates {

namespace {

// An empty optional means not loaded yet, which differs from a loaded list without entries.
// Templates() hands out references into it, so none may be kept across Unload or Load.
std::optional<QList<TemplateDefinition>> g_templates;

const QRegularExpression& TriggerCommentPattern() {
    static const QRegularExpression re(
        QStringLiteral(R"(^(?://|/\*)\s*(v#|sv#)([A-Za-z0-9_]+)(?:\s*-\s*(.+?))?\s*(?:\*/)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Matches one object whose keys stand in exactly this order, with caret_offset optional. Trigger,
// name and category need at least one character and end at the first quote, escaped or not; only
// the body may be empty or hold escaped quotes. An object in another shape is not matched, which
// ParseUserTemplates notices through the text left over.
const QRegularExpression& ObjectPattern() {
    static const QRegularExpression re(
        QStringLiteral(R"re(\{\s*"trigger"\s*:\s*"([^"]+)"\s*,\s*"name"\s*:\s*"([^"]+)"\s*,\s*"category"\s*:\s*"([^"]+)"\s*,\s*"body"\s*:\s*"((?:[^"\\]|\\.)*)"\s*(?:,\s*"caret_offset"\s*:\s*(\d+))?\s*\})re"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString Lines(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }

bool IsBlank(const QString& s) { return s.trimmed().isEmpty(); }

// The array: from the first "[" followed by "{" to the first "}" followed by "]" outside strings.
// Returns [start, end) of the text between the brackets, or nullopt.
std::optional<std::pair<qsizetype, qsizetype>> FindArray(const QString& text) {
    // Requiring "{" after the bracket means that an empty array "[]" is reported as no array at
    // all.
    static const QRegularExpression open(QStringLiteral(R"(\[\s*\{)"));
    const QRegularExpressionMatch m = open.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const qsizetype begin = m.capturedStart() + 1;
    bool inString = false;
    for (qsizetype i = begin; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // Steps over the escaped character, so the quote in \" does not end the string and
            // brackets in a template body are not taken for structure.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c == u'"') {
            inString = true;
        } else if (c == u'}') {
            qsizetype j = i + 1;
            while (j < text.size() && text[j].isSpace()) ++j;
            // In [{"a":1}] the scan begins at 1 and finds "}" at 7 with "]" next, so the result is
            // 1 and 8: the objects without their brackets. A "}" followed by a comma lets the scan
            // go on.
            if (j < text.size() && text[j] == u']') return std::make_pair(begin, i + 1);
        }
    }
    return std::nullopt;
}

// Leading white space stays, so the indentation of the first line survives.
QString TrimEnd(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1].isSpace()) --n;
    return s.left(n);
}

// Index among `lines` of the first trigger comment within the first three non-blank lines, or -1.
int TriggerCommentLine(const QStringList& lines, QRegularExpressionMatch* found) {
    // Blank lines do not count towards the three but do count in the returned index: with a blank
    // line, a code line, a blank line and then the comment, the count is 2 and the result is 3. On
    // -1 `found` is left untouched.
    int nonBlank = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty()) continue;
        if (++nonBlank > 3) return -1;
        const QRegularExpressionMatch m = TriggerCommentPattern().match(t);
        if (m.hasMatch()) {
            if (found) *found = m;
            return i;
        }
    }
    return -1;
}

// Finds an existing file whatever the case of its name, also where the file system tells cases
// apart. Without a match it returns the path under the given name, so the caller can test for the
// file or create it.
QFileInfo FindIgnoringCase(const QString& folder, const QString& name) {
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& f : files)
        if (f.fileName().compare(name, Qt::CaseInsensitive) == 0) return f;
    return QFileInfo(QDir(folder).filePath(name));
}

// A replaced template keeps its place in the list and a new trigger goes to the end. The whole
// entry is overwritten, IsUser included, so a file that redefines "v#m1" turns that built-in into
// a user template. When one file repeats a trigger, its last entry wins.
void Merge(QList<TemplateDefinition>& list, const QList<TemplateDefinition>& parsed) {
    for (const TemplateDefinition& t : parsed) {
        bool replaced = false;
        for (TemplateDefinition& old : list) {
            if (old.Trigger.compare(t.Trigger, Qt::CaseInsensitive) == 0) {
                old = t;
                replaced = true;
                break;
            }
        }
        if (!replaced) list.append(t);
    }
}

// Parsing ends before Merge begins, so a file that throws, for example on its caret offset, adds
// nothing. Objects that ParseUserTemplates merely skips do not stop the others in the same file
// from being merged.
void MergeFile(QList<TemplateDefinition>& list, const QString& path) {
    try {
        Merge(list, TemplateLibrary::ParseUserTemplates(QString::fromUtf8(FileUtil::ReadAllBytes(path))));
    } catch (const std::exception&) {
        // An unreadable or damaged file is skipped.
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Folders and the list

QString TemplateLibrary::TemplatesFolder() { return QDir(AppPaths::ProgramDir()).filePath(QStringLiteral("templates")); }

// Load and SaveUserTemplate both take the path from here, so what is saved is what is read back,
// even if the existing file is spelled "Custom.json".
QString TemplateLibrary::CustomFilePath() {
    return FindIgnoringCase(AppPaths::WritableProgramDir(QStringLiteral("templates")), QStringLiteral("custom.json"))
        .filePath();
}

const QList<TemplateDefinition>& TemplateLibrary::Templates() {
    if (!g_templates) Load();
    return *g_templates;
}

void TemplateLibrary::Unload() { g_templates.reset(); }

void TemplateLibrary::Load() {
    QList<TemplateDefinition> list = GetBuiltInTemplates();
    const QString folder = TemplatesFolder();
    if (QFileInfo(folder).isDir()) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        // custom.json is left out of this pass and merged last. In name order a file such as
        // "zeta.json" would come after it and override the user's own templates.
        for (const QFileInfo& f : files)
            if (f.fileName().compare(QStringLiteral("custom.json"), Qt::CaseInsensitive) != 0)
                MergeFile(list, f.filePath());
    }
    const QString custom = CustomFilePath();
    if (QFileInfo(custom).isFile()) MergeFile(list, custom);
    // The list is assigned only when finished, so an exception on the way leaves the previous one
    // in place.
    g_templates = std::move(list);
}

// ---------------------------------------------------------------------------------------------
// Reading and writing template files

QString TemplateLibrary::EscapeJson(const QString& text) {
    QString s = text;
    // Backslashes must go first. Done later, this step would also double the backslashes that the
    // other replacements add, and an escaped quote would no longer read back as a quote.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    s.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    s.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return s;
}

// Reads left to right in one pass, so an escaped backslash followed by "n" becomes a backslash and
// an "n", not a line break. An escape other than the four that EscapeJson writes, or a lone
// backslash at the end, is kept as it stands.
QString TemplateLibrary::UnescapeJson(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text[i + 1];
            if (n == u'n') {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
            if (n == u't') {
                out += QLatin1Char('\t');
                ++i;
                continue;
            }
            if (n == u'"' || n == u'\\') {
                out += n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QList<TemplateDefinition> TemplateLibrary::ParseUserTemplates(const QString& text) {
    // The flag is dropped here: this overload serves loading, where a partial reading is
    // acceptable.
    bool complete = true;
    return ParseUserTemplates(text, complete);
}

QList<TemplateDefinition> TemplateLibrary::ParseUserTemplates(const QString& text, bool& complete) {
    QList<TemplateDefinition> list;
    const auto range = FindArray(text);
    if (!range) {
        // Text without any "{", such as "[]" or an empty file, is a complete reading of no
        // templates. With a "{" present, something was there that could not be read.
        complete = !text.contains(QLatin1Char('{'));
        return list;
    }
    const QString array = text.mid(range->first, range->second - range->first);
    // Gathers what lies between and around the matched objects. For a good object, a comma and
    // then one with swapped keys, the second object stays in here and `complete` becomes false.
    QString rest;
    qsizetype last = 0;
    auto it = ObjectPattern().globalMatch(array);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        rest += array.mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        TemplateDefinition t;
        t.Trigger = UnescapeJson(m.captured(1));
        t.Name = UnescapeJson(m.captured(2));
        t.Category = UnescapeJson(m.captured(3));
        t.Body = UnescapeJson(m.captured(4));
        // -1 stands for no caret offset and makes WriteUserTemplates omit the key.
        t.CaretOffset = -1;
        if (m.hasCaptured(5)) {
            bool ok = false;
            const qlonglong v = m.captured(5).toLongLong(&ok);
            // The pattern admits digits only, so a negative value cannot arrive. 2147483647 is the
            // largest value accepted; 2147483648 fails the comparison, and a number too long for
            // 64 bits fails through `ok`.
            if (!ok || v > std::numeric_limits<std::int32_t>::max())
                throw TemplateError(QStringLiteral("caret_offset out of range: ") + m.captured(5));
            t.CaretOffset = static_cast<std::int32_t>(v);
        }
        t.IsUser = true;
        list.append(t);
    }
    rest += array.mid(last);
    // Commas between objects are expected, so only other leftovers count as unread content.
    rest.remove(QLatin1Char(','));
    complete = IsBlank(rest);
    return list;
}

// The keys must be written in the order ObjectPattern expects, or the file cannot be read back. An
// empty list gives the two brackets on separate lines, which ParseUserTemplates accepts as
// complete.
QString TemplateLibrary::WriteUserTemplates(const QList<TemplateDefinition>& list) {
    const QString nl = QStringLiteral("\r\n");
    QString s = QStringLiteral("[");
    for (int i = 0; i < list.size(); ++i) {
        const TemplateDefinition& t = list[i];
        if (i > 0) s += QLatin1Char(',');
        s += nl + QStringLiteral("  {") + nl;
        s += QStringLiteral("    \"trigger\": \"") + EscapeJson(t.Trigger) + QStringLiteral("\",") + nl;
        s += QStringLiteral("    \"name\": \"") + EscapeJson(t.Name) + QStringLiteral("\",") + nl;
        s += QStringLiteral("    \"category\": \"") + EscapeJson(t.Category) + QStringLiteral("\",") + nl;
        s += QStringLiteral("    \"body\": \"") + EscapeJson(t.Body) + QLatin1Char('"');
        if (t.CaretOffset >= 0) s += QLatin1Char(',') + nl + QStringLiteral("    \"caret_offset\": ") + QString::number(t.CaretOffset);
        s += nl + QStringLiteral("  }");
    }
    s += nl + QStringLiteral("]");
    return s;
}

// Checks the template first, then reads the whole file, swaps the entry in memory and writes
// everything back, so each refusal happens before the file is touched.
void TemplateLibrary::SaveUserTemplate(const TemplateDefinition& t) {
    const QString trigger = t.Trigger.trimmed();
    QString name = t.Name.trimmed();
    // ObjectPattern needs at least one character here, so an object saved with an empty category
    // would be skipped on reading. The fallback of the name to the trigger below keeps the name
    // non-empty for the same reason.
    const QString category = t.Category.isEmpty() ? QStringLiteral("用户") : t.Category;
    if (trigger.isEmpty()) throw TemplateError(QStringLiteral("触发词不能为空"));
    // ObjectPattern ends the trigger and the name at the first quote even when it is escaped, so
    // such an object could not be read back.
    if (trigger.contains(QLatin1Char('"'))) throw TemplateError(QStringLiteral("触发词不能包含引号"));
    if (name.isEmpty()) name = trigger;
    if (name.contains(QLatin1Char('"'))) throw TemplateError(QStringLiteral("名称不能包含引号"));
    const QString lower = trigger.toLower();
    // The same test as in TemplateManager::ExtractPrefix, which accepts only words with these
    // prefixes. Case is ignored, and the bare prefixes "v#" and "sv#" pass.
    if (!(lower.size() > 1 && lower.startsWith(QLatin1String("v#"))) &&
        !(lower.size() > 2 && lower.startsWith(QLatin1String("sv#"))))
        throw TemplateError(QStringLiteral("触发词必须以 v# 或 sv# 开头（否则键盘 AutoC 无法触发）"));

    const QString folder = AppPaths::WritableProgramDir(QStringLiteral("templates"));
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw FileError(folder, QStringLiteral("无法创建文件夹"));
    const QString path = CustomFilePath();
    QList<TemplateDefinition> list;
    if (QFileInfo::exists(path)) {
        const QString damaged = QStringLiteral("用户模板文件损坏，无法保存（请检查 ") + QDir::toNativeSeparators(path) +
                                QStringLiteral(" 内容）");
        try {
            const QString text = QString::fromUtf8(FileUtil::ReadAllBytes(path));
            // A blank file counts as one without templates; a missing file also starts from the
            // empty list.
            if (!IsBlank(text)) {
                bool complete = true;
                list = ParseUserTemplates(text, complete);
                // A rewrite from a partial reading would drop the templates it missed.
                if (!complete) throw TemplateError(damaged);
            }
        } catch (const std::exception&) {
            // Also catches the TemplateError thrown just above and raises it again with the same
            // text, so read errors, bad offsets and partial readings reach the user as one
            // message.
            throw TemplateError(damaged);
        }
    }
    // Removes every entry with this trigger, so a replaced template moves to the end of the file.
    list.removeIf([&](const TemplateDefinition& old) { return old.Trigger.compare(trigger, Qt::CaseInsensitive) == 0; });
    TemplateDefinition added;
    added.Trigger = trigger;
    added.Name = name;
    added.Category = category;
    added.Body = t.Body;
    // The offset in `t` is not carried over; templates already in the file keep theirs.
    added.CaretOffset = -1;
    added.IsUser = true;
    list.append(added);
    FileUtil::WriteText(path, WriteUserTemplates(list));
}

// ---------------------------------------------------------------------------------------------
// Trigger comments

bool TemplateLibrary::TryParseTriggerComment(const QString& text, QString& trigger, QString& name) {
    if (text.isEmpty()) return false;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    QRegularExpressionMatch m;
    if (TriggerCommentLine(plain.split(QLatin1Char('\n')), &m) < 0) return false;
    // Only the prefix is lowered: "// SV#Foo" gives "sv#Foo", and without a description the name
    // is "sv#Foo" too. Both outputs stay unchanged when false is returned.
    trigger = m.captured(1).toLower() + m.captured(2);
    const QString description = m.captured(3).trimmed();
    name = description.isEmpty() ? trigger : description;
    return true;
}

QString TemplateLibrary::StripTriggerCommentLine(const QString& text) {
    if (text.isEmpty()) return text;
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    const QStringList lines = plain.split(QLatin1Char('\n'));
    const int at = TriggerCommentLine(lines, nullptr);
    // Without a trigger comment the text keeps its own line ends and loses only trailing white
    // space. With one, the result is rebuilt with plain LF line ends.
    if (at < 0) return TrimEnd(text);
    QString out;
    for (int i = 0; i < lines.size(); ++i)
        if (i != at) out += lines[i] + QLatin1Char('\n');
    return TrimEnd(out);
}

// ---------------------------------------------------------------------------------------------
// The built-ins

QList<TemplateDefinition> TemplateLibrary::GetBuiltInTemplates() {
    const QString sp4(4, QLatin1Char(' '));
    const QString sp8(8, QLatin1Char(' '));
    // The last port has no comma because the closing parenthesis in `tail` follows it.
    const QStringList vPorts = {sp4 + "input  wire     ,", sp4 + "input  wire     ,", sp4 + "input  wire     ,",
                                sp4 + "output wire     ,", sp4 + "output reg      "};
    const QStringList svPorts = {sp4 + "input  logic     ,", sp4 + "input  logic     ,", sp4 + "input  logic     ,",
                                 sp4 + "output logic     ,", sp4 + "output logic     "};
    const QStringList tail = {");", "", "", "", "", "endmodule"};
    const auto module = [&](const QString& first, const QStringList& ports) {
        return QStringList{first} + ports + tail;
    };
    const auto moduleP = [&](const QString& first, const QStringList& ports) {
        // `first` ends in "#(", which the ")(" line closes before the port list opens.
        return QStringList{first, sp4 + "parameter  XXXX = 8,", sp4 + "parameter  XXXX = 8", sp4, ")("} + ports + tail;
    };
    const QStringList alw1Rest = {sp4 + "if (!rst_n) begin", sp8, sp4 + "end else if() begin", sp8,
                                  sp4 + "end else begin",    sp8, sp4 + "end",                 "end"};
    const QStringList alw2Rest = {sp4 + "if() begin", sp8, sp4 + "end else if()begin", sp8,
                                  sp4 + "end else begin", sp8, sp4 + "end", "end"};
    QStringList cc1Rest = alw1Rest;
    // Index 6 is the "end" that closes the if chain in alw1Rest; adding or removing a line before
    // it there means changing this index.
    cc1Rest[6] = sp4 + "end ";
    // In the generated code a low ARstN clears both registers at once. After it rises, the first
    // clock sets RstN_r1 while RstN_r2 still takes the old 0, and the second clock releases SRstN.
    const auto srstn = [&](const QString& type, const QString& always) {
        return QStringList{type + "\tRstN_r1=0;", type + "\tRstN_r2=0;", "", always, "if(~ARstN)", "\tbegin",
                           "\t\tRstN_r1<=1'b0;", "\t\tRstN_r2<=1'b0;", "\tend", "else begin", sp8 + "RstN_r1<=1'b1;",
                           sp8 + "RstN_r2<=RstN_r1;", "end", "", "assign SRstN=RstN_r2;"};
    };
    // sin_r1 holds the latest sample and sin_r2 the one before. Samples 1 then 0 give sin_r2=1 and
    // sin_r1=0, which raises sinNeg for one clock; 0 then 1 raises sinPos.
    const auto edge = [&](const QString& type, const QString& always, const QString& last) {
        return QStringList{type + "   sin_r1=1'b0;", type + "   sin_r2=1'b0;", "", always, "\tbegin",
                           "\t\tsin_r1 <= sin\t;", "\t\tsin_r2 <= sin_r1;", "\tend", "", last};
    };
    const QString negLast = "assign \tsinNeg=(~sin_r1 & sin_r2)?1'b1:1'b0; ";
    const QString posLast = "assign \tsinPos=(~sin_r2 & sin_r1)?1'b1:1'b0;";
    const auto led = [&](const QString& first, const QString& second) {
        // Bit 23 flips every 2^23 = 8388608 counts, which makes led change slowly enough to see at
        // usual clock rates.
        return QStringList{first, second, "", "assign led=cnt[23];"};
    };
    const auto cnt = [&](const QString& first, const QString& always) {
        // clear is tested before enable, so it wins when both are set.
        return QStringList{first, "", always, sp4 + "if (!rst_n)", sp8 + "cnt <= 8'd0;", sp4 + "else if (clear)",
                           sp8 + "cnt <= 8'd0;", sp4 + "else if (enable)", sp8 + "cnt <= cnt + 1'b1;", "end"};
    };
    const QStringList gen = {"genvar i;", "generate", sp4 + "for (i = 0; i < 8; i = i + 1) begin : gen_ch", "",
                             sp4 + "end", "endgenerate"};
    // `first` must end in "begin"; the last "end" of the body closes it.
    const auto caseBody = [&](const QString& first) {
        return QStringList{first, sp4 + "case ()", sp8 + ":", sp8 + ":", sp8 + ":", "", sp8 + "default: begin",
                           sp4, sp8 + "end", sp4 + "endcase", "end"};
    };

    const QString rst = QStringLiteral("always @(posedge clk or negedge rst_n) begin");
    const QString ffRst = QStringLiteral("always_ff @(posedge clk or negedge rst_n) begin");
    struct Row {
        const char* trigger;
        const char* name;
        QString category;
        QStringList body;
        int caret;
    };
    const QString basic = QStringLiteral("基础"), seq = QStringLiteral("时序"), comb = QStringLiteral("组合"),
                  aux = QStringLiteral("辅助");
    // List order is menu order. Keeping the "v#" rows together ahead of the "sv#" rows gives the
    // built-in submenu a single separator. Offset 7 is the length of "module ", so counted from
    // the start of the body it falls on the first letter of VVX or SVX.
    const Row rows[] = {
        {"v#m1", "module", basic, module("module VVX (", vPorts), 7},
        {"v#mp", "module p", basic, moduleP("module VVX #(", vPorts), 7},
        {"v#alw1", "always r", seq, QStringList{rst} + alw1Rest, -1},
        {"v#alw2", "always", seq, QStringList{"always @(posedge clk) begin"} + alw2Rest, -1},
        {"v#SRstN", "rst sync", aux, srstn("reg", "always@(posedge clk,negedge ARstN)//异步复位同步释放"), -1},
        {"v#negGen", "neg edge", aux, edge("reg", "always @(posedge clk)", negLast), -1},
        {"v#posGen", "pos edge", aux, edge("reg", "always @(posedge clk)", posLast), -1},
        {"v#led", "test_led", aux, led("reg [23:0]cnt=0;", "always@(posedge clk) cnt=cnt+1'b1;"), -1},
        {"v#cc1", "comb r", comb, QStringList{"always @(*) begin"} + cc1Rest, -1},
        {"v#cc2", "comb", comb, QStringList{"always @(*) begin"} + alw2Rest, -1},
        {"v#cnt", "cnt", aux, cnt("reg [7:0] cnt;", rst), -1},
        {"v#gen", "generate", aux, gen, -1},
        {"v#case", "case", aux, caseBody("always @(posedge clk) begin"), -1},
        {"sv#m1", "module sv", basic, module("module SVX (", svPorts), 7},
        {"sv#mp", "module sv p", basic, moduleP("module SVX #(", svPorts), 7},
        {"sv#ff1", "always_ff r", seq, QStringList{ffRst} + alw1Rest, -1},
        {"sv#ff2", "always_ff", seq, QStringList{"always_ff @(posedge clk) begin"} + alw2Rest, -1},
        {"sv#cc1", "always_comb r", comb, QStringList{"always_comb begin"} + cc1Rest, -1},
        {"sv#cc2", "always_comb", comb, QStringList{"always_comb begin"} + alw2Rest, -1},
        {"sv#SRstN", "rst sync sv", aux, srstn("logic", "always_ff @(posedge clk, negedge ARstN) //异步复位同步释放"), -1},
        {"sv#cnt", "cnt", aux, cnt("logic [7:0] cnt;", ffRst), -1},
        {"sv#gen", "generate", aux, gen, -1},
        {"sv#case", "case", aux, caseBody("always_ff @(posedge clk) begin"), -1},
        {"sv#negGen", "neg edge", aux, edge("logic", "always_ff @(posedge clk)", negLast), -1},
        {"sv#posGen", "pos edge", aux, edge("logic", "always_ff @(posedge clk)", posLast), -1},
        {"sv#led", "test_led", aux, led("logic [23:0]cnt=0;", "always_ff @(posedge clk) cnt<=cnt+1'b1;"), -1},
    };
    QList<TemplateDefinition> list;
    for (const Row& r : rows) {
        TemplateDefinition t;
        t.Trigger = QString::fromUtf8(r.trigger);
        t.Name = QString::fromUtf8(r.name);
        t.Category = r.category;
        t.Body = Lines(r.body);
        t.CaretOffset = r.caret;
        t.IsUser = false;
        list.append(t);
    }
    return list;
}

}  // namespace Templates
