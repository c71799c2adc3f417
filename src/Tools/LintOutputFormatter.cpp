/*
 * Turns a finished lint result into report text, either for one file, with a compiler section and
 * a programmatic section, or for a list of files with a section for each. Both forms collect their
 * lines in a local `Lines` and take the text out at the end, so nothing is kept between calls. The
 * multi-file form sorts the findings by file name before it writes, because the summary at the top
 * needs the number of passed files.
 */
#include "Tools/LintOutputFormatter.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kEol = QStringLiteral("\r\n");
const QString kProgrammatic = QStringLiteral("programmatic");

// The source doubles as a marker: it decides which section of the single-file report a finding
// belongs to, and keeps it out of the file sections of the multi-file one.
bool IsProgrammatic(const LintResultItem& item) { return item.Source == kProgrammatic; }

// The part after the last folder separator.
QString NamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// Ends each added line with CR LF, the last one included. `Take` moves the text out, so it is the
// last call on the object.
class Lines {
public:
    void Add(const QString& line) { m_text += line + kEol; }
    QString Take() { return std::move(m_text); }

private:
    QString m_text;
};

}  // namespace

// The conditional applies to the whole chain of ranges. Halves of a surrogate pair lie outside
// them and count 1 each, so a character beyond the 16-bit range counts 2.
int LintOutputFormatter::UnitWidth(char16_t u) {
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF) ? 2 : 1;
}

int LintOutputFormatter::DisplayWidth(QStringView text) {
    int width = 0;
    for (const QChar c : text) width += UnitWidth(c.unicode());
    return width;
}

// `b` is the number of fill characters, with the odd one on the right: a title 20 columns wide
// leaves 27, 13 before and 14 after. A title of 47 columns or more gets no fill, only its two
// spaces.
QString LintOutputFormatter::BuildDivider(const QString& title, QChar fill) {
    const int b = std::max(0, 47 - DisplayWidth(title));
    return QString(b / 2, fill) + u' ' + title + u' ' + QString(b - b / 2, fill);
}

QString LintOutputFormatter::FormatSingle(const LintResult& r, const QString& fileName) {
    Lines out;
    if (!fileName.isEmpty()) {
        out.Add(BuildDivider(fileName + QStringLiteral(" · Lint"), kHeaderFill));
        out.Add({});
    }
    // A failure of the programmatic check is its section's; any other is the compiler's.
    const std::optional<QString> compilerFailure =
        r.CompilerError ? r.CompilerError : r.ProgrammaticError ? std::nullopt : r.Error;

    out.Add(BuildDivider(QStringLiteral("iverilog checks"), kSectionFill));
    if (r.TimedOut) out.Add(QStringLiteral("// ⚠️ Timeout (15s)"));
    // A finding in another file (an included one) names that file, so that it leads there.
    const auto line = [&r](const LintResultItem& item, const char* severity) {
        // A finding counts as elsewhere only when the compiled file is known and the source names
        // a different file; "iverilog" stands for no file at all. The long form reads "
        // /p/defs.vh:3: error: text", the short one "error:.v_3: text".
        const bool elsewhere = !r.CompiledFile.isEmpty() && item.Source != r.CompiledFile &&
                               item.Source != QLatin1StringView("iverilog");
        if (elsewhere)
            return QStringLiteral("  ") + item.Source + u':' + QString::number(item.Line) + QStringLiteral(": ") +
                   QLatin1StringView(severity) + QStringLiteral(": ") + item.Message;
        return QLatin1StringView(severity) + QStringLiteral(":.v_") + QString::number(item.Line) + ": " + item.Message;
    };
    QStringList compiler;
    for (const LintResultItem& e : r.Errors)
        if (!IsProgrammatic(e)) compiler << line(e, "error");
    for (const LintResultItem& w : r.Warnings)
        if (!IsProgrammatic(w)) compiler << line(w, "warning");
    // The order of the branches matters: the passed line is reached only with no finding, no raw
    // line, no time-out, a compiler that is present and no failure.
    if (!compiler.isEmpty() || !r.RawLines.isEmpty() || r.TimedOut) {
        for (const QString& l : compiler) out.Add(l);
        for (const QString& l : r.RawLines) out.Add(l);
    } else if (r.IverilogMissing) {
        out.Add(QStringLiteral(
            "// ⚠️ iverilog not configured. Set path in Settings → iverilog path to enable syntax checks."));
    } else if (!compilerFailure) {
        // A run that failed has checked nothing; its failure is the last line.
        out.Add(QStringLiteral("✅ iverilog syntax check passed"));
    }

    out.Add({});
    out.Add(BuildDivider(QStringLiteral("Programmatic checks"), kSectionFill));
    bool any = false;
    for (const QList<LintResultItem>* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& item : *list)
            if (IsProgrammatic(item)) {
                out.Add(item.ToString());
                any = true;
            }
    // A check that failed has not passed, whatever it found before.
    if (r.ProgrammaticError) out.Add(QStringLiteral("// ⚠️ ") + *r.ProgrammaticError);
    else if (!any) out.Add(QStringLiteral("✅ all programmatic checks passed"));

    if (compilerFailure) out.Add(QStringLiteral("// ⚠️ ") + *compilerFailure);
    return out.Take();
}

