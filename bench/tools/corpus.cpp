// Runs the lint's programmatic steps and the constraint formatter on files from the command line,
// so a set of designs can be measured without a window.
//   tarvik_corpus lint FILE...              one line a finding: "file:line: severity [rule] message",
//                                           then the totals by severity and rule
//   tarvik_corpus format-constraint FILE    the formatted text on standard output
//   tarvik_corpus check-constraint FILE...  the device-free pin check, one line a finding:
//                                           "file:line: severity message", then the totals by kind
//   tarvik_corpus tree DIR...               the hierarchy of each folder's HDL files: definitions,
//                                           instantiations, tree edges and unresolved nodes
//   tarvik_corpus tb FILE...                per file whether F6 and F7 give a text, and whether the
//                                           module alone and the testbench with it compile (iverilog)
//   tarvik_corpus port-check HDL CONSTRAINT F12's status line for that pair, then one line per
//                                           missing port bit and per extra constrained name
//   tarvik_corpus filelist FILE.f           each file the list reads, one a line, then a line for
//                                           each entry that read nothing and each undefined
//                                           variable, in the design panel's words
//   tarvik_corpus pins VENDOR TABLE [HDL]   F9's pin constraints for a pasted table, beside HDL's
//                                           module when given
// A first "--lib PATH" loads that engine library in place of the built one.
#include "Base/CoreEngine.h"
#include "Tools/Korrins.h"
#include "Text/FileUtil.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/FilelistParser.h"
#include "Hierarchy/HierarchyResult.h"
#include "Shell/DropRouter.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Shell/MainForm.h"
#include "Tools/IverilogRunner.h"
#include "Tools/LintService.h"
#include "Tools/PortCheckStatus.h"
#include "Tools/PortExtractorFactory.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XdcFormatter.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcVendors.h"
#include "Tools/XilinxDeviceChecker.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

bool ReadText(const QString& path, QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    text = FileUtil::DecodeText(f.readAll());
    return true;
}

int Lint(const QStringList& paths) {
    const LintService service(std::make_unique<IverilogRunner>(QString(), 1000, true));
    std::map<std::string, int> totals;
    for (const QString& path : paths) {
        QString text;
        if (!ReadText(path, text)) return 2;
        LintResult result;
        service.RunProgrammaticCheck(text, result, path);
        if (result.Error) std::printf("%s: failure %s\n", qPrintable(path), qPrintable(*result.Error));
        for (const auto* list : {&result.Errors, &result.Warnings}) {
            for (const LintResultItem& item : *list) {
                std::printf("%s:%d: %s %s\n", qPrintable(path), item.Line, qPrintable(item.Severity),
                            qPrintable(item.Message));
                const std::string key = (item.Severity + " " + item.Rule.value_or(QStringLiteral("-"))).toStdString();
                ++totals[key];
            }
        }
    }
    for (const auto& [key, n] : totals) std::printf("total %s %d\n", key.c_str(), n);
    return 0;
}

int CheckConstraints(const QStringList& paths) {
    std::map<std::string, int> totals;
    for (const QString& path : paths) {
        QString text;
        if (!ReadText(path, text)) return 2;
        const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(text, XilinxDeviceChecker::CommentsOf(path));
        for (const FpgaCheckIssue& i : r.Issues) {
            std::printf("%s:%d: %s %s\n", qPrintable(path), i.Line + 1, qPrintable(i.Severity), qPrintable(i.Message));
            // The kind: the message's first two words ("Unclosed bracket", "Pin E3" is "Pin").
            const QStringList words = i.Message.split(u' ');
            const QString kind = words[0] == QLatin1String("Pin") || words[0] == QLatin1String("Port")
                                     ? words[0]
                                     : words.mid(0, 2).join(u' ');
            ++totals[(i.Severity + " " + kind).toStdString()];
        }
    }
    for (const auto& [key, n] : totals) std::printf("total %s %d\n", key.c_str(), n);
    return 0;
}

int FormatConstraint(const QString& path) {
    QString text;
    if (!ReadText(path, text)) return 2;
    std::fputs(XdcFormatter::Format(text).toUtf8().constData(), stdout);
    return 0;
}

struct TreeCounts {
    int Edges = 0;
    int Unresolved = 0;
};

