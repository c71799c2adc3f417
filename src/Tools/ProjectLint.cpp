#include "Tools/ProjectLint.h"

#include "Tools/VerilogParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

QString Key(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

bool Same(const LintResultItem& a, const LintResultItem& b) {
    return a.Severity == b.Severity && a.Line == b.Line && a.Source == b.Source && a.Message == b.Message;
}

void AddOnce(QList<LintResultItem>& list, const LintResultItem& item) {
    if (std::none_of(list.cbegin(), list.cend(), [&](const LintResultItem& i) { return Same(i, item); })) list << item;
}

// The names of the modules the file defines, read from its text without comments.
QStringList ModulesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    static const QRegularExpression head(
        QStringLiteral(R"(\b(?:module|macromodule)\s+(?:(?:automatic|static)\s+)?([A-Za-z_]\w*))"));
    QStringList names;
    const QString text = VerilogParser::StripCommentsInternal(QString::fromUtf8(file.readAll()));
    for (auto it = head.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name)) names << name;
    }
    return names;
}

// The files of the run of file i: each file whose modules no file before it (file i counted first)
// defines, so that a module defined twice, which stops the compiler, is read once.
QStringList RunFiles(const QStringList& files, const QList<QStringList>& modules, qsizetype i) {
    QSet<QString> defined(modules[i].cbegin(), modules[i].cend());
    QStringList run;
    for (qsizetype k = 0; k < files.size(); ++k) {
        const auto known = [&](const QString& m) { return defined.contains(m); };
        if (k != i && std::any_of(modules[k].cbegin(), modules[k].cend(), known)) continue;
        run << files[k];
        for (const QString& m : modules[k]) defined.insert(m);
    }
    return run;
}

// A reader that reads each file once; from the disk when `read` is none.
DesignUnits::TextOf ReadOnce(const DesignUnits::TextOf& read) {
    auto texts = std::make_shared<QHash<QString, std::optional<QString>>>();
    return [read, texts](const QString& path) -> std::optional<QString> {
        if (const auto it = texts->constFind(path); it != texts->cend()) return *it;
        std::optional<QString> t;
        if (read) {
            t = read(path);
        } else if (QFile file(path); file.open(QIODevice::ReadOnly)) {
            t = QString::fromUtf8(file.readAll());
        }
        return *texts->insert(path, t);
    };
}

// The files of `clean` that need a package, an interface or a macro that one of `broken` defines
// (directly or through another file), each with the reason: compiled without that file, they
// would show its faults as theirs.
QList<std::pair<QString, QString>> NeedingBroken(const QStringList& files, const QStringList& clean,
                                                 const QStringList& broken, const DesignUnits::TextOf& text,
                                                 const DesignUnits::TextOf& source) {
    QList<std::pair<QString, QString>> out;
    const auto provides = [&](const QString& f) {
        const std::optional<QString> t = text(f);
        if (!t) return false;
        const DesignUnits::FileUnits u = DesignUnits::Scan(*t, source ? source(f) : std::nullopt);
        return !u.Defined.isEmpty() || (!u.Modules && !u.Macros.isEmpty());
    };
    // Only such files are ever needed: the search of each file's needs reads them alone.
    QStringList providers;
    QSet<QString> bad;
    for (const QString& f : files)
        if (provides(f)) {
            providers << f;
            if (broken.contains(f)) bad.insert(Key(f));
        }
    if (bad.isEmpty()) return out;
    for (const QString& f : clean) {
        QStringList names;
        for (const QString& n : DesignUnits::ForPart(providers, {f}, text, source))
            if (bad.contains(Key(n)) && Key(n) != Key(f)) names << QFileInfo(n).fileName();
        if (!names.isEmpty())
            out.append({f, QStringLiteral("what it uses is defined in a file with errors: ") +
                               names.join(QStringLiteral(", "))});
    }
    return out;
}

}  // namespace

bool ProjectLint::Belongs(const LintResultItem& item, const QString& file) {
    return item.Source != QLatin1StringView("iverilog") && item.Source != QLatin1StringView("programmatic") &&
           Key(item.Source) == Key(file);
}

