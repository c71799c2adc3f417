/*
 * Builds models of Verilog modules and turns them into Markdown. A hierarchy tree or a single text
 * becomes a DesignDocModel, which the first renderer writes as overview, instance tree and module
 * details; a port list takes a shorter way through its own model and renderer. Input that gives no
 * model travels as nullopt and renders as empty text. The order of the modules matters: the top
 * one is appended first, and rendering takes the first entry as the root. A module may occur
 * several times in the model, so rendering works on the first description of a name but counts
 * instances over all of them.
 */
#include "Tools/DesignDoc.h"

#include "Text/FileUtil.h"
#include "Hierarchy/HdlName.h"
#include "Hierarchy/HierarchyResult.h"
#include "Tools/VerilogParser.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kEol = QStringLiteral("\r\n");

// Ends each streamed string with kEol, so an empty string makes a blank line.
class Lines {
public:
    Lines& operator<<(const QString& line) {
        m_text += line;
        m_text += kEol;
        return *this;
    }
    QString Text() const { return m_text; }

private:
    QString m_text;
};

// Repeated descriptions of a name are passed over for the first one; null means the model does not
// describe the module.
const ModuleDoc* FirstNamed(const DesignDocModel& model, const QString& name) {
    for (const ModuleDoc& m : model.Modules)
        if (HdlName::Equal(m.Name, name)) return &m;
    return nullptr;
}

// The first description of every module name, in model order.
QList<const ModuleDoc*> Distinct(const DesignDocModel& model) {
    // The pointers lead into the model, which must outlive the list and stay unchanged while it is
    // used.
    QList<const ModuleDoc*> out;
    HdlNameSet seen;
    for (const ModuleDoc& m : model.Modules)
        if (seen.Insert(m.Name)) out.append(&m);
    return out;
}

// Writes one row per instance of the module and goes down into the described children. `path`
// holds the names from the root to this module, not all names visited.
void TreeRows(const DesignDocModel& model, const ModuleDoc& module, const QString& prefix, HdlNameSet& path,
              Lines& out) {
    path.Insert(module.Name);
    for (qsizetype i = 0; i < module.Instances.size(); ++i) {
        const InstRow& row = module.Instances[i];
        // The last row gets the corner sign, and the rows below it are indented with blanks
        // instead of a bar, as no sibling follows.
        const bool last = i + 1 == module.Instances.size();
        out << prefix + (last ? QStringLiteral("└── ") : QStringLiteral("├── ")) + row.ModuleName + QStringLiteral(" (") +
                   row.InstanceName + QLatin1Char(')');
        // A child already on the path keeps its row but is not entered, which ends the recursion
        // on a cycle: for top > a > top the second top is printed and nothing below it.
        const ModuleDoc* child = FirstNamed(model, row.ModuleName);
        if (!child || child->Instances.isEmpty() || path.Contains(child->Name)) continue;
        TreeRows(model, *child, prefix + (last ? QStringLiteral("    ") : QStringLiteral("│   ")), path, out);
    }
    // Taken off again so that a sibling branch using the same module is drawn in full.
    path.Remove(module.Name);
}

QString Row(const QStringList& cells) { return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"); }

}  // namespace

// Reads the strings FormatNodeStatus writes, so the two must change together. One without a sign
// here, such as KnownExternal, is shown as it is.
QString MarkdownRenderer::FormatStatus(const QString& status) {
    if (status == u"Ok") return QStringLiteral("✅");
    if (status == u"UndefinedModule") return QStringLiteral("❓ 黑盒");
    if (status == u"Cycle") return QStringLiteral("🔄 环");
    return status;
}

// Repeated descriptions count too: with two descriptions of B in the model, each listing one C,
// the count for C is 2.
int MarkdownRenderer::CountInstanced(const DesignDocModel& model, const QString& moduleName) {
    int n = 0;
    for (const ModuleDoc& m : model.Modules)
        for (const InstRow& row : m.Instances)
            if (HdlName::Equal(row.ModuleName, moduleName)) ++n;
    return n;
}

// The module itself gets no row, only what lies below it; Render writes the root's name before
// calling this.
QString MarkdownRenderer::RenderInstTree(const DesignDocModel& model, const ModuleDoc& module, const QString& prefix) {
    Lines out;
    HdlNameSet path;
    TreeRows(model, module, prefix, path, out);
    return out.Text();
}

