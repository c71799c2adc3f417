#include "Editor/XdcHighlighter.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/StyleRuns.h"

#include "Base/ColorTheme.h"
#include "Base/CoreEngine.h"

#ifndef signals
#define XDC_SIGNALS_DEFINED
#define signals Q_SIGNALS
#define slots Q_SLOTS
#endif
#include <Qsci/qsciscintillabase.h>
#ifdef XDC_SIGNALS_DEFINED
#undef signals
#undef slots
#undef XDC_SIGNALS_DEFINED
#endif

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstring>

namespace {

using Re = QRegularExpression;

const QStringList& GeneralWords() {
    static const QStringList w = {
        "set_property", "get_ports", "get_pins", "get_nets", "get_cells", "create_clock",
        "create_generated_clock", "set_clock_groups", "set_input_delay", "set_output_delay",
        "set_false_path", "set_multicycle_path", "set_max_delay", "set_min_delay", "-dict", "-period",
        "-name", "-waveform", "-from", "-to", "-of_objects", "-filter", "-hierarchical",
        "set_pin_assignment", "set_location_assignment", "set_instance_assignment",
        "set_inst_assignment", "IO_LOC", "IO_PORT", "IO_TYPE", "LOCATION", "proc", "return", "if",
        "else", "elseif", "while", "for", "foreach", "break", "continue", "switch", "default", "global",
        "upvar", "namespace", "package", "require", "provide", "source", "puts", "gets", "open", "close",
        "read", "write", "string", "list", "append", "lappend", "lindex", "llength", "array", "dict",
        "info", "expr", "incr", "format"};
    return w;
}

const QStringList& VivadoWords() {
    static const QStringList w = {
        "synth_design", "opt_design", "place_design", "route_design", "write_bitstream",
        "write_debug_probes", "write_cfgmem", "report_timing_summary", "report_timing", "report_clocks",
        "report_clock_networks", "report_clock_interaction", "report_utilization", "report_power",
        "report_drc", "report_methodology", "set_case_analysis", "set_disable_timing",
        "set_clock_latency", "set_clock_uncertainty", "set_data_check", "set_max_fanout",
        "set_max_transition", "set_max_capacitance", "set_resistance", "set_load", "set_drive",
        "create_ip", "generate_target", "upgrade_ip", "get_ips", "get_property", "set_property",
        "launch_simulation", "close_sim", "open_wave", "add_wave", "run", "restart", "relaunch_sim",
        "open_run", "close_design", "open_checkpoint", "save_checkpoint", "write_checkpoint",
        "read_checkpoint", "open_hw_manager", "connect_hw_server", "open_hw_target",
        "current_hw_device", "program_hw_device", "create_hw_cfgmem", "program_hw_cfgmem", "reset_run",
        "launch_runs", "wait_on_run", "create_project", "open_project", "close_project", "add_files",
        "remove_files", "import_files", "set_top", "update_compile_order", "reset_project"};
    return w;
}

const QStringList& QuartusWords() {
    static const QStringList w = {
        "project_new", "project_open", "project_close", "project_revisions", "execute_flow",
        "execute_module", "compile", "set_location_assignment", "set_instance_assignment",
        "set_input_delay", "set_output_delay", "create_timing_netlist", "report_timing",
        "update_timing_netlist", "delete_timing_netlist", "report_area", "report_power",
        "report_fitter", "export_assignments", "read_sdc_file"};
    return w;
}

const QStringList& AttributeWords() {
    static const QStringList w = {
        "PACKAGE_PIN", "IOSTANDARD", "SLEW", "DRIVE", "PULLUP", "PULLDOWN", "PULLMODE", "DIFF_TERM",
        "IN_TERM", "OUT_TERM", "INTERNAL_VREF", "CONFIG_VOLTAGE", "CFGBVS", "CONFIG_MODE", "BITSTREAM"};
    return w;
}

// Every pattern is compiled once, before first use, and only read afterwards (thread-safe).
struct Patterns {
    Re comment{R"(#[^\n]*)"};
    // Possessive repeats: a long text cannot make the matcher backtrack deeply. An opening quote
    // that finds no closing one runs to the end of the text, and so would every escaped quote inside
    // it: (*COMMIT) ends the search there instead of retrying from each of them.
    Re string{R"re("(?:[^"\\]++|\\[\s\S])*+(*COMMIT)")re"};
    Re braceGroup{R"(\{[^{}]*\})"};
    Re pin{R"(\b(?:PIN_)?[A-Z]{1,3}\d{1,3}\b)"};
    Re portList{R"(\bget_ports\s*\{([^{}]*)\})"};
    Re identifier{R"(\b[A-Za-z_]\w*(?:\[\d+\])?\b)"};
    // The look-behind of unbounded length becomes a consumed prefix; only group 1 is styled.
    Re portAfterBracket{R"(\[get_ports\s+([A-Za-z_]\w*(?:\[\d+\])?)(?=[\s,\]]))"};
    Re number{R"(\b\d+\.?\d*\b)"};
    Re ioStandard{R"(\b(?:LVCMOS|LVDS|LVTTL|SSTL|HSTL|HSUL|PCI|TMDS|BLVDS|RSDS|SLVS|SUB_LVDS|MINI_LVDS|DIFF_SSTL|DIFF_HSTL|POD|MOBILE_DDR|LVDCI|HSLVDCI)(?:_?\d*[A-Za-z\d]*)\b)",
                  Re::CaseInsensitiveOption};
    Re general{XdcHighlighter::MakeWordRegex(GeneralWords()), Re::CaseInsensitiveOption};
    Re vivado{XdcHighlighter::MakeWordRegex(VivadoWords()), Re::CaseInsensitiveOption};
    Re quartus{XdcHighlighter::MakeWordRegex(QuartusWords()), Re::CaseInsensitiveOption};
    Re attribute{XdcHighlighter::MakeWordRegex(AttributeWords()), Re::CaseInsensitiveOption};

    Patterns() {
        for (Re* re : {&comment, &string, &braceGroup, &pin, &portList, &identifier, &portAfterBracket,
                       &number, &ioStandard, &general, &vivado, &quartus, &attribute})
            re->optimize();
    }
};

const Patterns& P() {
    static const Patterns p;
    return p;
}

// UTF-8 byte offset of every UTF-16 index of the text, and of its end.
std::vector<int> CharToByteMap(const QString& text) {
    std::vector<int> map(static_cast<size_t>(text.size()) + 1);
    int b = 0;
    const QChar* d = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        map[i] = b;
        const char16_t u = d[i].unicode();
        if (u < 0x80) b += 1;
        else if (u < 0x800) b += 2;
        else if (QChar::isHighSurrogate(u)) b += 4;
        else if (QChar::isLowSurrogate(u)) map[i] = b;
        else b += 3;
    }
    map[text.size()] = b;
    return map;
}

void Mark(QByteArray& styles, int from, int to, unsigned char style, bool overwrite) {
    char* s = styles.data();
    for (int b = from; b < to; ++b)
        if (overwrite || s[b] == 0) s[b] = static_cast<char>(style);
}

}  // namespace

QString XdcHighlighter::MakeWordRegex(const QStringList& words) {
    QStringList escaped;
    escaped.reserve(words.size());
    for (const QString& w : words) escaped << QRegularExpression::escape(w);
    return "\\b(" + escaped.join('|') + ")\\b";
}

bool XdcHighlighter::IsAllZero(const QByteArray& bytes) {
    for (char c : bytes)
        if (c != 0) return false;
    return true;
}

QByteArray XdcHighlighter::GetStyles(const QString& text) {
    if (text.isEmpty()) return {};
    std::optional<QByteArray> engine;
    try {
        engine = CoreEngine::XdcHighlight(text);
    } catch (...) {
        engine.reset();
    }
    if (engine && !engine->isEmpty() && !IsAllZero(*engine)) return *engine;
    return ScanFallback(text);
}

void XdcHighlighter::WriteByte(QByteArray& styles, const QRegularExpression& pattern, unsigned char style,
                               const QString& text, const std::vector<int>& map, bool overwrite) {
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        Mark(styles, map[m.capturedStart()], map[m.capturedEnd()], style, overwrite);
    }
}

