/*
 * Keeps the colours of the user interface in one table, kRows, which ties a text key to a
 * ColorTheme member and to its value in four built-in themes. One shared state, built on first use
 * from the saved files, holds the current theme, the active name and the accessor lists. A theme
 * file travels from text through ParseCustom to a map of keys, then through ApplyMap and the
 * setters into a theme. Switching themes keeps a fixed order: colours, theme.json, the active
 * name, its file, and last ThemeChanged, so handlers find the new state complete.
 */
#include "Base/ColorTheme.h"

#include "Platform/AppPaths.h"
#include "Platform/AtomicWrite.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace Theme {

namespace {

// The member pointer lets one loop read or write whichever colour a row stands for, so a colour
// needs no code of its own beyond its row. The position in rgb is the column number given to
// FromColumn.
struct Row {
    const char* key;
    const char* group;   // empty: not shown in the colour dialog
    const char* label;
    QColor ColorTheme::*member;
    unsigned rgb[4];     // default, light, dark, fresh
};

// Key, dialog group and label, and the colour in each built-in theme.
const Row kRows[] = {
    {"VerilogComment", "Verilog 关键词", "注释", &ColorTheme::VerilogComment, {0x00FF00, 0x008000, 0x6A9955, 0x98C379}},
    {"VerilogNumber", "Verilog 关键词", "数字", &ColorTheme::VerilogNumber, {0xB5CEA8, 0x00875F, 0xB5CEA8, 0xD19A66}},
    {"VerilogKeyword", "Verilog 关键词", "结构流程", &ColorTheme::VerilogKeyword, {0xFF6600, 0x1F6FEB, 0x569CD6, 0xC586C0}},
    {"VerilogKeywordDir", "Verilog 关键词", "端口方向", &ColorTheme::VerilogKeywordDir, {0xFF6600, 0x1F6FEB, 0x569CD6, 0x569CD6}},
    {"VerilogKeywordType", "Verilog 关键词", "数据类型", &ColorTheme::VerilogKeywordType, {0xFF6600, 0x1F6FEB, 0x569CD6, 0xFF7B72}},
    {"VerilogKeywordSv", "Verilog 关键词", "SV扩展", &ColorTheme::VerilogKeywordSv, {0xFF6600, 0x1F6FEB, 0x569CD6, 0x79C0FF}},
    {"VerilogKeywordPrim", "Verilog 关键词", "门级原语", &ColorTheme::VerilogKeywordPrim, {0xFF6600, 0x1F6FEB, 0x569CD6, 0xDCDCAA}},
    {"SignalHighlight", "Verilog 关键词", "信号高亮", &ColorTheme::SignalHighlight, {0x64B4FF, 0xB8D4FF, 0xFFEEB4, 0xFFEEB4}},
    {"JumpHighlight", "Verilog 关键词", "跳转高亮", &ColorTheme::JumpHighlight, {0xFFFF8C, 0xFFE8A0, 0xFFD88A, 0xFFD88A}},
    {"MatchHighlight", "Verilog 关键词", "配对高亮", &ColorTheme::MatchHighlight, {0xFFFF8C, 0xFFE8A0, 0xFFD88A, 0xFFD88A}},
    {"PreprocColor", "Verilog 关键词", "预处理指令", &ColorTheme::PreprocColor, {0xFF6CFF, 0xFF6CFF, 0xFF6CFF, 0xFF6CFF}},
    {"PreprocDeadClr", "Verilog 关键词", "无效块深绿", &ColorTheme::PreprocDeadClr, {0x2F7D4F, 0x1B5E20, 0x2F7D4F, 0x2F7D4F}},
    {"XdcKeyword", "XDC 关键词", "TCL 命令", &ColorTheme::XdcKeyword, {0xFF6600, 0x1F6FEB, 0x569CD6, 0x569CD6}},
    {"XdcAttr", "XDC 关键词", "属性名", &ColorTheme::XdcAttr, {0xC8C8C8, 0x434343, 0xD4D4D4, 0xD19A66}},
    {"XdcIostd", "XDC 关键词", "IO 标准", &ColorTheme::XdcIostd, {0x78C878, 0x2E8B57, 0x4EC9B0, 0x4EC9B0}},
    {"XdcPin", "XDC 关键词", "引脚名", &ColorTheme::XdcPin, {0xFFEB3C, 0x9C6500, 0xFFD88A, 0xE5C07B}},
    {"XdcSignal", "XDC 关键词", "信号名", &ColorTheme::XdcSignal, {0xB4B464, 0x5F6B00, 0xC8A06E, 0xC8A06E}},
    {"XdcVivado", "XDC 关键词", "Vivado 命令", &ColorTheme::XdcVivado, {0x569CD6, 0x1F6FEB, 0x569CD6, 0x61AFEF}},
    {"XdcQuartus", "XDC 关键词", "Quartus 命令", &ColorTheme::XdcQuartus, {0xB873DB, 0x7C3E9B, 0xB886E0, 0xB886E0}},
    {"EditorBg", "主题色", "编辑器背景", &ColorTheme::EditorBg, {0x000000, 0xFFFFFF, 0x1E1E1E, 0x121314}},
    {"EditorFg", "主题色", "编辑器前景", &ColorTheme::EditorFg, {0xE6E6E6, 0x1F1F1F, 0xD4D4D4, 0xBBBEBF}},
    {"CaretColor", "主题色", "光标色", &ColorTheme::CaretColor, {0xFFFFFF, 0x1F1F1F, 0xAEAFAD, 0xC8C8C8}},
    {"CaretLineBg", "主题色", "当前行高亮", &ColorTheme::CaretLineBg, {0x282828, 0xEFF4FA, 0x2A2D2E, 0x1D1F22}},
    {"LineNumBg", "主题色", "行号栏背景", &ColorTheme::LineNumBg, {0x2D2D2D, 0xF5F5F5, 0x3C3C3C, 0x151719}},
    {"LineNumFg", "主题色", "行号文字", &ColorTheme::LineNumFg, {0xC8C8C8, 0x9E9E9E, 0x858585, 0x6A6E75}},
    {"CheckedBtnFg", "主题色", "选中按钮文字", &ColorTheme::CheckedBtnFg, {0xFF8C00, 0xC65A0A, 0xFF8C00, 0xFF8C00}},
    {"HoverBtnFg", "主题色", "悬停按钮文字", &ColorTheme::HoverBtnFg, {0x5AC878, 0x329650, 0x5AC878, 0x5AC878}},
    {"SelectionBg", "主题色", "选区背景", &ColorTheme::SelectionBg, {0x374B69, 0xADD6FF, 0x264F78, 0x264F78}},
    {"SelectionFg", "主题色", "选区前景", &ColorTheme::SelectionFg, {0xD4D4D4, 0x1F1F1F, 0xF0F0F0, 0xF0F0F0}},
    {"PanelBg", "主题色", "面板背景", &ColorTheme::PanelBg, {0x1E1E1E, 0xF0F0F0, 0x252526, 0x1B1D1F}},
    {"TabActiveBg", "主题色", "标签栏活动", &ColorTheme::TabActiveBg, {0x464646, 0xFFFFFF, 0x464646, 0x464646}},
    {"TabInactiveBg", "主题色", "标签栏非活动", &ColorTheme::TabInactiveBg, {0x323232, 0xDCDCDC, 0x232323, 0x181A1B}},
    {"TabTextFg", "主题色", "标签文字", &ColorTheme::TabTextFg, {0xAAAAAA, 0x444444, 0xCCCCCC, 0xBBBEBF}},
    {"TabActiveFg", "主题色", "标签活动文字", &ColorTheme::TabActiveFg, {0x6EB96E, 0x00824B, 0x6EB96E, 0x6EB96E}},
    {"TabDimFg", "主题色", "标签关闭按钮", &ColorTheme::TabDimFg, {0x8C8C8C, 0x999999, 0x808080, 0x6A6E75}},
    {"TabDirtyFg", "主题色", "未保存标签", &ColorTheme::TabDirtyFg, {0xFFD75A, 0xC77700, 0xE2C08D, 0xE2C08D}},
    {"TreeBg", "主题色", "文件树背景", &ColorTheme::TreeBg, {0x000000, 0xFFFFFF, 0x1E1E1E, 0x121314}},
    {"TreeFg", "主题色", "文件树文字", &ColorTheme::TreeFg, {0xDCDCDC, 0x2D2D2D, 0xD4D4D4, 0xBBBEBF}},
    {"MainTitleBarBg", "主题色", "主窗口标题栏背景", &ColorTheme::MainTitleBarBg, {0x282828, 0xB4B4B4, 0x2D2D2E, 0x1B1D1F}},
    {"MainTitleBarFg", "主题色", "主窗口标题栏文字", &ColorTheme::MainTitleBarFg, {0xD2D2D2, 0x3C3C3C, 0xD2D2D2, 0xD2D2D2}},
    {"TitleBarBg", "", "", &ColorTheme::TitleBarBg, {0x252526, 0xE6E6E6, 0x3C3C3C, 0x1B1D1F}},
    {"TitleBarFg", "", "", &ColorTheme::TitleBarFg, {0xCCCCCC, 0x3A3A3A, 0xCCCCCC, 0xBBBEBF}},
    {"ToolbarBg", "", "", &ColorTheme::ToolbarBg, {0x2D2D30, 0xF0F0F0, 0x2D2D30, 0x1B1D1F}},
    {"ToolbarFg", "", "", &ColorTheme::ToolbarFg, {0xDCDCDC, 0x323232, 0xD2D2D2, 0xD2D2D2}},
    {"StatusBg", "", "", &ColorTheme::StatusBg, {0x2D2D30, 0xF0F0F0, 0x2D2D30, 0x1B1D1F}},
    {"StatusFg", "", "", &ColorTheme::StatusFg, {0xC8C8C8, 0x323232, 0xC8C8C8, 0xC8C8C8}},
};

// Counted from the table itself; the assertion stops the build when a row is added or removed
// without a look at the counts here.
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));
static_assert(kRowCount == 46);
// The first 40 rows are the dialog's and the last 6 have an empty group. The split is by position,
// so a new dialog row goes before TitleBarBg and raises this number; the assertion checks the
// total only.
constexpr int kEntryCount = 40;

