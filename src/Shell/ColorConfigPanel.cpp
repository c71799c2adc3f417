/*
 * Lets the user edit the theme's colours, with the program following live. The constructor first
 * saves the opening colours, then builds one row for each theme entry, with a swatch and a hex
 * box. A picked colour or a readable hex text goes through ApplyEntry, which writes it to the
 * shared ColorTheme, redraws the row and raises ThemeChanged. Reset and import change the theme as
 * a whole and then refresh the rows. The apply button saves what is already in effect, while
 * Cancel writes the opening colours back.
 */
#include "Shell/ColorConfigPanel.h"

#include "Platform/Prompt.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using Theme::ColorTheme;

namespace {

QString Rgb(const QColor& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

// A plain child widget does not paint its palette's background unless auto-fill is on, so both are
// set together.
void Fill(QWidget* w, const QColor& background) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void SetBoxBackground(QLineEdit* box, const QColor& c) {
    QPalette p = box->palette();
    p.setColor(QPalette::Base, c);
    // The box is white or pale red, so its text is fixed to black instead of following the
    // surrounding dark colours.
    p.setColor(QPalette::Text, Qt::black);
    box->setPalette(p);
}

void SetSwatch(QPushButton* swatch, const QColor& c) {
    swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid rgb(90,90,95); }").arg(Rgb(c)));
    // Keeps the whole colour, since the style sheet text carries only red, green and blue.
    swatch->setProperty("colour", c);
}

// Marks a hex box whose text ParseHex does not accept.
const QColor kTint(255, 200, 200);

}  // namespace

ColorConfigPanel::ColorConfigPanel(QWidget* parent) : FixedDialog(parent) {
    // The opening colours come first: Cancel puts them back.
    for (const auto& e : ColorTheme::Entries()) m_opening[e.PropertyName] = e.Get(ColorTheme::Current());
    BuildUi();
}

QPushButton* ColorConfigPanel::MakeBtn(const QString& text, const std::function<void()>& handler) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    // In a dialog, Enter clicks the default or an auto-default button. With both off, Enter in a
    // hex box does not set off a reset, an import or a save.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgb(60,60,63); color: rgb(230,230,230); "
                                    "border: 1px solid rgb(90,90,95); padding: 3px 8px; }"));
    connect(b, &QPushButton::clicked, this, [handler] { handler(); });
    return b;
}

// The row has no parent yet; the layout in BuildUi gives it one. Its parts sit at fixed positions,
// so the columns line up from row to row.
QWidget* ColorConfigPanel::MakeRow(const ColorTheme::ColorEntry& entry) {
    auto* row = new QWidget;
    row->setFixedSize(520, 30);
    auto* label = new QLabel(entry.DisplayName, row);
    label->move(8, 4);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, QColor(210, 210, 210));
    label->setPalette(lp);
    label->adjustSize();

    const QColor current = entry.Get(ColorTheme::Current());
    auto* swatch = new QPushButton(row);
    swatch->setObjectName(QStringLiteral("swatch_") + entry.PropertyName);
    swatch->setGeometry(150, 2, 40, 24);
    swatch->setFlat(true);
    swatch->setAutoDefault(false);
    swatch->setCursor(Qt::PointingHandCursor);
    SetSwatch(swatch, current);

    auto* hex = new QLineEdit(ToHex(current), row);
    hex->setObjectName(QStringLiteral("hex_") + entry.PropertyName);
    hex->setGeometry(198, 2, 88, 24);
    SetBoxBackground(hex, Qt::white);
    // Sends the box's focus changes to eventFilter, which removes the tint.
    hex->installEventFilter(this);

    // The colour is read at click time, so the picker opens with the present one. Cancelling it
    // gives nullopt and changes nothing.
    connect(swatch, &QPushButton::clicked, this, [this, entry] {
        if (const auto c = Prompt::Current().Color(this, entry.Get(ColorTheme::Current()), windowTitle()))
            ApplyEntry(entry, *c);
    });
    // Also fires when ShowRow sets the text, which m_updating filters out. Text that does not
    // parse only tints the box, and the theme keeps its last valid colour.
    connect(hex, &QLineEdit::textChanged, this, [this, entry, hex](const QString& text) {
        if (m_updating) return;
        if (const auto c = ParseHex(text)) ApplyEntry(entry, *c);
        else SetBoxBackground(hex, kTint);
    });
    // ShowRow finds the widgets by this name, so names must be unique: a second entry with the
    // same one would replace the first row here.
    m_rows.insert(entry.PropertyName, {swatch, hex});
    return row;
}

