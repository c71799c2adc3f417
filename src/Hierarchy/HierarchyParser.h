#pragma once

#include "Hierarchy/HdlName.h"
#include "Hierarchy/InstancePortParser.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One instantiation inside a module body.
struct InstInfo {
    QString ModuleType;
    QString InstanceName;
    ::PortMap PortMap;  // port to connected signal (InstancePortParser)
    int Line = 0;  // 1-based line of the module type
    bool Parameters = false;  // it sets parameters («sub #(.W(8)) u1 (...)»)
};

// One module or interface definition of a source text.
struct ModuleDef {
    QString Name;  // as written after "module" or "interface"
    QString File;  // the path handed to Parse, as given
    int Line = 0;  // 1-based header line
    bool IsInterface = false;
    std::vector<InstInfo> Instances;
};

// Macro name (as written, case kept) to the one word it stands for.
using MacroWords = QHash<QString, QString>;

struct CondCompContext;

// A line scanner for module definitions and, inside their bodies, the lines shaped like
// instantiations. It never reads a header's port list. Stateless; safe from any thread.
class HierarchyParser {
public:
    // The modules of the text in text order, read as the compiler reads it: the lines of
    // `ifdef branches not taken and the directive lines are skipped. Never fails, whatever the
    // text. A body line that opens with a macro instantiates the one word the macro stands for
    // where it is used, else the word `macros` gives it; otherwise it instantiates nothing.
    static std::vector<ModuleDef> Parse(const QString& text, const QString& path,
                                        const MacroWords* macros = nullptr);
    // As one file of a design, read with `context` (macros in effect before it, its includes),
    // which is left with the macros in effect after it. `skipped` receives the lines skipped.
    static std::vector<ModuleDef> Parse(const QString& text, const QString& path, CondCompContext& context,
                                        const MacroWords* macros, std::vector<bool>* skipped = nullptr);
    // A module or interface head opening 0-based `line` of cleaned lines: "module", "macromodule" or
    // "interface" (spelled so: Verilog keywords are lower case), a lifetime optionally, the name; the
    // parts may stand on separate lines. NameLine and NameEnd tell where the name ends.
    struct Head {
        QString Name;
        bool IsInterface = false;
        qsizetype NameLine = -1;
        qsizetype NameEnd = 0;
    };
    static std::optional<Head> HeadAt(const QStringList& lines, qsizetype line);
    // The name of the first module head of the text outside comments and strings; empty for none.
    static QString FirstModuleName(const QString& text);
    // Adds the text's "`define NAME word" lines to `macros`; an earlier entry stays.
    static void CollectMacroWords(const QString& text, MacroWords& macros);
    // The port names of the module whose header is on 1-based `line`: the header's list after a
    // direction word and the body's direction declarations, in text order, each once.
    // `skipped`: the lines the compiler does not read (HdlTextCleaner::SkippedLines), or null.
    static QStringList ModulePorts(const QString& text, int line, const std::vector<bool>* skipped = nullptr);

    // Words that open a body line that is no instantiation, compared exactly: Verilog names are
    // case-sensitive, so a module "Module" or "Begin" still instantiates.
    static const QSet<QString>& Keywords();
    // A reserved word of the languages (InstanceSyntax; Keywords() are all among them), as
    // written: no module's or instance's name, so a module "Cover" still instantiates and
    // «cover property (» does not.
    static bool IsKeyword(QStringView word);

    // The word a macro opening a body line stands for: its value where it is used (by 0-based
    // line), else its one-word definition anywhere.
    struct LineMacros {
        const QHash<int, QString>* InEffect = nullptr;
        const MacroWords* Anywhere = nullptr;
        QString TypeAt(qsizetype line, const QString& name) const;
    };

    // LineMacros of one text, found on first need so that a text no macro opens a line of costs
    // nothing: the values in effect as Parse reads the text with `context` (copied; as a text
    // alone without one), else the words `anywhere` gives (asked on first need; may give null).
    class TextMacros {
    public:
        TextMacros(QString text, const CondCompContext* context,
                   std::function<const MacroWords*()> anywhere = {});
        ~TextMacros();
        // The module the macro `name` opening 0-based `line` instantiates; empty for none.
        QString TypeAt(qsizetype line, const QString& name);

    private:
        QString m_text;
        std::unique_ptr<CondCompContext> m_context;
        std::function<const MacroWords*()> m_anywhere;
        std::optional<QHash<int, QString>> m_inEffect;
        const MacroWords* m_words = nullptr;
    };

    static void MergeHashLines(QStringList& lines);
    // Scans the body from `position` up to its end; `position` stops on the line that ended it.
    // A body line whose first word is no keyword instantiates it when what follows, over any
    // line breaks, is «#(…)» optionally, a name, the ranges of an instance array optionally, «(».
    static void ScanBody(const QStringList& lines, qsizetype& position, ModuleDef& module,
                         const LineMacros* macros = nullptr);
    static void AddInst(ModuleDef& module, const QString& type, const QString& name, int line,
                        const QStringList* lines);
};