const char* const kDefaultName = "默认主题";

// Splits 0xRRGGBB by shifts: 0xFF6600 gives 255, 102, 0.
QColor FromRgb(unsigned rgb) { return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// The weights add up to 1, so the result stays within 0 to 255 and callers can take 128 as the
// middle. A grey gives its own level: 0x1E1E1E gives 30.
float Luminance(const QColor& c) {
    return 0.299f * float(c.red()) + 0.587f * float(c.green()) + 0.114f * float(c.blue());
}

// Rebuilds the colour from its three channels, dropping alpha. ToHex writes no alpha either, so a
// colour set through the accessors comes back from a file as it was.
QColor Opaque(const QColor& c) { return QColor(c.red(), c.green(), c.blue()); }

// The reason is written only on failure, and callers that need none pass nothing.
bool WriteWhole(const QString& path, const QByteArray& bytes, QString* reason = nullptr) {
    auto fail = [reason](const QString& why) {
        if (reason) *reason = why;
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("无法创建文件夹 ") + folder);
    // A value returned by the write is the failure, so an empty result means success.
    if (const auto failure = AtomicWrite::Write(path, {bytes})) return fail(AtomicWrite::Reason(*failure));
    return true;
}

// Only a failed open gives nullopt. An empty file gives an empty string, which callers treat as a
// theme without entries.
std::optional<QString> ReadWhole(const QString& path, QString* reason = nullptr) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (reason) *reason = f.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(f.readAll());
}