void ColorConfigPanel::BuildUi() {
    setWindowTitle(QStringLiteral("颜色配置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 720);
    setFont(QFont(QStringLiteral("Microsoft YaHei"), 9));
    Fill(this, QColor(43, 43, 46));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* top = new QWidget;
    top->setFixedHeight(32);
    Fill(top, QColor(37, 37, 38));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(10, 0, 10, 0);
    topRow->addWidget(MakeBtn(QStringLiteral("↺ 重置为默认"), [this] {
        // The rows do not follow the theme by themselves, so they are reread after the reset.
        ColorTheme::Current().ResetToDefault();
        RefreshRows();
    }));
    topRow->addWidget(MakeBtn(QStringLiteral("📥 导入..."), [this] { Import(); }));
    topRow->addWidget(MakeBtn(QStringLiteral("📤 导出..."), [this] { Export(); }));
    topRow->addStretch(1);
    root->addWidget(top);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    Fill(body, QColor(43, 43, 46));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    const auto& entries = ColorTheme::Entries();
    // Each pass handles one run of entries with the same Group, and the inner loop moves `i` on to
    // `end`. For groups A, A, B the first pass stops at 2 and shows a count of 2, the second stops
    // at 3 with a count of 1. Entries of a group must be neighbours in the list, or the group gets
    // a second header.
    for (size_t i = 0; i < entries.size();) {
        size_t end = i;
        while (end < entries.size() && entries[end].Group == entries[i].Group) ++end;
        auto* header = new QLabel(QStringLiteral("%1（%2 项）").arg(entries[i].Group).arg(end - i));
        header->setObjectName(QStringLiteral("group_header"));
        header->setFixedHeight(32);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        header->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Fill(header, QColor(48, 48, 51));
        QPalette hp = header->palette();
        hp.setColor(QPalette::WindowText, QColor(220, 220, 220));
        header->setPalette(hp);
        column->addWidget(header);
        for (; i < end; ++i) {
            column->addSpacing(2);
            column->addWidget(MakeRow(entries[i]));
            column->addSpacing(2);
        }
    }
    // Takes up spare height, so the rows stay together at the top.
    column->addStretch(1);
    scroll->setWidget(body);
    root->addWidget(scroll, 1);

    auto* bottom = new QWidget;
    bottom->setFixedHeight(52);
    Fill(bottom, QColor(37, 37, 38));
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(10, 10, 10, 10);
    bottomRow->addStretch(1);
    // The edits are in effect before this is pressed; it only saves them and closes the dialog.
    QPushButton* apply = MakeBtn(QStringLiteral("✓ 应用并保存"), [this] {
        ColorTheme::Current().Save();
        accept();
    });
    // Replaces the whole style sheet from MakeBtn, so border and padding are repeated here.
    apply->setStyleSheet(QStringLiteral("QPushButton { background: rgb(0,120,215); color: white; "
                                        "border: 1px solid rgb(90,90,95); padding: 3px 8px; }"));
    bottomRow->addWidget(apply);
    bottomRow->addWidget(MakeBtn(QStringLiteral("✗ 取消"), [this] { Cancel(); }));
    root->addWidget(bottom);
}

// Brings one row in line with a colour without touching the theme. A property without a row is
// ignored.
void ColorConfigPanel::ShowRow(const QString& property, const QColor& colour) {
    const auto it = m_rows.constFind(property);
    if (it == m_rows.constEnd()) return;
    // setText emits textChanged; without the flag that handler would call ApplyEntry again, and a
    // refresh would announce the theme once more for each row whose text changes.
    m_updating = true;
    SetSwatch(it->first, colour);
    it->second->setText(ToHex(colour));
    // Needed here because the text handler returns early while the flag is set, so an earlier tint
    // would remain.
    SetBoxBackground(it->second, Qt::white);
    m_updating = false;
}

// The event comes last, so listeners that read the theme find the new colour.
void ColorConfigPanel::ApplyEntry(const ColorTheme::ColorEntry& entry, const QColor& colour) {
    entry.Set(ColorTheme::Current(), colour);
    ShowRow(entry.PropertyName, colour);
    ColorTheme::Current().ThemeChanged.Raise();
}

void ColorConfigPanel::RefreshRows() {
    for (const auto& e : ColorTheme::Entries()) ShowRow(e.PropertyName, e.Get(ColorTheme::Current()));
}

void ColorConfigPanel::Import() {
    const QString path =
        Prompt::Current().OpenFile(this, QStringLiteral("导入颜色主题"), QString(), QStringLiteral("主题文件 (*.json)"));
    if (path.isEmpty()) return;
    QString reason;
    if (!ColorTheme::Current().Import(path, &reason)) {
        Prompt::Current().Message(this, QStringLiteral("颜色配置"), QStringLiteral("导入失败：") + reason,
                                  Prompt::Icon::Warning);
        // A failed import leaves the rows as they were.
        return;
    }
    RefreshRows();
}

void ColorConfigPanel::Export() {
    const QString path = Prompt::Current().SaveFile(this, QStringLiteral("导出颜色主题"), QStringLiteral("tarvik_theme.json"),
                                                    QStringLiteral("主题文件 (*.json)"), QStringLiteral("json"));
    if (path.isEmpty()) return;
    QString reason;
    // Exports the shared theme, which already holds the edits made in this dialog.
    if (!ColorTheme::Current().Export(path, &reason))
        Prompt::Current().Message(this, QStringLiteral("颜色配置"), QStringLiteral("导出失败：") + reason,
                                  Prompt::Icon::Warning);
}

// Undoes resets and imports as well as single edits, since the snapshot dates from the
// constructor.
void ColorConfigPanel::Cancel() {
    for (const auto& e : ColorTheme::Entries()) {
        const auto it = m_opening.constFind(e.PropertyName);
        if (it != m_opening.constEnd()) e.Set(ColorTheme::Current(), *it);
    }
    // Raised once after the loop, so listeners see the restored set and not a mixture of old and
    // new colours.
    ColorTheme::Current().ThemeChanged.Raise();
    reject();
}

// Leaving a hex box removes its tint but changes neither its text nor the theme. The event is
// passed on, so the box still handles losing the focus.
bool ColorConfigPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (auto* box = qobject_cast<QLineEdit*>(watched)) SetBoxBackground(box, Qt::white);
    }
    return QDialog::eventFilter(watched, event);
}