QString MarkdownRenderer::Render(const std::optional<DesignDocModel>& model) {
    if (!model) return {};
    const DesignDocModel& m = *model;
    const QList<const ModuleDoc*> modules = Distinct(m);
    Lines out;
    out << QStringLiteral("# ") + m.TopModule + QStringLiteral(" 设计文档")
        << QStringLiteral("> 生成工具：tarvik ") + m.ToolVersion + QStringLiteral(" · 生成时间：") +
               m.GeneratedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        << QString() << QStringLiteral("## 1. 模块总览") << QString()
        << QStringLiteral("| 模块名 | 文件 | 被例化次数 | 状态 |") << QStringLiteral("|--------|------|-----------|------|");
    for (const ModuleDoc* d : modules) {
        // Compares pointers, not names: only the top module, first in the list, is set in bold.
        const QString name = d == modules.front() ? QStringLiteral("**") + d->Name + QStringLiteral("**") : d->Name;
        out << Row({name, d->File, QString::number(CountInstanced(m, d->Name)), FormatStatus(d->Status)});
    }
    out << QString() << QStringLiteral("## 2. 例化关系") << QString() << QStringLiteral("```");
    // Continued as a plain string because the tree comes back with its line ends; streaming it
    // through Lines would add an empty line inside the code block.
    QString text = out.Text();
    if (!modules.isEmpty()) {
        text += modules.front()->Name + kEol;
        text += RenderInstTree(m, *modules.front(), QStringLiteral("    "));
    }
    Lines rest;
    // Closes the code block opened before the tree, also when there are no modules and the block
    // is empty.
    rest << QStringLiteral("```") << QString() << QStringLiteral("## 3. 模块详细") << QString();
    int i = 0;
    for (const ModuleDoc* d : modules) {
        // A module with no file of its own (undefined, vendor IP, a single text) names none.
        const QString place = d->File.isEmpty() ? QString()
                              : d->Line > 0     ? QStringLiteral("（%1:%2）").arg(d->File).arg(d->Line)
                                                : QStringLiteral("（%1）").arg(d->File);
        rest << QStringLiteral("### 3.%1 %2").arg(++i).arg(d->Name) + place << QString();
        // Headings and tables for ports, parameters and instances are left out when there are no
        // rows for them.
        if (!d->Ports.isEmpty()) {
            rest << QStringLiteral("#### 端口") << QString() << QStringLiteral("| 信号 | 方向 | 位宽 | 说明 |")
                 << QStringLiteral("|------|------|------|------|");
            // An empty width is a port without a range, shown as one bit.
            for (const PortRow& p : d->Ports)
                rest << Row({p.Name, p.Direction, p.Width.isEmpty() ? QStringLiteral("1") : p.Width, p.Description});
            rest << QString();
        }
        if (!d->Params.isEmpty()) {
            rest << QStringLiteral("#### 参数") << QString() << QStringLiteral("| 参数 | 默认值 |")
                 << QStringLiteral("|------|--------|");
            for (const ParamRow& p : d->Params) rest << Row({p.Name, p.DefaultValue});
            rest << QString();
        }
        if (!d->Instances.isEmpty()) {
            rest << QStringLiteral("#### 例化") << QString() << QStringLiteral("| 例化名 | 子模块 | 行号 | 端口数 |")
                 << QStringLiteral("|--------|--------|------|--------|");
            for (const InstRow& r : d->Instances)
                rest << Row({r.InstanceName, r.ModuleName, QString::number(r.Line), QString::number(r.PortCount)});
            rest << QString();
        }
    }
    if (!m.UndefinedInstances.isEmpty()) {
        rest << QStringLiteral("## 4. 未定义模块（黑盒）") << QString() << QStringLiteral("| 例化名 | 模块名 | 位置 |")
             << QStringLiteral("|--------|--------|------|");
        // The position is the line alone, which Build takes from the node: where the parent
        // instantiates the module.
        for (const InstRow& r : m.UndefinedInstances) rest << Row({r.InstanceName, r.ModuleName, QString::number(r.Line)});
        rest << QString();
    }
    return text + rest.Text();
}

// The date comes from the caller, so the same model and date give the same text.
QString PortListRenderer::Render(const std::optional<DesignPortModel>& model, const QDate& today) {
    if (!model) return {};
    Lines out;
    out << QStringLiteral("# ") + model->ModuleName + QStringLiteral(" 模块信号列表") << QString()
        << QStringLiteral("> 来源: `") + QFileInfo(model->SourcePath).fileName() + QStringLiteral("` | 共 **") +
               QString::number(model->Items.size()) + QStringLiteral("** 个端口 | 生成日期: ") +
               today.toString(QStringLiteral("yyyy-MM-dd"))
        << QString() << QStringLiteral("| 序号 | 信号名 | 方向 | 位宽 | 说明 |")
        << QStringLiteral("|------|--------|------|------|------|");
    // The description cell stays empty, as the port model carries no descriptions.
    for (const PortListItem& item : model->Items)
        out << Row({QString::number(item.Index), item.Name, item.Direction, item.Width, QString()});
    out << QString();
    return out.Text();
}