// {"version":1,"custom":{...}} with the listed members in file order.
QByteArray ThemeText(const ColorTheme& theme, const ColorTheme* onlyDifferingFrom) {
    // The text is put together by hand, and ParseCustom reads it back by pattern, so a change to
    // the quotes or to the form of a pair must be made in both.
    QString text = QStringLiteral("{\"version\":1,\"custom\":{");
    bool first = true;
    for (const auto& p : ColorTheme::AllProps()) {
        const QColor c = p.Get(theme);
        // With a reference theme only the differences are written: a theme equal to it gives an
        // empty "custom" object. With null every colour is written.
        if (onlyDifferingFrom && c == p.Get(*onlyDifferingFrom)) continue;
        if (!first) text += QLatin1Char(',');
        first = false;
        text += QLatin1Char('"') + p.PropertyName + QStringLiteral("\":\"") + ColorTheme::ToHex(c) +
                QLatin1Char('"');
    }
    text += QStringLiteral("}}");
    return text.toUtf8();
}

// Lays the map over what the theme already holds: a key that is absent or does not parse leaves
// its colour alone, and unknown keys are ignored. The starting colours therefore matter as much as
// the map.
void ApplyMap(ColorTheme& theme, const QMap<QString, QString>& map, const std::vector<ColorTheme::ColorProp>& props) {
    for (const auto& p : props) {
        const auto it = map.constFind(p.PropertyName);
        if (it == map.constEnd()) continue;
        if (const auto c = ColorTheme::ParseHex(*it)) p.Set(theme, *c);
    }
}

