/*
 * Lets the user list, save, apply and delete colour themes, while the themes themselves stay with
 * ColorTheme. The rows are plain text, and a leading mark is what tells a built-in theme from a
 * saved one, so applying and deleting read it from the row. Saving and deleting rebuild the list
 * first and report afterwards, because the rebuild also empties the status line. Selecting a row
 * copies its bare name into the name box, and a theme change repaints the rows.
 */
#include "Shell/ThemeConfigPanel.h"

#include "Platform/Prompt.h"
#include "Base/ColorTheme.h"
#include "Base/UIHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using Theme::ColorTheme;

namespace {

const QColor kOk(150, 200, 150);
const QColor kHint(230, 170, 90);
const QColor kBad(230, 120, 120);

class ItemPainter : public QStyledItemDelegate {
public:
    // The cast is needed because a QObject parent must be non-const. The parent deletes the
    // delegate, which setItemDelegate does not take ownership of.
    explicit ItemPainter(const ThemeConfigPanel* panel) : QStyledItemDelegate(const_cast<ThemeConfigPanel*>(panel)), m_panel(panel) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_panel->DrawListItem(p, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The height is fixed at 28 whatever the font, which agrees with the uniform item sizes
        // set on the list.
        return {QStyledItemDelegate::sizeHint(option, index).width(), 28};
    }

private:
    const ThemeConfigPanel* m_panel;
};

}  // namespace

QString ThemeConfigPanel::StripMark(const QString& text) {
    return text.startsWith(kBuiltinMark) ? text.mid(kBuiltinMark.size()) : text;
}

ThemeConfigPanel::ThemeConfigPanel(QWidget* parent) : FixedDialog(parent) {
    setWindowTitle(QStringLiteral("主题设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(420, 330);
    setFont(QFont(QStringLiteral("Microsoft YaHei"), 9));
    UIHelpers::SetColours(this, QColor(43, 43, 46), QColor(220, 220, 220));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_list = new QListWidget;
    m_list->setFrameShape(QFrame::Box);
    m_list->setUniformItemSizes(true);
    m_list->setItemDelegate(new ItemPainter(this));
    UIHelpers::SetColours(m_list, QColor(30, 30, 30), QColor(220, 220, 220));
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { SyncNameBox(); });
    root->addWidget(m_list, 1);

    auto* nameRow = new QWidget;
    nameRow->setFixedHeight(34);
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("主题名："));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    UIHelpers::SetColours(label, QColor(43, 43, 46), QColor(220, 220, 220));
    m_name = new QLineEdit;
    m_name->setFrame(true);
    UIHelpers::SetColours(m_name, QColor(30, 30, 30), QColor(230, 230, 230));
    // The panel sees the key presses of the name box before the box does, which is how Enter comes
    // to save.
    m_name->installEventFilter(this);
    nameLayout->addWidget(label);
    nameLayout->addWidget(m_name, 1);
    root->addWidget(nameRow);

    auto* buttons = new QWidget;
    buttons->setFixedHeight(36);
    auto* grid = new QGridLayout(buttons);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    // The grid has no spacing of its own; the gaps come from the right margins of 8, 8 and 0
    // inside the buttons, so the three columns stay equally wide.
    grid->addWidget(MakeFillBtn(QStringLiteral("保存当前设置"), [this] { SaveTheme(); }, 8), 0, 0);
    grid->addWidget(MakeFillBtn(QStringLiteral("应用所选主题"), [this] { ApplySelected(); }, 8), 0, 1);
    grid->addWidget(MakeFillBtn(QStringLiteral("删除所选主题"), [this] { DeleteSelected(); }, 0), 0, 2);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
    root->addWidget(buttons);

    auto* bar = new QWidget;
    bar->setFixedHeight(44);
    UIHelpers::SetColours(bar, QColor(37, 37, 38), QColor(220, 220, 220));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 0, 0);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    UIHelpers::SetColours(m_status, QColor(37, 37, 38), kOk);
    barLayout->addWidget(m_status, 1);
    barLayout->addSpacing(16);
    barLayout->addWidget(MakeBtn(QStringLiteral("关闭"), [this] { reject(); }));
    root->addWidget(bar);

    // Has to follow the creation of the list and the status label, as it writes to both.
    RefreshList();
    // Which row is drawn as active depends on ColorTheme, so a change made outside this panel
    // needs a repaint too. The token is kept for the destructor.
    m_themeToken = ColorTheme::Current().ThemeChanged.Subscribe([this] { m_list->viewport()->update(); });
}

// The subscribed handler captures this panel, so it must be removed before the panel goes.
ThemeConfigPanel::~ThemeConfigPanel() { ColorTheme::Current().ThemeChanged.Unsubscribe(m_themeToken); }

QPushButton* ThemeConfigPanel::MakeBtn(const QString& text, const std::function<void()>& handler) {
    auto* b = new QPushButton(text);
    b->setFlat(true);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter would then click
    // one of them.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgb(60,60,64); color: rgb(230,230,230); "
                                    "border: 1px solid rgb(90,90,90); padding: 3px 10px; }"));
    connect(b, &QPushButton::clicked, this, [handler] { handler(); });
    return b;
}

