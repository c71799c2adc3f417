#pragma once

#include <QColor>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Theme {

class ColorTheme;

// Plain callbacks without arguments, run in subscription order. Copying a theme copies its
// colours only: subscribers stay with the instance they subscribed to.
class ThemeEvent {
public:
    using Handler = std::function<void()>;
    ThemeEvent() = default;
    ThemeEvent(const ThemeEvent&) {}
    ThemeEvent& operator=(const ThemeEvent&) { return *this; }

    // Returns a token for Unsubscribe.
    int Subscribe(Handler handler);
    void Unsubscribe(int token);
    void Raise() const;

private:
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_next = 1;
};

// The program's colour scheme: 46 named colours. One instance, Current(), lives for the whole
// process and is never replaced; every apply, reset or import copies colours into it.
class ColorTheme {
public:
    using Getter = std::function<QColor(const ColorTheme&)>;
    using Setter = std::function<void(ColorTheme&, const QColor&)>;
    using Factory = std::function<ColorTheme()>;

    // One editable colour of the colour dialog.
    struct ColorEntry {
        QString Group;
        QString DisplayName;
        QString PropertyName;
        Getter Get;
        Setter Set;
    };
    // One stored colour.
    struct ColorProp {
        QString PropertyName;
        Getter Get;
        Setter Set;
    };

    // The colours, in the order of every theme file.
    QColor VerilogComment;
    QColor VerilogNumber;
    QColor VerilogKeyword;
    QColor VerilogKeywordDir;
    QColor VerilogKeywordType;
    QColor VerilogKeywordSv;
    QColor VerilogKeywordPrim;
    QColor SignalHighlight;
    QColor JumpHighlight;
    QColor MatchHighlight;
    QColor PreprocColor;
    QColor PreprocDeadClr;
    QColor XdcKeyword;
    QColor XdcAttr;
    QColor XdcIostd;
    QColor XdcPin;
    QColor XdcSignal;
    QColor XdcVivado;
    QColor XdcQuartus;
    QColor EditorBg;
    QColor EditorFg;
    QColor CaretColor;
    QColor CaretLineBg;
    QColor LineNumBg;
    QColor LineNumFg;
    QColor CheckedBtnFg;
    QColor HoverBtnFg;
    QColor SelectionBg;
    QColor SelectionFg;
    QColor PanelBg;
    QColor TabActiveBg;
    QColor TabInactiveBg;
    QColor TabTextFg;
    QColor TabActiveFg;
    QColor TabDimFg;
    QColor TabDirtyFg;
    QColor TreeBg;
    QColor TreeFg;
    QColor MainTitleBarBg;
    QColor MainTitleBarFg;
    QColor TitleBarBg;
    QColor TitleBarFg;
    QColor ToolbarBg;
    QColor ToolbarFg;
    QColor StatusBg;
    QColor StatusFg;

    // Line-number margin colour: LineNumBg, or EditorBg nudged away from itself when both are equal.
    QColor EffectiveLineNumBg() const;
    // Divider lines and menu separators, derived from ToolbarBg.
    QColor DividerBg() const;

    ThemeEvent ThemeChanged;

    // Copies all 46 colours (not the subscribers).
    void CopyColorsFrom(const ColorTheme& other);

    // Writes theme.json: the colours that differ from the default theme.
    bool Save() const;
    void ResetToDefault();
    // Writes all 46 colours to path; false (with the reason when asked) when the file could not
    // be written.
    bool Export(const QString& path, QString* reason = nullptr) const;
    // Reads path and applies its recognised colours, then saves and raises ThemeChanged;
    // false (and nothing changed, the reason when asked) when the file cannot be read.
    bool Import(const QString& path, QString* reason = nullptr);

    // The live theme and the class state, set up on first use.
    static ColorTheme& Current();
    static const QString& ActiveName();
    static QString ActivePath();
    static const std::vector<ColorEntry>& Entries();
    static const std::vector<ColorProp>& AllProps();

    static QString ConfigPath();
    static QString ThemesDir();

    static ColorTheme Load();
    static QString ReadActive();
    static bool WriteActive(const QString& name);
    static std::vector<ColorEntry> BuildEntries();
    static std::vector<ColorProp> BuildAllProps();

    static ColorTheme CreateDefault();
    static ColorTheme CreateLightTheme();
    static ColorTheme CreateDark2Theme();
    static ColorTheme CreateVscodeTheme();
    static std::vector<std::pair<QString, Factory>> BuiltinThemes();

    static bool ApplyBuiltin(const QString& name);
    static void ApplyFactory(const Factory& factory, const QString& name);
    static QStringList ListThemes();
    static bool IsThemeNameTaken(const QString& name);
    // Saves the live colours as a user theme and makes it active. False when nothing was
    // written (empty or unusable name, write failure); the active name then stays.
    static bool SaveThemeAs(const QString& name);
    static bool ApplyTheme(const QString& name);
    static bool DeleteTheme(const QString& name);

    static QString ToHex(const QColor& colour);
    static std::optional<QColor> ParseHex(const QString& text);
    static QMap<QString, QString> ParseCustom(const QString& text);

    // Re-reads theme.json and active_theme.txt into the live theme (copying colours); raises nothing.
    static void Reload();

private:
    ColorTheme() = default;
    static ColorTheme FromColumn(int column);
};

}  // namespace Theme