// A theme name becomes a file name: refuse anything that could leave the themes folder.
bool IsUsableFileName(const QString& name) {
    // The dot names are refused only as the whole name, so "a..b" passes. Both slashes are refused
    // on every platform, which keeps the name a single path component.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// Joins the name unchecked; callers must pass it through IsUsableFileName first.
QString ThemeFile(const QString& name) { return ColorTheme::ThemesDir() + QLatin1Char('/') + name + QStringLiteral(".json"); }

struct State {
    ColorTheme current;
    QString activeName;
    std::vector<ColorTheme::ColorEntry> entries;
    std::vector<ColorTheme::ColorProp> allProps;
    // Nothing called here may reach St(), whose static is still being built at this point. That is
    // why Load takes its accessors from BuildAllProps and not from AllProps.
    State()
        : current(ColorTheme::Load()),
          activeName(ColorTheme::ReadActive()),
          entries(ColorTheme::BuildEntries()),
          allProps(ColorTheme::BuildAllProps()) {}
};

// Built at the first call, which is also when the theme files are first read; later calls return
// the same object.
State& St() {
    static State state;
    return state;
}

}  // namespace

// ---- ThemeEvent

int ThemeEvent::Subscribe(Handler handler) {
    // Tokens count up and are not handed out again after Unsubscribe, so an old token cannot
    // remove a later handler.
    const int token = m_next++;
    m_handlers.emplace_back(token, std::move(handler));
    return token;
}

void ThemeEvent::Unsubscribe(int token) {
    // An unknown or already removed token matches nothing and changes nothing.
    std::erase_if(m_handlers, [token](const auto& h) { return h.first == token; });
}

void ThemeEvent::Raise() const {
    // A handler may unsubscribe while we run: walk a copy.
    const auto handlers = m_handlers;
    // Because of the copy, a handler removed during this round may still be called in it, and one
    // added now is first called at the next Raise.
    for (const auto& h : handlers) h.second();
}

// ---- derived colours

QColor ColorTheme::EffectiveLineNumBg() const {
    // A line number bar with its own colour keeps it. Only when it equals the editor background is
    // it shifted to stay visible: 0x1E1E1E becomes 0x282828 (30 + 10), and white becomes 0xF3F3F3
    // (255 - 12).
    if (LineNumBg != EditorBg) return LineNumBg;
    const bool dark = Luminance(EditorBg) < 128.0f;
    const auto shift = [dark](int c) { return dark ? std::min(c + 10, 255) : std::max(c - 12, 0); };
    return QColor(shift(EditorBg.red()), shift(EditorBg.green()), shift(EditorBg.blue()));
}