std::optional<QString> DocModelBuilder::ExtractPortComment(const QString& path, const QString& portName) {
    if (path.isEmpty() || portName.isEmpty()) return std::nullopt;
    try {
        return ExtractPortCommentFromText(FileUtil::DecodeText(FileUtil::ReadAllBytes(path)), portName);
    } catch (...) {
        return std::nullopt;
    }
}

// The first line that holds the port name as a whole word decides: its own comment is taken, else
// that of the following line, else there is none.
std::optional<QString> DocModelBuilder::ExtractPortCommentFromText(const QString& text, const QString& portName) {
    if (portName.isEmpty()) return std::nullopt;
    // A leading label ending in a colon, ASCII or full width, is dropped: "// clk: system clock"
    // gives "system clock", while "// main clock" is kept whole. Unicode properties let the label
    // be Chinese.
    static const QRegularExpression comment(QStringLiteral(R"(//\s*(?:\w+\s*[:：]\s*)?(.+))"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // An underscore is a word character, so clk is not found inside clk_n. The name is escaped to
    // be matched literally.
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(portName)),
                                  QRegularExpression::UseUnicodePropertiesOption);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!word.match(lines[i]).hasMatch()) continue;
        // The line itself goes first, so a comment behind the declaration wins over one below it.
        for (qsizetype j : {i, i + 1}) {
            if (j >= lines.size()) break;
            const QRegularExpressionMatch m = comment.match(lines[j]);
            if (m.hasMatch()) return m.captured(1).trimmed();
        }
        // Later uses of the name are not searched, so a comment in the module body cannot stand in
        // for a missing one at the first mention.
        return std::nullopt;
    }
    return std::nullopt;
}

// These strings are the keys FormatStatus looks up. A status without a case of its own becomes Ok
// and gets the check mark.
QString DocModelBuilder::FormatNodeStatus(NodeStatus status) {
    switch (status) {
    case NodeStatus::UndefinedModule: return QStringLiteral("UndefinedModule");
    case NodeStatus::Cycle: return QStringLiteral("Cycle");
    case NodeStatus::KnownExternal: return QStringLiteral("KnownExternal");
    default: return QStringLiteral("Ok");
    }
}

namespace {

// A parse that throws leaves the parameters out instead of stopping the document. Comments are
// stripped before the search.
QList<ParamRow> ParamsOf(const QString& text) {
    QList<ParamRow> rows;
    try {
        const VerilogParser::ParamTable t = VerilogParser::FindParamsInternal(VerilogParser::StripCommentsInternal(text));
        // Names and values are parallel lists; a name past the end of the values gets an empty
        // default.
        for (qsizetype i = 0; i < t.Names.size(); ++i) rows.append({t.Names[i], i < t.Values.size() ? t.Values[i] : QString()});
    } catch (...) {
    }
    return rows;
}

// What was read from a module file, by path: every node of the file shares it.
struct FileFacts {
    bool Exists = false;
    QList<PortRow> Ports;
    QList<ParamRow> Params;
};

// Reads a file once per cache, and a missing or failing file is remembered as well. The reference
// points into the hash, so it must be used or copied before the next insertion.
const FileFacts& FactsOf(const QString& path, QHash<QString, FileFacts>& cache) {
    auto it = cache.find(path);
    if (it != cache.end()) return *it;
    FileFacts f;
    f.Exists = QFileInfo::exists(path);
    if (f.Exists) {
        try {
            const QString text = FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
            f.Params = ParamsOf(text);
            // Works on the text with its comments, since the descriptions are taken from them. The
            // parameters are stored before this loop and remain if it throws.
            for (const VerilogParser::PortInfo& p : VerilogParser::GetPortList(text))
                f.Ports.append({p.Direction, p.Name, p.Width,
                                DocModelBuilder::ExtractPortCommentFromText(text, p.Name).value_or(QStringLiteral("(待填写)"))});
        } catch (...) {
        }
    }
    return *cache.insert(path, std::move(f));
}

// Joins two sources: ports and parameters come from the node's file, instances from the definition
// in `result`. Without a result the instance list stays empty, and so does the tree below this
// module.
ModuleDoc DescribeNode(const HierarchyNode& node, const HierarchyResult* result, QHash<QString, FileFacts>& cache) {
    ModuleDoc d;
    d.Name = node.Module;
    // The module's own file and the line of its head; a node's Line is where its parent instantiates it.
    d.File = node.File;
    d.Line = node.ModuleLine;
    d.Status = DocModelBuilder::FormatNodeStatus(node.Status);
    if (!node.File.isEmpty()) {
        const FileFacts& f = FactsOf(node.File, cache);
        d.Ports = f.Ports;
        d.Params = f.Params;
    }
    if (result) {
        // The first definition of the name is used, matching how the renderer picks among
        // descriptions.
        for (const ModuleDef& def : result->Modules) {
            if (!HdlName::Equal(def.Name, node.Module)) continue;
            for (const InstInfo& inst : def.Instances)
                d.Instances.append({inst.InstanceName, inst.ModuleType, inst.Line, static_cast<int>(inst.PortMap.size())});
            break;
        }
    }
    return d;
}

}  // namespace

