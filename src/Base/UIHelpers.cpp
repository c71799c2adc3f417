/*
 * Builds and colours menus, tool-bar buttons, titled panes and small fixed-size dialogs. Theme
 * colours are read at the moment of the call, so a theme switch needs the colouring done again. A
 * tool button gets its text colour in one of two ways: BlueBorderRenderer writes state colours
 * into a style sheet, while a button tagged "plain" keeps its colour in the palette, where
 * changeEvent replaces the default control colour. The tag therefore has to be set before ApplyTo
 * runs. The dialogs place their children by fixed coordinates and leave range checks to the static
 * parsers.
 */
#include "Base/UIHelpers.h"

#include "Base/ColorTheme.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Style-sheet notation without the alpha channel: QColor(150, 150, 150) gives "rgb(150,150,150)".
QString Rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// A child widget does not paint its Window colour unless autoFillBackground is on, so both are set
// together.
void Recolor(QWidget* w, const QColor& bg, const QColor& fg) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::WindowText, fg);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ToolButton

ToolButton::ToolButton(QWidget* parent) : QToolButton(parent) {}

// The base class runs first, so the button's own hover state is up to date before the callback is
// called.
void ToolButton::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    if (HoverCallback && !HoverText.isEmpty()) HoverCallback(HoverText);
}

// The empty string tells the callback to clear the text that enterEvent reported.
void ToolButton::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    if (HoverCallback && !HoverText.isEmpty()) HoverCallback(QString());
}

// Only a plain button whose given colour equals the default button text is mapped to the toolbar
// colour; any other colour comes back unchanged.
QColor ToolButton::ShownTextColor(const QColor& given) const {
    if (Tag != QLatin1String("plain") || given != QApplication::palette(this).color(QPalette::ButtonText)) return given;
    return Theme::ColorTheme::Current().ToolbarFg;
}

void ToolButton::changeEvent(QEvent* event) {
    QToolButton::changeEvent(event);
    // The file service colours the save buttons through the palette and hands back the default
    // control colour when nothing is unsaved; a plain button shows that as the toolbar colour.
    if (event->type() != QEvent::PaletteChange || Tag != QLatin1String("plain") || m_fixingPalette) return;
    const QColor current = palette().color(QPalette::ButtonText);
    const QColor fg = ShownTextColor(current);
    // When the palette already holds the shown colour there is nothing to write, and no further
    // palette event is caused.
    if (current == fg) return;
    // setPalette sends a PaletteChange to this same handler before it returns; the flag makes that
    // nested call stop early.
    m_fixingPalette = true;
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, fg);
    p.setColor(QPalette::WindowText, fg);
    setPalette(p);
    m_fixingPalette = false;
}

// ---------------------------------------------------------------------------------------------
// UIHelpers

QAction* UIHelpers::AddMenu(QMenu* parent, const QString& caption, const QString& keyText,
                            std::function<void()> action, bool realShortcut) {
    // QMenu draws the part after a tab in its shortcut column, so the key is shown without being
    // bound.
    const QString text = keyText.isEmpty() ? caption : caption + QLatin1Char('\t') + keyText;
    auto* item = new QAction(text, parent);
    if (realShortcut && !keyText.isEmpty()) {
        item->setShortcut(QKeySequence(keyText));
        item->setShortcutContext(Qt::WindowShortcut);
    }
    // An empty std::function would throw when called, so it is not connected. With the item as
    // context, the connection ends when the item is destroyed.
    if (action) QObject::connect(item, &QAction::triggered, item, [action = std::move(action)] { action(); });
    // With a null parent the item belongs to no menu and has no owner, so the caller must keep and
    // delete it.
    if (parent) parent->addAction(item);
    return item;
}

// The button is returned without a parent; the caller owns it until a layout, tool bar or parent
// takes it.
ToolButton* UIHelpers::MakeBtn(const QString& text, std::function<void()> action, const QString& hoverText,
                               std::function<void(const QString&)> hoverCallback, int fontSize) {
    auto* b = new ToolButton;
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setToolTip(hoverText);
    // A fontSize of 0 or less keeps the default font and lets the button size itself.
    if (fontSize > 0) {
        QFont f = b->font();
        f.setPointSize(fontSize);
        f.setBold(false);
        f.setItalic(false);
        b->setFont(f);
        // BlueBorderRenderer::ApplyTo recognises these small buttons by the width of 21 and gives
        // them a different padding, so the two numbers must change together.
        b->setFixedSize(21, 21);
        b->setContentsMargins(0, 1, 0, 0);
    }
    // Text and callback are stored as a pair; without both, the button stays silent on hover but
    // still has its tooltip.
    if (!hoverText.isEmpty() && hoverCallback) {
        b->HoverText = hoverText;
        b->HoverCallback = std::move(hoverCallback);
    }
    if (action) QObject::connect(b, &QToolButton::clicked, b, [action = std::move(action)] { action(); });
    return b;
}