QString LintOutputFormatter::FormatMulti(const LintResult& r, const QStringList& files,
                                         QHash<QString, QString>* nameMap) {
    if (nameMap) {
        nameMap->clear();
        for (const QString& f : files) nameMap->insert(NamePart(f), f);
    }
    // Compares bare names without regard to case, so a source "/p/Top.v" belongs to "top.v".
    const auto belongs = [](const LintResultItem& item, const QString& name) {
        return !IsProgrammatic(item) && NamePart(item.Source).compare(name, Qt::CaseInsensitive) == 0;
    };
    // A run that timed out or failed has not checked the files it says nothing about.
    const bool unchecked = r.TimedOut || r.Error.has_value();

    // The lists point into the `Errors` and `Warnings` of the result, which must stay unchanged
    // until the report is written.
    struct FileItems {
        QString name;
        QList<const LintResultItem*> errors, warnings;
        QString notChecked;  // why no compiler run checked the file, when none did
    };
    const auto reasonFor = [&r](const QString& file) {
        // Both sides are made absolute and cleaned, so that "./a.v" and "a.v" meet. An empty
        // answer means that no reason is recorded for the file.
        const QString key = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        for (const auto& [f, why] : r.NotChecked)
            if (QDir::cleanPath(QFileInfo(f).absoluteFilePath()) == key) return why;
        return QString();
    };
    QList<FileItems> perFile;
    int passed = 0;
    for (const QString& f : files) {
        FileItems fi{NamePart(f), {}, {}, reasonFor(f)};
        for (const LintResultItem& e : r.Errors)
            if (belongs(e, fi.name)) fi.errors << &e;
        for (const LintResultItem& w : r.Warnings)
            if (belongs(w, fi.name)) fi.warnings << &w;
        // One warning is enough to keep a file from counting as passed. The conditions match those
        // of the PASSED heading below, so the summary and the sections agree.
        if (fi.errors.isEmpty() && fi.warnings.isEmpty() && !unchecked && fi.notChecked.isEmpty()) ++passed;
        perFile << std::move(fi);
    }

    Lines out;
    const QString rule = QStringLiteral("// ") + QString(55, kHeaderFill);
    out.Add(rule);
    // The error and warning totals cover the whole result, including programmatic findings and
    // those in files outside the list.
    out.Add(QStringLiteral("// Lint all: %1 files  |  %2 errors  %3 warnings  |  %4 files passed")
                .arg(files.size())
                .arg(r.Errors.size())
                .arg(r.Warnings.size())
                .arg(passed) +
            (r.NotChecked.isEmpty() ? QString() : QStringLiteral("  |  %1 not checked").arg(r.NotChecked.size())));
    out.Add(rule);
    out.Add({});

    bool notes = false;
    // Remembers that something was written, so that the blank line after the notes appears only
    // when there are any.
    const auto note = [&](const QString& line) {
        out.Add(line);
        notes = true;
    };
    if (r.TimedOut) note(QStringLiteral("// ⚠️ Timeout (15s)"));
    for (const QString& line : r.RawLines) note(line);
    if (r.Error) note(QStringLiteral("// ⚠️ ") + *r.Error);
    // Left out after a time-out or a failure, which has its own note above.
    if (!r.StoppedAt.isEmpty() && !r.TimedOut && !r.Error)
        note(QStringLiteral("// ⚠️ ") + r.StoppedAt + QStringLiteral("; the files without errors were checked one by one"));
    if (notes) out.Add({});

    // Findings in files outside the list (included ones, or none named) are listed under their own.
    for (const QList<LintResultItem>* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& item : *list) {
            if (IsProgrammatic(item)) continue;
            const QString name = NamePart(item.Source);
            bool listed = false;
            // `perFile` grows inside this loop, so a second finding from the same included file
            // sees the section made for the first and adds no other.
            for (const FileItems& fi : perFile) listed = listed || fi.name.compare(name, Qt::CaseInsensitive) == 0;
            if (listed) continue;
            perFile << FileItems{name, {}, {}, {}};
            // The new section collects all of its findings at once, errors and warnings, since
            // later ones are skipped as listed.
            for (const LintResultItem& e : r.Errors)
                if (belongs(e, name)) perFile.last().errors << &e;
            for (const LintResultItem& w : r.Warnings)
                if (belongs(w, name)) perFile.last().warnings << &w;
            // Only an absolute source gives a path to navigate to; "iverilog" counts as relative
            // and stays out of the map.
            if (nameMap && !QFileInfo(item.Source).isRelative()) nameMap->insert(name, item.Source);
        }

    const QString bar = QStringLiteral("━━━ ");
    int i = 0;
    for (const FileItems& fi : perFile) {
        const QString head = bar + QString::number(++i) + ". " + fi.name + QStringLiteral(" ━━━ ");
        if (fi.errors.isEmpty() && fi.warnings.isEmpty()) {
            // Sections added for files outside the list have at least one finding, so this branch
            // concerns listed files only.
            out.Add(head + (unchecked || !fi.notChecked.isEmpty() ? QStringLiteral("⚠️ NOT CHECKED ━━━")
                                                                    : QStringLiteral("✅ PASSED ━━━")));
            if (!fi.notChecked.isEmpty()) out.Add(QStringLiteral("// ⚠️ not checked: ") + fi.notChecked);
        } else {
            out.Add(head + QStringLiteral("%1 errors, %2 warnings ━━━").arg(fi.errors.size()).arg(fi.warnings.size()));
            out.Add(QStringLiteral("  [iverilog]"));
            // Lines carry the bare name; the name map leads from it back to the full path.
            for (const LintResultItem* e : fi.errors)
                out.Add("  " + fi.name + ":" + QString::number(e->Line) + ": error: " + e->Message);
            for (const LintResultItem* w : fi.warnings)
                out.Add("  " + fi.name + ":" + QString::number(w->Line) + ": warning: " + w->Message);
            // A file can have findings and still a reason why checking ended there, hence the
            // different wording from the one above.
            if (!fi.notChecked.isEmpty()) out.Add(QStringLiteral("// ⚠️ not checked further: ") + fi.notChecked);
        }
        out.Add({});
    }
    return out.Take();
}
