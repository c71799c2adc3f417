#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Records of the Markdown design document and the port list.
struct PortRow {
    QString Direction;
    QString Name;
    QString Width;  // range text such as "[7:0]", or empty
    QString Description;
};

struct ParamRow {
    QString Name;
    QString DefaultValue;
};

struct InstRow {
    QString InstanceName;
    QString ModuleName;
    int Line = 0;  // 1-based
    int PortCount = 0;
};

struct ModuleDoc {
    QString Name;
    QString File;  // the module's own file; empty for a single text and a module without one
    int Line = 0;  // 1-based line of its module head in File; 0 when there is none
    QString Status;  // "Ok", "UndefinedModule", "Cycle" or "KnownExternal"
    QList<PortRow> Ports;
    QList<ParamRow> Params;
    QList<InstRow> Instances;
};

struct DesignDocModel {
    QString TopModule;
    QString ToolVersion;
    QList<ModuleDoc> Modules;
    QList<InstRow> UndefinedInstances;
    QDateTime GeneratedAt;
};

struct PortListItem {
    int Index = 0;  // from 1
    QString Name;
    QString Direction;
    QString Width;
};

struct DesignPortModel {
    QString ModuleName;
    QString SourcePath;  // empty when the text has no file
    QList<PortListItem> Items;
};

// The design document as Markdown, lines ending with CR LF.
class MarkdownRenderer {
public:
    // The empty text for none.
    static QString Render(const std::optional<DesignDocModel>& model);
    // Instance rows naming the module over all descriptions of the model.
    static int CountInstanced(const DesignDocModel& model, const QString& moduleName);
    static QString FormatStatus(const QString& status);
    // The instance rows of `module` and, below each, those of the module it instantiates. A module
    // already on the path from the first module is written but not descended into.
    static QString RenderInstTree(const DesignDocModel& model, const ModuleDoc& module, const QString& prefix);
};

// The port list as Markdown, lines ending with CR LF.
class PortListRenderer {
public:
    static QString Render(const std::optional<DesignPortModel>& model, const QDate& today = QDate::currentDate());
};

struct HierarchyNode;
struct HierarchyResult;
enum class NodeStatus;

// Builds the design document model from a hierarchy subtree or from one text.
class DocModelBuilder {
public:
    // None for no node. Every node of the subtree gives one module description; each module file
    // is read once. `result` may be null.
    static std::optional<DesignDocModel> Build(const HierarchyNode* node, const HierarchyResult* result,
                                               const QString& toolVersion,
                                               const QDateTime& now = QDateTime::currentDateTime());
    // None for a blank text; throws VerilogParser::HdlError without a module or without ports.
    static std::optional<DesignDocModel> BuildSingle(const QString& text, const QString& toolVersion,
                                                     const QDateTime& now = QDateTime::currentDateTime());
    static QString FormatNodeStatus(NodeStatus status);
    // The comment of a port: on the first line naming it as a whole word (case kept), else on the
    // line after; a "label:" before the text is dropped. The file is decoded by its encoding.
    static std::optional<QString> ExtractPortComment(const QString& path, const QString& portName);
    static std::optional<QString> ExtractPortCommentFromText(const QString& text, const QString& portName);
};

// The port list of one module header.
class PortListService {
public:
    static std::optional<DesignPortModel> ParseFromText(const QString& text, const QString& sourcePath);
    // The file decoded by its encoding; none for an empty path or a missing file.
    static std::optional<DesignPortModel> Parse(const QString& path);
    // "<module>_端口列表.md" from the text, else from the file, else "端口列表.md".
    static QString GetDefaultFileName(const QString& path, const QString& text);
};