void CountTree(const HierarchyNode& node, TreeCounts& counts) {
    for (const auto& child : node.Children) {
        ++counts.Edges;
        if (child->Status == NodeStatus::UndefinedModule) ++counts.Unresolved;
        CountTree(*child, counts);
    }
}

int Tree(const QStringList& dirs) {
    for (const QString& dir : dirs) {
        QStringList files;
        QDirIterator it(dir, {"*.v", "*.sv"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) files << it.next();
        files.sort();
        QStringList failures;
        const auto result = HierarchyRefresh::BuildGroupResult(files, {}, QString(), &failures);
        int instances = 0;
        for (const ModuleDef& m : result->Modules) instances += int(m.Instances.size());
        TreeCounts counts;
        for (const auto& root : result->Roots) CountTree(*root, counts);
        std::printf("%s: files %lld definitions %lld instantiations %d roots %lld edges %d unresolved %d\n",
                    qPrintable(dir), static_cast<long long>(files.size()), static_cast<long long>(result->Modules.size()),
                    instances, static_cast<long long>(result->Roots.size()), counts.Edges, counts.Unresolved);
    }
    return 0;
}

bool Compiles(const QStringList& files, const QString& includeDir) {
    QStringList args{QStringLiteral("-g2012"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("-I"), includeDir};
    args += files;
    QProcess p;
    p.start(QStringLiteral("iverilog"), args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The text's `include files, read from its own folder and below (as the commands do).
VerilogParser::IncludeSource IncludesOf(const QString& path) {
    VerilogParser::IncludeSource includes;
    includes.File = QFileInfo(path).absoluteFilePath();
    auto reader = std::make_shared<IncludeReader>(QStringList{QFileInfo(path).absolutePath()}, QStringList());
    includes.Read = [reader](const QString& name, const QString& from) { return reader->Read(name, from); };
    return includes;
}

int Testbench(const QStringList& paths) {
    QTemporaryDir tmp;
    int templates = 0, benches = 0, alone = 0, both = 0;
    for (const QString& path : paths) {
        QString text;
        if (!ReadText(path, text)) return 2;
        const VerilogParser::IncludeSource includes = IncludesOf(path);
        QString tmpl, tb, error;
        try {
            tmpl = VerilogParser::GenHdlInst(text, includes);
            ++templates;
        } catch (const VerilogParser::HdlError& e) {
            error = e.Message();
        }
        try {
            tb = TbGenerator::Generate(text, {}, includes);
            ++benches;
        } catch (const VerilogParser::HdlError& e) {
            error = e.Message();
        }
        const QString dir = QFileInfo(path).absolutePath();
        const bool moduleCompiles = !tb.isEmpty() && Compiles({path}, dir);
        bool tbCompiles = false;
        if (moduleCompiles) {
            ++alone;
            const QString tbPath = tmp.filePath(QStringLiteral("tb.sv"));
            QFile f(tbPath);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(tb.toUtf8());
            f.close();
            tbCompiles = Compiles({tbPath, path}, dir);
            if (tbCompiles) ++both;
        }
        std::printf("%s: template %s tb %s alone %s tbcompile %s%s%s\n", qPrintable(path), tmpl.isEmpty() ? "no" : "yes",
                    tb.isEmpty() ? "no" : "yes", moduleCompiles ? "yes" : "no", tbCompiles ? "yes" : "no",
                    error.isEmpty() ? "" : " | ", qPrintable(error));
    }
    std::printf("total files %lld templates %d testbenches %d alone %d tbcompile %d\n",
                static_cast<long long>(paths.size()), templates, benches, alone, both);
    return 0;
}

// tarvik_corpus pins VENDOR TABLE [HDL]: F9's text for the pasted port table, beside HDL's module
// when given; VENDOR is xilinx, altera, anlogic, gowin or pango.
int Pins(const QStringList& args) {
    const XdcVendorInfo* vendor = nullptr;
    for (const XdcVendorInfo& v : XdcVendors())
        if (args.size() >= 2 && args.size() <= 3 && args[0].compare(QLatin1String(v.Name), Qt::CaseInsensitive) == 0)
            vendor = &v;
    if (!vendor) {
        std::fputs("usage: tarvik_corpus pins xilinx|altera|anlogic|gowin|pango TABLE [HDL]\n", stderr);
        return 2;
    }
    QString table;
    std::optional<QString> module;
    if (!ReadText(args[1], table)) return 2;
    if (args.size() == 3 && !ReadText(args[2], module.emplace())) return 2;
    XdcGenerator::SetCurrentVendor(vendor->Id);
    std::fputs(Korrins::PinConstraintText(table, module).toUtf8().constData(), stdout);
    return 0;
}

// ---- Design tools: the port check and filelists ----

int PortCheck(const QString& hdlPath, const QString& constraintPath) {
    QString hdl, constraint;
    if (!ReadText(hdlPath, hdl) || !ReadText(constraintPath, constraint)) return 2;
    const QString label = MainForm::IsConstraintFile(constraintPath) ? QFileInfo(constraintPath).fileName()
                                                                     : QStringLiteral("右侧粘贴约束");
    if (constraint.trimmed().isEmpty() ||
        (!MainForm::IsConstraintFile(constraintPath) && !MainForm::LooksLikeConstraint(constraint))) {
        std::printf("no constraint text in %s\n", qPrintable(constraintPath));
        return 1;
    }
    try {
        const IPortExtractor& extractor = PortExtractorFactory::Create(XdcGenerator::CurrentVendor());
        const VerilogXdcCheckResult r = VerilogXdcChecker::Check(hdl, constraint, extractor);
        std::printf("%s\n", qPrintable(PortCheckStatus::Of(r, label).Text));
        for (const MissingPort& m : r.Missing) std::printf("missing %s\n", qPrintable(m.Bit));
        for (const ExtraPort& e : r.Extra) std::printf("extra %s (line %d)\n", qPrintable(e.Name), e.Line + 1);
    } catch (const std::exception& e) {
        std::printf("❌ %s\n", e.what());
    }
    return 0;
}

int Filelist(const QString& path) {
    const FilelistParseResult parsed = FilelistParser::Parse(path);
    for (const QString& f : parsed.Sources) std::printf("%s\n", qPrintable(f));
    for (const QString& f : parsed.XdcFiles) std::printf("%s\n", qPrintable(f));
    // The missing entries as the panel labels their leaves; the notes as it shows them.
    QStringList hdlMissing;
    for (const QString& m : parsed.Missing) {
        if (DropRouter::IsXdcFile(m)) {
            HierarchyNode node;
            const QString name = QFileInfo(m).fileName();
            node.Module = name.left(name.lastIndexOf(u'.') < 0 ? name.size() : name.lastIndexOf(u'.'));
            node.File = m;
            node.Status = NodeStatus::MissingFile;
            std::printf("%s\n", qPrintable(DesignSourcesPanel::FormatNodeLabel(node, nullptr)));
        } else {
            hdlMissing << m;
        }
    }
    const auto result = HierarchyRefresh::BuildGroupResult({}, hdlMissing, QString(), nullptr);
    for (const auto& leaf : result->FileLeaves)
        if (leaf->Status == NodeStatus::MissingFile)
            std::printf("%s\n", qPrintable(DesignSourcesPanel::FormatNodeLabel(*leaf, result.get())));
    for (const QString& note : FilelistParser::Notes(parsed)) std::printf("⚠️ %s\n", qPrintable(note));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString lib = QStringLiteral(ORVANE_LIB_PATH);
    if (args.size() >= 2 && args[0] == QLatin1String("--lib")) {
        lib = args[1];
        args = args.mid(2);
    }
    CoreEngine::SetLibraryPath(lib);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == QLatin1String("pins")) return Pins(args);
    if (mode == QLatin1String("port-check") && args.size() == 2) return PortCheck(args[0], args[1]);
    if (mode == QLatin1String("filelist") && args.size() == 1) return Filelist(args[0]);
    if (mode == QLatin1String("lint") && !args.isEmpty()) return Lint(args);
    if (mode == QLatin1String("format-constraint") && args.size() == 1) return FormatConstraint(args[0]);
    if (mode == QLatin1String("check-constraint") && !args.isEmpty()) return CheckConstraints(args);
    if (mode == QLatin1String("tree") && !args.isEmpty()) return Tree(args);
    if (mode == QLatin1String("tb") && !args.isEmpty()) return Testbench(args);
    std::fputs("usage: tarvik_corpus [--lib PATH] lint FILE... | format-constraint FILE | check-constraint FILE...\n"
               "       | tree DIR... | tb FILE...\n",
               stderr);
    return 2;
}