QColor ColorTheme::DividerBg() const {
    // A dark toolbar moves 15% of the way to white, a light one keeps 75% of each channel. For
    // example 45 gives 45 + 31.5, cut to 76, and 240 gives 180.
    const bool dark = Luminance(ToolbarBg) < 128.0f;
    const auto shift = [dark](int c) {
        return dark ? std::min(int(c + (255 - c) * 0.15), 255) : int(c * 0.75);
    };
    return QColor(shift(ToolbarBg.red()), shift(ToolbarBg.green()), shift(ToolbarBg.blue()));
}

void ColorTheme::CopyColorsFrom(const ColorTheme& other) {
    // Copies the colours of the table and nothing else, so this object keeps its own ThemeChanged
    // handlers.
    for (const auto& row : kRows) this->*row.member = other.*row.member;
}

// ---- class state

ColorTheme& ColorTheme::Current() { return St().current; }
const QString& ColorTheme::ActiveName() { return St().activeName; }
const std::vector<ColorTheme::ColorEntry>& ColorTheme::Entries() { return St().entries; }
const std::vector<ColorTheme::ColorProp>& ColorTheme::AllProps() { return St().allProps; }

// theme.json holds the colours in use, active_theme.txt only a name, and the themes folder the
// saved themes. Load reads colours from theme.json alone; the active name does not select them.
QString ColorTheme::ConfigPath() { return AppPaths::TarvikDir() + QStringLiteral("/theme.json"); }
QString ColorTheme::ThemesDir() { return AppPaths::TarvikDir() + QStringLiteral("/themes"); }
QString ColorTheme::ActivePath() { return AppPaths::TarvikDir() + QStringLiteral("/active_theme.txt"); }

std::vector<ColorTheme::ColorEntry> ColorTheme::BuildEntries() {
    std::vector<ColorEntry> list;
    for (int i = 0; i < kEntryCount; ++i) {
        const Row& row = kRows[i];
        // Copied out of the row so that the lambdas hold the member pointer by value and stay
        // valid after the loop.
        const auto member = row.member;
        list.push_back({QString::fromUtf8(row.group), QString::fromUtf8(row.label), QString::fromLatin1(row.key),
                        [member](const ColorTheme& t) { return t.*member; },
                        [member](ColorTheme& t, const QColor& c) { t.*member = Opaque(c); }});
    }
    return list;
}

std::vector<ColorTheme::ColorProp> ColorTheme::BuildAllProps() {
    std::vector<ColorProp> list;
    // The dialog entries come first and the hidden rows follow, so the list has the table's order,
    // which is also the order of keys in a written file.
    for (const auto& e : BuildEntries()) list.push_back({e.PropertyName, e.Get, e.Set});
    for (int i = kEntryCount; i < kRowCount; ++i) {
        const auto member = kRows[i].member;
        list.push_back({QString::fromLatin1(kRows[i].key), [member](const ColorTheme& t) { return t.*member; },
                        [member](ColorTheme& t, const QColor& c) { t.*member = Opaque(c); }});
    }
    return list;
}

// ---- built-in themes

ColorTheme ColorTheme::FromColumn(int column) {
    // The column must be 0 to 3, in the order default, light, dark, fresh; it is not checked here.
    ColorTheme t;
    for (const auto& row : kRows) t.*row.member = FromRgb(row.rgb[column]);
    return t;
}

ColorTheme ColorTheme::CreateDefault() { return FromColumn(0); }
ColorTheme ColorTheme::CreateLightTheme() { return FromColumn(1); }
ColorTheme ColorTheme::CreateDark2Theme() { return FromColumn(2); }
ColorTheme ColorTheme::CreateVscodeTheme() { return FromColumn(3); }

// These names are what ApplyBuiltin compares with and what goes into active_theme.txt. The
// default's comes from kDefaultName because ReadActive and ResetToDefault use it too.
std::vector<std::pair<QString, ColorTheme::Factory>> ColorTheme::BuiltinThemes() {
    return {{QString::fromUtf8(kDefaultName), &ColorTheme::CreateDefault},
            {QStringLiteral("亮色主题"), &ColorTheme::CreateLightTheme},
            {QStringLiteral("暗色主题"), &ColorTheme::CreateDark2Theme},
            {QStringLiteral("清新主题"), &ColorTheme::CreateVscodeTheme}};
}