void XdcHighlighter::WritePortSignals(QByteArray& styles, const QString& text, const std::vector<int>& map) {
    const unsigned char signal = XdcStyleCode::kFirstStyle + XdcStyleCode::Signal;
    auto lists = P().portList.globalMatch(text);
    while (lists.hasNext()) {
        const auto m = lists.next();
        const qsizetype offset = m.capturedStart(1);
        auto ids = P().identifier.globalMatch(m.captured(1));
        while (ids.hasNext()) {
            const auto id = ids.next();
            Mark(styles, map[offset + id.capturedStart()], map[offset + id.capturedEnd()], signal, false);
        }
    }
    auto ports = P().portAfterBracket.globalMatch(text);
    while (ports.hasNext()) {
        const auto m = ports.next();
        Mark(styles, map[m.capturedStart(1)], map[m.capturedEnd(1)], signal, false);
    }
}

QByteArray XdcHighlighter::ScanFallback(const QString& text) {
    if (text.isEmpty()) return {};
    const Patterns& p = P();
    const std::vector<int> map = CharToByteMap(text);
    QByteArray styles(map.back(), '\0');
    using namespace XdcStyleCode;
    auto style = [](unsigned char code) { return static_cast<unsigned char>(kFirstStyle + code); };
    WriteByte(styles, p.comment, style(Comment), text, map, true);
    WriteByte(styles, p.string, style(String), text, map, true);
    WritePortSignals(styles, text, map);
    WriteByte(styles, p.general, style(Keyword), text, map, false);
    WriteByte(styles, p.vivado, style(VivadoCommand), text, map, false);
    WriteByte(styles, p.quartus, style(QuartusCommand), text, map, false);
    WriteByte(styles, p.attribute, style(Attribute), text, map, false);
    WriteByte(styles, p.ioStandard, style(IoStandard), text, map, false);
    WriteByte(styles, p.pin, style(Pin), text, map, false);
    WriteByte(styles, p.braceGroup, style(Brace), text, map, false);
    WriteByte(styles, p.number, style(Default), text, map, false);
    for (char& c : styles) c = static_cast<char>(c == 0 ? 0 : static_cast<unsigned char>(c) - kFirstStyle);
    return styles;
}