QPushButton* ThemeConfigPanel::MakeFillBtn(const QString& text, const std::function<void()>& handler, int rightMargin) {
    QPushButton* b = MakeBtn(text, handler);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The added rule sets only the margin; the colours, border and padding from MakeBtn's rule
    // still hold.
    b->setStyleSheet(b->styleSheet() + QStringLiteral(" QPushButton { margin-right: %1px; }").arg(rightMargin));
    return b;
}

void ThemeConfigPanel::SetStatus(const QString& text, const QColor& colour) {
    QPalette p = m_status->palette();
    p.setColor(QPalette::WindowText, colour);
    m_status->setPalette(p);
    m_status->setText(text);
}

// Drops the selection and the status text, so a caller selects a row and sets its message after
// this call.
void ThemeConfigPanel::RefreshList() {
    m_list->clear();
    for (const auto& [name, factory] : ColorTheme::BuiltinThemes()) m_list->addItem(kBuiltinMark + name);
    m_list->addItems(ColorTheme::ListThemes());
    m_status->clear();
}

void ThemeConfigPanel::DrawListItem(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!index.isValid() || index.row() < 0) return;
    const QString text = index.data(Qt::DisplayRole).toString();
    const bool active = StripMark(text) == ColorTheme::ActiveName();
    const bool selected = option.state & QStyle::State_Selected;
    // Active wins over selected: a row that is both gets the active colours.
    const QColor back = active ? QColor(92, 74, 34) : selected ? QColor(38, 79, 120) : QColor(30, 30, 30);
    const QColor fore = active ? QColor(255, 235, 170) : selected ? QColor(255, 255, 255) : QColor(220, 220, 220);
    p->fillRect(option.rect, back);
    p->setPen(fore);
    p->setFont(m_list->font());
    p->drawText(option.rect.adjusted(8, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

void ThemeConfigPanel::SyncNameBox() {
    // A current item can remain after its selection is removed, hence the second test. With
    // nothing selected the box keeps its text.
    if (QListWidgetItem* item = m_list->currentItem(); item && item->isSelected())
        m_name->setText(StripMark(item->text()));
}

void ThemeConfigPanel::SaveTheme() {
    QString name = m_name->text().trimmed();
    // A saved name starting with the mark would be handled as built-in by ApplySelected and
    // DeleteSelected, so a leading one is taken off.
    if (name.startsWith(kBuiltinMark)) name = StripMark(name).trimmed();
    if (name.isEmpty()) {
        SetStatus(QStringLiteral("请输入主题名"), kHint);
        return;
    }
    // A taken name is refused rather than overwritten; the old theme has to be deleted first.
    if (ColorTheme::IsThemeNameTaken(name)) {
        SetStatus(QStringLiteral("主题名「%1」已存在，不能保存").arg(name), kBad);
        return;
    }
    if (!ColorTheme::SaveThemeAs(name)) {
        SetStatus(QStringLiteral("保存失败：") + name, kBad);
        return;
    }
    RefreshList();
    // A saved theme's row is its bare name, so an exact match passes over the marked built-in
    // rows. Selecting the row also refills the name box.
    const auto found = m_list->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) m_list->setCurrentItem(found.first());
    SetStatus(QStringLiteral("已保存：") + name, kOk);
}

void ThemeConfigPanel::ApplySelected() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) {
        SetStatus(QStringLiteral("请先在列表选择主题"), kHint);
        return;
    }
    const QString text = item->text();
    // Read before the mark is stripped, as the bare name no longer tells which of the two apply
    // calls is right.
    const bool builtin = text.startsWith(kBuiltinMark);
    const QString name = StripMark(text);
    const bool ok = builtin ? ColorTheme::ApplyBuiltin(name) : ColorTheme::ApplyTheme(name);
    if (!ok) {
        SetStatus(QStringLiteral("应用失败"), kBad);
        return;
    }
    SetStatus((builtin ? QStringLiteral("已应用内置主题：") : QStringLiteral("已应用主题：")) + name +
                  QStringLiteral("（整套配色已生效）"),
              kOk);
}

void ThemeConfigPanel::DeleteSelected() {
    QListWidgetItem* item = m_list->currentItem();
    if (!item || !item->isSelected()) return;
    if (item->text().startsWith(kBuiltinMark)) {
        SetStatus(QStringLiteral("内置主题不可删除"), kHint);
        return;
    }
    // Taken as a copy because RefreshList deletes the item, while the name is still needed for the
    // final message.
    const QString name = item->text();
    const auto answer = Prompt::Current().Ask(
        this, QStringLiteral("删除主题"), QStringLiteral("确定删除主题「%1」？\n（不影响当前已生效的配色）").arg(name),
        Prompt::Buttons::YesNo, Prompt::Icon::Question);
    if (answer != Prompt::Answer::Yes) return;
    ColorTheme::DeleteTheme(name);
    RefreshList();
    m_name->clear();
    SetStatus(QStringLiteral("已删除：") + name, kOk);
}

bool ThemeConfigPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_name && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            SaveTheme();
            // Returning true ends the handling of the key here, so neither the box nor the dialog
            // acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
