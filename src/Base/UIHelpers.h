#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QToolButton>

#include <functional>
#include <optional>

class QAction;
class QFont;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;

// A tool-bar button that reports the pointer entering and leaving it (the hover text goes to
// the status bar) and keeps a "plain" button's own colour on the toolbar foreground.
class ToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ToolButton(QWidget* parent = nullptr);

    std::function<void(const QString&)> HoverCallback;
    QString HoverText;
    // "plain": the renderer keeps the button's own text colour.
    QString Tag;
    // The text colour the button was given; invalid means the default control text colour.
    QColor OwnColor;
    // The text colour the button shows when its palette is given `given`: a plain button shows
    // the default control colour as the toolbar colour.
    QColor ShownTextColor(const QColor& given) const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_fixingPalette = false;
};

// Factories for the themed pieces of the window.
class UIHelpers {
public:
    // A menu item appended to parent. The key text is only shown ("新建\tCtrl+N"): the key
    // dispatch runs those keys. realShortcut gives the item a working shortcut as well, for keys
    // the dispatch leaves to the default processing.
    static QAction* AddMenu(QMenu* parent, const QString& caption, const QString& keyText,
                            std::function<void()> action, bool realShortcut = false);
    // Text-only button; with fontSize > 0 its font is that size and it is 21 x 21.
    static ToolButton* MakeBtn(const QString& text, std::function<void()> action, const QString& hoverText,
                               std::function<void(const QString&)> hoverCallback, int fontSize);
    // A vertical line in the dark control colour with width / 2 of margin on each side.
    static QWidget* MakeSep(int width);
    // A titled pane: the outer panel is returned, the inner one (where content goes) is PanelInner.
    static QWidget* MakePanel(const QString& title);
    static QWidget* PanelInner(QWidget* panel);
    static void ApplyMenuFont(QMenuBar* menuBar);
    static void ApplyDropFont(QMenu* menu, const QFont& font);
    // Background (window and base) and text colours of a widget, which then fills its background.
    static void SetColours(QWidget* w, const QColor& background, const QColor& text);
};

// The tool bar's look as style-sheet rules: no button background, the state shown only by the
// text colour.
class BlueBorderRenderer {
public:
    struct ButtonState {
        bool plain = false;
        QColor own;  // invalid: the default control text colour
        bool checked = false;
        bool pressed = false;
        bool hover = false;
    };
    static QColor TextColor(const ButtonState& state);
    // Style sheets for every button of the bar from the current theme.
    static void Apply(QToolBar* bar);
    static void ApplyTo(ToolButton* button);
};

// A label that paints no background of its own.
class TransparentLabel : public QLabel {
public:
    explicit TransparentLabel(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class AboutDialog : public QDialog {
public:
    AboutDialog(bool dark, QWidget* parent = nullptr);
};

// The tree panel's default width: a text box and OK / Cancel.
class TreeWidthDialog : public QDialog {
public:
    TreeWidthDialog(int current, bool dark, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The width a text names: a whole number of 100..800.
    static std::optional<int> ParseWidth(const QString& text);

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// "转到行": the line number of an editor with lineCount lines.
class GoToLineDialog : public QDialog {
public:
    GoToLineDialog(int lineCount, bool dark, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    QPushButton* OkButton() const { return m_ok; }
    // The 1-based line a text names: a decimal integer of 1..lineCount, blanks and a sign allowed.
    static std::optional<int> ParseLine(const QString& text, int lineCount);

private:
    QLineEdit* m_edit = nullptr;
    QPushButton* m_ok = nullptr;
};