LintResult ProjectLint::Run(const IverilogRunner& runner, const QStringList& files, const IverilogOptions& options,
                            const DesignUnits::TextOf& text, const DesignUnits::TextOf& source) {
    LintResult all = runner.RunIverilogMulti(files, options);
    if (all.StoppedAt.isEmpty() || all.TimedOut || all.Error) return all;

    const auto ownErrors = [](const LintResult& r, const QString& f) {
        return std::any_of(r.Errors.cbegin(), r.Errors.cend(), [&](const LintResultItem& e) { return Belongs(e, f); });
    };
    // The files the compiler found no error in; a file with errors has been checked, and is left
    // out of the runs below, whose parse it would stop again.
    QStringList again, broken;
    for (const QString& f : files) (ownErrors(all, f) ? broken : again) << f;
    if (again.isEmpty()) return all;
    // A file that needs what a broken file defines cannot be checked without it.
    const DesignUnits::TextOf textOf = ReadOnce(text);
    const DesignUnits::TextOf sourceOf = source ? ReadOnce(source) : text ? DesignUnits::TextOf() : textOf;
    // A file with errors that needs one too is told so: its errors may be the other file's.
    const QList<std::pair<QString, QString>> needing = NeedingBroken(files, files, broken, textOf, sourceOf);
    QList<std::pair<QString, QString>> blocked;
    for (const auto& n : needing)
        if (again.removeOne(n.first)) blocked << n;
    // Each file's modules are the roots of its own run; a file without modules (a package, a
    // header of macros) is elaborated by the runs of the others.
    QList<QStringList> roots;
    QStringList bare;
    for (const QString& f : again) {
        roots << ModulesOf(f);
        if (roots.last().isEmpty()) bare << f;
    }
    const auto ofAFile = [&](const LintResultItem& item) {
        return std::any_of(files.cbegin(), files.cend(), [&](const QString& f) { return Belongs(item, f); });
    };
    const auto ofABareFile = [&](const LintResultItem& item) {
        return std::any_of(bare.cbegin(), bare.cend(), [&](const QString& f) { return Belongs(item, f); });
    };

    std::vector<LintResult> alone(again.size());
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        for (qsizetype i; (i = next++) < again.size();) {
            if (roots[i].isEmpty()) continue;
            IverilogOptions own = options;
            own.Roots = roots[i];
            alone[size_t(i)] = runner.RunIverilogMulti(RunFiles(again, roots, i), own);
        }
    };
    {
        const qsizetype threads = std::clamp<qsizetype>(std::thread::hardware_concurrency(), 1, 4);
        std::vector<std::jthread> pool;
        for (qsizetype t = 0; t < std::min(threads, again.size()); ++t) pool.emplace_back(work);
    }

    // The first run's findings in those files give way to their own runs', except a module
    // defined twice, which only the first run sees.
    LintResult out = all;
    for (QList<LintResultItem>* list : {&out.Errors, &out.Warnings})
        list->removeIf([&](const LintResultItem& item) {
            if (item.Message.contains(QLatin1StringView("already been declared"), Qt::CaseInsensitive)) return false;
            return std::any_of(again.cbegin(), again.cend(), [&](const QString& f) { return Belongs(item, f); }) ||
                   std::any_of(blocked.cbegin(), blocked.cend(), [&](const auto& b) { return Belongs(item, b.first); });
        });
    out.NotChecked.append(needing);
    bool bareElaborated = false;
    for (qsizetype i = 0; i < again.size(); ++i) {
        if (roots[i].isEmpty()) continue;
        const QString& f = again[i];
        const LintResult& r = alone[size_t(i)];
        // The file's own findings, those of the files without modules, and those of files outside
        // the list (its includes); the other files' findings are their own runs'.
        const auto keep = [&](const LintResultItem& item) {
            return Belongs(item, f) || ofABareFile(item) || !ofAFile(item);
        };
        for (const LintResultItem& e : r.Errors)
            if (keep(e)) AddOnce(out.Errors, e);
        for (const LintResultItem& w : r.Warnings)
            if (keep(w)) AddOnce(out.Warnings, w);
        for (const QString& raw : r.RawLines)
            if (!out.RawLines.contains(raw)) out.RawLines << raw;
        if (r.TimedOut) out.NotChecked.append({f, QStringLiteral("Timeout (15s)")});
        else if (r.Error) out.NotChecked.append({f, *r.Error});
        else if (!r.StoppedAt.isEmpty() && !ownErrors(r, f)) out.NotChecked.append({f, r.StoppedAt});
        else bareElaborated = bareElaborated || r.StoppedAt.isEmpty();
    }
    if (!bareElaborated)
        for (const QString& f : bare) out.NotChecked.append({f, all.StoppedAt});
    return out;
}

std::pair<QString, ProjectLint::Outcome> ProjectLint::Status(const LintResult& r, qsizetype files) {
    const qsizetype e = r.Errors.size();
    const qsizetype w = r.Warnings.size();
    const qsizetype k = r.NotChecked.size();
    const QString unchecked = k == 0 ? QString() : QStringLiteral("，%1 个文件未检查").arg(k);
    if (e > 0) return {QStringLiteral("❌ Lint 所有：%1 错误, %2 警告").arg(e).arg(w) + unchecked, Outcome::Failed};
    if (r.Error) return {QStringLiteral("❌ ") + *r.Error, Outcome::Failed};
    if (r.TimedOut) return {QStringLiteral("⚠️ Lint 所有：iverilog 超时 (15s)"), Outcome::Doubtful};
    if (k > 0) {
        const QString warnings = w > 0 ? QStringLiteral(", %1 警告").arg(w) : QString();
        return {QStringLiteral("⚠️ Lint 所有：%1 个文件未检查").arg(k) + warnings, Outcome::Doubtful};
    }
    if (w > 0) return {QStringLiteral("⚠ Lint 所有：%1 警告").arg(w), Outcome::Doubtful};
    return {QStringLiteral("✅ Lint all: %1 files passed").arg(files), Outcome::Passed};
}