QWidget* UIHelpers::MakeSep(int width) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    // Integer division rounds down: a width of 9 gives 4 + 1 + 4 = 9 pixels, and a width of 8 also
    // gives 9.
    const int m = width / 2;
    layout->setContentsMargins(m, 0, m, 0);
    layout->setSpacing(0);
    auto* line = new QFrame(holder);
    line->setFixedWidth(1);
    // No frame shape is set, so the filled background of this one-pixel widget is the visible
    // line.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, QApplication::palette().color(QPalette::Dark));
    line->setPalette(p);
    layout->addWidget(line);
    return holder;
}

// The outer widget's colour shows through the layout margins: one pixel as a border on three sides
// and 22 pixels at the top as the title strip.
QWidget* UIHelpers::MakePanel(const QString& title) {
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    auto* outer = new QWidget;
    Recolor(outer, c.PanelBg, c.PanelBg);
    auto* layout = new QVBoxLayout(outer);
    layout->setContentsMargins(1, 22, 1, 1);
    layout->setSpacing(0);
    auto* inner = new QWidget(outer);
    Recolor(inner, c.EditorBg, c.EditorBg);
    layout->addWidget(inner);
    auto* label = new QLabel(title, outer);
    label->setFont(QFont(QStringLiteral("Microsoft YaHei"), 9));
    Recolor(label, c.PanelBg, QColor(150, 150, 150));
    // The label is not in the layout, so it must be sized and placed by hand inside the title
    // strip.
    label->adjustSize();
    label->move(12, 2);
    label->raise();
    // Stored as QObject* because PanelInner reads the property back as exactly that type. The
    // property does not own the inner widget; the outer one does, as its parent.
    outer->setProperty("tag", QVariant::fromValue(static_cast<QObject*>(inner)));
    return outer;
}

// Gives null for a null panel and for a widget that has no such property.
QWidget* UIHelpers::PanelInner(QWidget* panel) {
    return panel ? qobject_cast<QWidget*>(panel->property("tag").value<QObject*>()) : nullptr;
}

// Keeps the menu bar's font family at 9 points, then passes the same font down through each
// top-level menu.
void UIHelpers::ApplyMenuFont(QMenuBar* menuBar) {
    if (!menuBar) return;
    QFont f(menuBar->font().family(), 9);
    menuBar->setFont(f);
    for (QAction* top : menuBar->actions())
        if (top->menu()) ApplyDropFont(top->menu(), f);
}

void UIHelpers::ApplyDropFont(QMenu* menu, const QFont& font) {
    if (!menu) return;
    // A menu without a visible action is skipped together with its submenus; otherwise the font is
    // set here and then recursively below.
    bool anyVisible = false;
    for (QAction* a : menu->actions()) anyVisible = anyVisible || a->isVisible();
    if (!anyVisible) return;
    menu->setFont(font);
    for (QAction* a : menu->actions())
        if (a->menu()) ApplyDropFont(a->menu(), font);
}

// ---------------------------------------------------------------------------------------------
// BlueBorderRenderer

QColor BlueBorderRenderer::TextColor(const ButtonState& s) {
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    // The order of the tests is the priority: plain beats checked or pressed, which beats hover.
    // With own invalid, the toolbar colour is the fallback.
    const QColor own = s.own.isValid() ? s.own : c.ToolbarFg;
    if (s.plain) return own;
    if (s.checked || s.pressed) return c.CheckedBtnFg;
    if (s.hover) return c.HoverBtnFg;
    return own;
}

void BlueBorderRenderer::ApplyTo(ToolButton* b) {
    if (!b) return;
    // pointSize() is -1 for a font sized in pixels, so the extra pixel on top goes only to 21-wide
    // buttons with a point size.
    const QString base = QStringLiteral("QToolButton { background: transparent; border: none; padding: %1; }")
                             .arg(b->font().pointSize() > 0 && b->width() == 21 ? QStringLiteral("1px 0 0 0")
                                                                                : QStringLiteral("0"));
    if (b->Tag == QLatin1String("plain")) {
        // The colour stays in the palette, where the file service sets it.
        b->setStyleSheet(base);
        QPalette p = b->palette();
        const QColor fg = TextColor({true, b->OwnColor, false, false, false});
        // Only an untouched default colour is replaced. A colour that was put into the palette
        // earlier, or an OwnColor, is left as it is.
        if (!b->OwnColor.isValid() &&
            p.color(QPalette::ButtonText) == QApplication::palette(b).color(QPalette::ButtonText)) {
            p.setColor(QPalette::ButtonText, fg);
            p.setColor(QPalette::WindowText, fg);
            b->setPalette(p);
        }
        return;
    }
    // The initializers follow ButtonState's field order: plain, own, checked, pressed, hover.
    const QString own = Rgb(TextColor({false, b->OwnColor, false, false, false}));
    const QString hover = Rgb(TextColor({false, b->OwnColor, false, false, true}));
    const QString checked = Rgb(TextColor({false, b->OwnColor, true, false, false}));
    // Later rules win: a checked button under the pointer shows the checked colour.
    b->setStyleSheet(base + QStringLiteral(" QToolButton { color: %1; } QToolButton:hover { color: %2; }"
                                           " QToolButton:checked, QToolButton:pressed { color: %3; }")
                                .arg(own, hover, checked));
}