// ---- files

ColorTheme ColorTheme::Load() {
    // Starts from the default because Save leaves out colours equal to it. A missing or unreadable
    // file gives the plain default.
    ColorTheme theme = CreateDefault();
    if (const auto text = ReadWhole(ConfigPath())) ApplyMap(theme, ParseCustom(*text), BuildAllProps());
    return theme;
}

bool ColorTheme::Save() const {
    // The default is the baseline of the saved file: changing a value in column 0 of kRows also
    // changes that colour for users whose file omits it.
    const ColorTheme def = CreateDefault();
    return WriteWhole(ConfigPath(), ThemeText(*this, &def));
}

QString ColorTheme::ReadActive() {
    const auto text = ReadWhole(ActivePath());
    if (!text) return QString::fromUtf8(kDefaultName);
    const QString name = text->trimmed();
    // These three spellings are not among the names in BuiltinThemes, so each is mapped to one
    // that is. Other names pass through trimmed, whether or not such a theme exists.
    if (name == QStringLiteral("主题1（默认暗色）")) return QString::fromUtf8(kDefaultName);
    if (name == QStringLiteral("亮色主题（推荐）")) return QStringLiteral("亮色主题");
    if (name == QStringLiteral("暗色主题2（推荐）")) return QStringLiteral("暗色主题");
    return name;
}

bool ColorTheme::WriteActive(const QString& name) { return WriteWhole(ActivePath(), name.toUtf8()); }

// Copies into the existing object, so references from Current() stay valid. ThemeChanged is not
// raised here.
void ColorTheme::Reload() {
    Current().CopyColorsFrom(Load());
    St().activeName = ReadActive();
}

void ColorTheme::ApplyFactory(const Factory& factory, const QString& name) {
    const ColorTheme built = factory();
    ColorTheme& cur = Current();
    // Goes through the setters on the current object, whose subscribers must stay attached for the
    // Raise at the end.
    for (const auto& p : AllProps()) p.Set(cur, p.Get(built));
    cur.Save();
    St().activeName = name;
    WriteActive(name);
    cur.ThemeChanged.Raise();
}

bool ColorTheme::ApplyBuiltin(const QString& name) {
    for (const auto& [display, factory] : BuiltinThemes()) {
        // The match is exact, letter case included; an unknown name changes nothing and returns
        // false.
        if (display == name) {
            ApplyFactory(factory, display);
            return true;
        }
    }
    return false;
}

void ColorTheme::ResetToDefault() {
    // With the colours equal to the default, the Save that follows writes a file without colour
    // entries.
    CopyColorsFrom(CreateDefault());
    Save();
    St().activeName = QString::fromUtf8(kDefaultName);
    WriteActive(St().activeName);
    ThemeChanged.Raise();
}

bool ColorTheme::Export(const QString& path, QString* reason) const {
    // Writes every colour, not just the differences, so the exported file does not depend on the
    // default theme.
    return WriteWhole(path, ThemeText(*this, nullptr), reason);
}

bool ColorTheme::Import(const QString& path, QString* reason) {
    const auto text = ReadWhole(path, reason);
    if (!text) return false;
    // Colours the file does not name keep their current values. The result is true once the file
    // has been read, and the active name stays as it was.
    ApplyMap(*this, ParseCustom(*text), AllProps());
    Save();
    ThemeChanged.Raise();
    return true;
}

QStringList ColorTheme::ListThemes() {
    QStringList names;
    const QDir dir(ThemesDir());
    if (!dir.exists()) return names;
    const QString builtinMark = QStringLiteral("📦 ");
    // Hidden files are included, so a theme whose name begins with a dot is listed too.
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files | QDir::Hidden)) {
        const QString file = fi.fileName();
        if (!file.endsWith(QLatin1String(".json"))) continue;  // the name filter ignores case
        const QString name = file.chopped(5);
        // A file called just ".json" leaves an empty name. Names that begin with the built-in mark
        // are kept out of the list.
        if (name.isEmpty() || name.startsWith(builtinMark)) continue;
        names << name;
    }
    // The C locale collates by code point; fall back to a real language so "alpha" sorts before "Beta".
    QLocale locale;
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    const QCollator collator(locale);
    std::sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return names;
}