void XdcHighlighter::ApplyStyles(QsciScintillaBase* editor, const QByteArray& styles) {
    StyleRuns::Apply(editor, styles, XdcStyleCode::kFirstStyle);
}

void XdcHighlighter::Highlight(QsciScintillaBase* editor) {
    StyleRuns::Restyle(editor, GetStyles, XdcStyleCode::kFirstStyle);
}

void XdcHighlighter::HighlightChange(QsciScintillaBase* editor) {
    StyleRuns::RestyleChange(editor, GetStyles, XdcStyleCode::kFirstStyle);
}

void XdcHighlighter::HighlightNearChange(QsciScintillaBase* editor) {
    StyleRuns::RestyleWindow(editor, GetStyles, XdcStyleCode::kFirstStyle);
}

void XdcHighlighter::ShowAsConstraintText(Sci* editor) {
    if (!editor) return;
    editor->SetLexer(SciRes::LexerContainer);
    InitStyles(editor, editor->Styles(0).BackColor());
    Highlight(editor);
}

const QSet<QString>& XdcHighlighter::XdcKeywordSet() {
    static const QSet<QString> set = {
        "set_property", "get_ports", "get_pins", "get_nets", "get_cells", "create_clock",
        "create_generated_clock", "set_clock_groups", "set_input_delay", "set_output_delay",
        "set_false_path", "set_multicycle_path", "set_max_delay", "set_min_delay", "set_pin_assignment",
        "set_location_assignment", "set_instance_assignment", "set_inst_assignment", "IO_LOC", "IO_PORT",
        "IO_TYPE", "LOCATION", "PIN", "PACKAGE_PIN", "IOSTANDARD", "SLEW", "DRIVE", "PULLUP", "PULLDOWN",
        "PULLMODE", "DIFF_TERM", "IN_TERM", "OUT_TERM", "INTERNAL_VREF", "CONFIG_VOLTAGE", "CFGBVS",
        "CONFIG_MODE", "BITSTREAM", "LVCMOS33", "LVCMOS25", "LVCMOS18", "LVCMOS15", "LVCMOS12", "LVTTL",
        "LVDS", "LVDS_25", "BLVDS_25", "RSDS_25", "HSUL_12", "POD12", "TMDS_33", "SSTL135", "SSTL15",
        "SSTL18", "HSTL_I", "HSTL_II", "DIFF_SSTL", "DIFF_HSTL"};
    return set;
}