void BlueBorderRenderer::Apply(QToolBar* bar) {
    if (!bar) return;
    // findChildren searches recursively, so buttons nested inside other widgets of the bar are
    // styled too.
    for (ToolButton* b : bar->findChildren<ToolButton*>()) ApplyTo(b);
}

// ---------------------------------------------------------------------------------------------
// TransparentLabel

TransparentLabel::TransparentLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void TransparentLabel::paintEvent(QPaintEvent* event) { QLabel::paintEvent(event); }

// ---------------------------------------------------------------------------------------------
// Dialogs

namespace {

// Child labels inherit these palette colours. Buttons and text boxes paint with other roles, which
// is why the dialogs style those separately.
void StyleDialog(QDialog* d, bool dark) {
    if (!dark) return;
    QPalette p = d->palette();
    p.setColor(QPalette::Window, QColor(45, 45, 48));
    p.setColor(QPalette::WindowText, QColor(220, 220, 220));
    d->setPalette(p);
    d->setAutoFillBackground(true);
}

// Must run before the dialog is shown, because setWindowFlags hides a visible widget. The flags
// are replaced as a whole, leaving a title bar with a close button.
void FixDialog(QDialog* d, int w, int h) {
    d->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    d->setFixedSize(w, h);
    if (QWidget* p = d->parentWidget()) {
        const QRect g = p->window()->geometry();
        // Centres on the parent's top-level window: a centre of (960, 540) and a size of 460 x 340
        // give (730, 370).
        d->move(g.center() - QPoint(w / 2, h / 2));
    }
}

}  // namespace

AboutDialog::AboutDialog(bool dark, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于 Tarvik"));
    FixDialog(this, 460, 340);
    StyleDialog(this, dark);
    auto* title = new QLabel(QStringLiteral("Tarvik — FPGA/Verilog 专用编辑器"), this);
    QFont big = font();
    big.setPointSize(13);
    big.setBold(true);
    title->setFont(big);
    title->adjustSize();
    title->move(18, 18);
    auto* version = new QLabel(QStringLiteral("版本: V1.42"), this);
    version->adjustSize();
    version->move(18, 52);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(18, 112, 424, 2);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setFlat(true);
    // Relies on FixDialog having set the size: 460 - 108 = 352, and 352 + 90 = 442 is also where
    // the line above ends (18 + 424).
    ok->setGeometry(width() - 108, height() - 48, 90, 32);
    ok->setDefault(true);
    if (dark) ok->setStyleSheet(QStringLiteral("QPushButton { background: rgb(60,60,64); color: rgb(220,220,220); }"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TreeWidthDialog::TreeWidthDialog(int current, bool dark, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("文件树面板默认宽度"));
    FixDialog(this, 300, 150);
    StyleDialog(this, dark);
    auto* label = new QLabel(QStringLiteral("请输入宽度（像素，100-800）："), this);
    label->adjustSize();
    label->move(15, 20);
    m_edit = new QLineEdit(QString::number(current), this);
    // Without a layout the box needs an explicit height, taken from its size hint.
    m_edit->setGeometry(15, 50, 250, m_edit->sizeHint().height());
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->move(100, 85);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->move(190, 85);
    const QString box = dark ? QStringLiteral("background: rgb(60,60,65); color: rgb(220,220,220);")
                             : QStringLiteral("background: white;");
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(box));
    if (dark) {
        const QString btn = QStringLiteral("QPushButton { background: rgb(60,60,65); color: rgb(220,220,220); }");
        m_ok->setStyleSheet(btn);
        m_cancel->setStyleSheet(btn);
    }
    // OK accepts whatever was typed; ParseWidth is the separate step that applies the 100..800
    // range.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

GoToLineDialog::GoToLineDialog(int lineCount, bool dark, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("转到行"));
    FixDialog(this, 260, 130);
    StyleDialog(this, dark);
    // The upper bound shown is the one ParseLine tests against when it is given the same
    // lineCount.
    auto* label = new QLabel(QStringLiteral("输入行号 (1-%1):").arg(lineCount), this);
    label->adjustSize();
    label->move(12, 12);
    m_edit = new QLineEdit(this);
    m_edit->setGeometry(12, 36, 220, m_edit->sizeHint().height());
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->move(70, 66);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::optional<int> GoToLineDialog::ParseLine(const QString& text, int lineCount) {
    bool ok = false;
    // Reads the number by the default locale's rules, unlike ParseWidth. With lineCount 250, " 12
    // " gives 12, while "0", "251" and an empty text give nullopt.
    const int v = QLocale().toInt(text.trimmed(), &ok);
    if (!ok || v < 1 || v > lineCount) return std::nullopt;
    return v;
}

std::optional<int> TreeWidthDialog::ParseWidth(const QString& text) {
    bool ok = false;
    // QString::toInt follows the C locale. Both limits are included: "100" and "800" pass, "99",
    // "801" and "250.5" do not.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 100 || v > 800) return std::nullopt;
    return v;
}

void UIHelpers::SetColours(QWidget* w, const QColor& background, const QColor& text) {
    // Plain widgets paint with Window and WindowText, text boxes and item views with Base and
    // Text; setting both pairs covers either kind.
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
