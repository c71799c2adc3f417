#pragma once

#include "Hierarchy/HdlName.h"
#include "Hierarchy/InstancePortParser.h"

#include <QString>
#include <QStringList>

#include <vector>

// One instantiation inside a module body.
struct InstInfo {
    QString ModuleType;
    QString InstanceName;
    ::PortMap PortMap;  // port to connected signal (InstancePortParser)
    int Line = 0;  // 1-based line of the module type
};

// One module definition of a source text.
struct ModuleDef {
    QString Name;  // as written after "module"
    QString File;  // the path handed to Parse, as given
    int Line = 0;  // 1-based header line
    std::vector<InstInfo> Instances;
};

// A line scanner for module definitions and, inside their bodies, the lines shaped like
// instantiations. It never reads a header's port list. Stateless; safe from any thread.
class HierarchyParser {
public:
    // The modules of the text in text order. Never fails, whatever the text.
    static std::vector<ModuleDef> Parse(const QString& text, const QString& path);

    // Words that open a body line that is no instantiation, compared ignoring case.
    static const HdlNameSet& Keywords();
    // Words that open SystemVerilog statements and switch primitives, matched exactly as the
    // languages write them (lower case), so a module "Cover" still instantiates.
    static const QStringList& StatementWords();
    static bool IsKeyword(QStringView word);

    static void MergeHashLines(QStringList& lines);
    // Scans the body from `position` up to its end; `position` stops on the line that ended it.
    static void ScanBody(const QStringList& lines, qsizetype& position, ModuleDef& module);
    static bool TryGetInstAfterParams(const QStringList& lines, qsizetype& position, QString& name);
    static void AddInst(ModuleDef& module, const QString& type, const QString& name, int line,
                        const QStringList* lines);
};