// Appends one description per node, so a module reached through two nodes appears twice. The given
// node comes first and becomes the root of the rendered tree.
std::optional<DesignDocModel> DocModelBuilder::Build(const HierarchyNode* node, const HierarchyResult* result,
                                                     const QString& toolVersion, const QDateTime& now) {
    if (!node) return std::nullopt;
    DesignDocModel m;
    m.TopModule = node->Module;
    m.ToolVersion = toolVersion;
    m.GeneratedAt = now;
    QHash<QString, FileFacts> cache;
    // Depth first, each node before its children; an explicit stack, however deep the tree.
    std::vector<const HierarchyNode*> stack{node};
    while (!stack.empty()) {
        const HierarchyNode* n = stack.back();
        stack.pop_back();
        m.Modules.append(DescribeNode(*n, result, cache));
        // Entered once per node, so two instances of one undefined module give two rows. The port
        // count is 0 because the table of undefined modules does not show it.
        if (n->Status == NodeStatus::UndefinedModule) m.UndefinedInstances.append({n->Instance, n->Module, n->Line, 0});
        // Pushed in reverse so the first child is popped first: for children A and B, A and all
        // below it are described before B.
        for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
    }
    return m;
}

// Blank text gives no model. The one module has no file and no instances, so its heading names no
// place and its tree is just its name.
std::optional<DesignDocModel> DocModelBuilder::BuildSingle(const QString& text, const QString& toolVersion,
                                                           const QDateTime& now) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    ModuleDoc d;
    d.Name = VerilogParser::FindModuleInternal(VerilogParser::StripCommentsInternal(text));
    d.Status = QStringLiteral("Ok");
    // Port comments are not looked up here; the descriptions get the placeholder.
    for (const VerilogParser::PortInfo& p : VerilogParser::GetPortList(text))
        d.Ports.append({p.Direction, p.Name, p.Width, QStringLiteral("(待填写)")});
    d.Params = ParamsOf(text);
    DesignDocModel m;
    m.TopModule = d.Name;
    m.ToolVersion = toolVersion;
    m.GeneratedAt = now;
    m.Modules.append(d);
    return m;
}

// `sourcePath` is only recorded for the heading; nothing is read from it. A text without ports
// gives no model, just like one the parser rejects.
std::optional<DesignPortModel> PortListService::ParseFromText(const QString& text, const QString& sourcePath) {
    if (text.isEmpty()) return std::nullopt;
    VerilogParser::DetailedPorts ports;
    try {
        ports = VerilogParser::FindPortsDetailedInternal(text);
    } catch (const VerilogParser::HdlError&) {
        return std::nullopt;
    }
    if (ports.Ports.isEmpty()) return std::nullopt;
    DesignPortModel m;
    // The fallback keeps the heading and the default file name from starting with an empty name.
    m.ModuleName = ports.ModuleName.isEmpty() ? QStringLiteral("module") : ports.ModuleName;
    m.SourcePath = sourcePath;
    int i = 0;
    for (const VerilogParser::PortDetail& p : ports.Ports) m.Items.append({++i, p.Name, p.Direction, p.Width});
    return m;
}

// A missing file and a failure while reading, decoding or parsing end alike in nullopt.
std::optional<DesignPortModel> PortListService::Parse(const QString& path) {
    if (path.isEmpty() || !QFileInfo::exists(path)) return std::nullopt;
    try {
        return ParseFromText(FileUtil::DecodeText(FileUtil::ReadAllBytes(path)), path);
    } catch (...) {
        return std::nullopt;
    }
}

// The text goes before the file, which is read only when the text gives no ports. A module fifo
// gives "fifo_端口列表.md"; when both fail, the name has no module part.
QString PortListService::GetDefaultFileName(const QString& path, const QString& text) {
    std::optional<DesignPortModel> m;
    if (!text.isEmpty()) m = ParseFromText(text, path);
    if (!m && !path.isEmpty()) m = Parse(path);
    return m ? m->ModuleName + QStringLiteral("_端口列表.md") : QStringLiteral("端口列表.md");
}