bool ColorTheme::IsThemeNameTaken(const QString& name) {
    // Trimmed as in SaveThemeAs, so " Ocean " is compared as the name that would be saved. An
    // empty name counts as free here and is refused there.
    const QString n = name.trimmed();
    if (n.isEmpty()) return false;
    for (const auto& b : BuiltinThemes())
        if (b.first.compare(n, Qt::CaseInsensitive) == 0) return true;
    for (const QString& saved : ListThemes())
        if (saved.compare(n, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Does not ask IsThemeNameTaken: a theme already saved under the name is replaced, so a caller who
// wants to warn must check first.
bool ColorTheme::SaveThemeAs(const QString& name) {
    const QString n = name.trimmed();
    if (!IsUsableFileName(n)) return false;
    if (!QDir().mkpath(ThemesDir())) return false;
    // The active name changes only after the file is written. The colours themselves do not
    // change, so no event is raised.
    if (!WriteWhole(ThemeFile(n), ThemeText(Current(), nullptr))) return false;
    St().activeName = n;
    WriteActive(n);
    return true;
}

bool ColorTheme::ApplyTheme(const QString& name) {
    // The name is used as given, without the trimming of SaveThemeAs, and must match a saved file;
    // built-in themes go through ApplyBuiltin.
    if (!IsUsableFileName(name)) return false;
    const QString path = ThemeFile(name);
    if (!QFileInfo(path).isFile()) return false;
    const auto text = ReadWhole(path);
    if (!text) return false;
    ColorTheme& cur = Current();
    // Applied over the current colours, so a file that lists only some of them gives a mix with
    // the theme used before.
    ApplyMap(cur, ParseCustom(*text), AllProps());
    cur.Save();
    St().activeName = name;
    WriteActive(name);
    cur.ThemeChanged.Raise();
    return true;
}

bool ColorTheme::DeleteTheme(const QString& name) {
    if (!IsUsableFileName(name)) return false;
    const QString path = ThemeFile(name);
    if (!QFileInfo(path).isFile()) return false;
    // The active name and current colours are not touched; theme.json has its own copy of the
    // colours, so a deleted theme that was in use still loads at the next start.
    return QFile::remove(path);
}

// ---- text forms

QString ColorTheme::ToHex(const QColor& c) {
    // Each channel is padded to two digits, without which low values would shorten the text: 5,
    // 160, 255 gives #05A0FF.
    return QStringLiteral("#%1%2%3")
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

std::optional<QColor> ColorTheme::ParseHex(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int start = 0;
    while (start < t.size() && t[start] == QLatin1Char('#')) ++start;
    // Any number of leading # signs is dropped, so "FF6600" and "##FF6600" both parse, while the
    // short form "#F60" fails the length test.
    t = t.mid(start);
    if (t.size() != 6) return std::nullopt;
    for (const QChar ch : t) {
        const char16_t u = ch.unicode();
        // Checked by hand because toUInt in base 16 also takes a 0x prefix: "0x12AB" has six
        // characters and would otherwise pass.
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) return std::nullopt;
    }
    const uint v = t.toUInt(nullptr, 16);
    return FromRgb(v);
}

QMap<QString, QString> ColorTheme::ParseCustom(const QString& text) {
    // Finds "key":"#RRGGBB" pairs wherever they stand instead of parsing JSON. "version" and
    // "custom" are passed over because their values are not quoted colours, and damaged text gives
    // whatever pairs are still whole.
    static const QRegularExpression re(QStringLiteral("\"([A-Za-z0-9_]+)\"\\s*:\\s*\"#([0-9A-Fa-f]{6})\""));
    QMap<QString, QString> map;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A repeated key replaces the earlier value, so the last one in the text wins.
        map.insert(m.captured(1), QLatin1Char('#') + m.captured(2));
    }
    return map;
}

}  // namespace Theme