// ---- cache

namespace {

struct CacheEntry {
    QByteArray styles;
    quint32 hash = 0;
    qsizetype length = 0;
};

struct Cache {
    QMutex lock;
    QHash<QString, CacheEntry> map;
};

Cache& TheCache() {
    static Cache c;
    return c;
}

quint32 TextHash(const QString& text) { return static_cast<quint32>(qHash(QStringView(text), 0)); }

}  // namespace

QByteArray XdcHighlightCache::Get(const QString& path, const QString& text) {
    if (path.isEmpty()) return {};
    const quint32 h = TextHash(text);
    Cache& c = TheCache();
    QMutexLocker lock(&c.lock);
    const auto it = c.map.constFind(path);
    if (it == c.map.constEnd() || it->hash != h || it->length != text.size()) return {};
    return it->styles;
}

void XdcHighlightCache::Set(const QString& path, const QString& text, const QByteArray& styles) {
    if (path.isEmpty() || styles.isEmpty() || styles.size() > kMaxBytes) return;
    const quint32 h = TextHash(text);
    Cache& c = TheCache();
    QMutexLocker lock(&c.lock);
    if (c.map.size() >= kMaxEntries) c.map.clear();
    c.map.insert(path, {styles, h, text.size()});
}

int XdcHighlightCache::Count() {
    Cache& c = TheCache();
    QMutexLocker lock(&c.lock);
    return static_cast<int>(c.map.size());
}

void XdcHighlightCache::Clear() {
    Cache& c = TheCache();
    QMutexLocker lock(&c.lock);
    c.map.clear();
}

// ---- styles

void XdcHighlighter::InitStyles(QsciScintillaBase* editor, const QColor& background) {
    if (!editor) return;
    const bool dark = background.lightnessF() < 0.5;
    const Theme::ColorTheme& t = Theme::ColorTheme::Current();
    const QColor black(0, 0, 0);
    // Code order: default, comment, string, keyword, attribute, I/O standard, pin, signal, brace,
    // Vivado command, Quartus command.
    const QColor darkColours[] = {t.EditorFg, t.VerilogComment, t.VerilogKeywordType, t.XdcKeyword,
                                  t.XdcAttr,  t.XdcIostd,       t.XdcPin,             t.XdcSignal,
                                  t.VerilogKeywordType, t.XdcVivado, t.XdcQuartus};
    const QColor lightColours[] = {QColor(26, 26, 26), QColor(0, 128, 0),   QColor(163, 21, 21), QColor(175, 0, 219),
                                   black,              QColor(0, 128, 0),   QColor(152, 118, 0), black,
                                   QColor(163, 21, 21), QColor(0, 0, 200), QColor(128, 0, 128)};
    for (int code = 0; code <= XdcStyleCode::QuartusCommand; ++code) {
        const unsigned long style = XdcStyleCode::kFirstStyle + code;
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, style, dark ? darkColours[code] : lightColours[code]);
        editor->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, style, background);
    }
}
