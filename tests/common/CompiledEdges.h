#pragma once

#include "Hierarchy/HierarchyNode.h"
#include "common/TestFiles.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// A design's instance edges as the tree holds them and as the real compiler elaborates them.
namespace CompiledEdges {

// "parent/instance:child" of every edge below the node, escaped names without their backslash as
// the compiler prints them.
inline void OfTree(const HierarchyNode& n, QStringList& out) {
    const auto plain = [](const QString& name) { return name.startsWith(u'\\') ? name.mid(1) : name; };
    for (const auto& c : n.Children) {
        out << plain(n.Module) + u'/' + plain(c->Instance) + u':' + plain(c->Module);
        OfTree(*c, out);
    }
}

// The same edges of the design iverilog elaborates from the files, or its failure.
inline QStringList OfCompiler(const QTemporaryDir& dir, const QStringList& files, const QStringList& includeDirs = {}) {
    // Includes are looked for beside the including file first, as the tree reads them.
    QStringList args{"-g2012", "-grelative-include", "-o", dir.filePath("design.vvp")};
    for (const QString& d : includeDirs) args << "-I" + d;
    args << files;
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    cc.start("iverilog", args);
    if (!cc.waitForFinished(20000) || cc.exitCode() != 0)
        return {"compile failed: " + QString::fromUtf8(cc.readAllStandardError() + cc.readAllStandardOutput())};
    // S_<id> .scope module, "<instance>" "<module>" ..., S_<parent>;
    static const QRegularExpression scope(
        QStringLiteral(R"re(^(S_\w+) \.scope module, "([^"]*)" "([^"]*)"[^;]*?(?:, (S_\w+))?;$)re"),
        QRegularExpression::MultilineOption);
    QHash<QString, QString> module;  // scope -> module
    QStringList edges;
    const QString vvp = QString::fromUtf8(TestFiles::Read(dir.filePath("design.vvp")));
    for (auto it = scope.globalMatch(vvp); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        module.insert(m.captured(1), m.captured(3));
        if (!m.captured(4).isEmpty()) edges << m.captured(4) + u'/' + m.captured(2) + u':' + m.captured(3);
    }
    for (QString& e : edges) {
        const qsizetype slash = e.indexOf(u'/');
        e = module.value(e.left(slash)) + e.mid(slash);
    }
    return edges;
}

}  // namespace CompiledEdges
