/*
 * Runs the calculator window: filters what enters the input box, evaluates it through a fresh
 * CalcDisplay and writes the coloured lines into the result view. Keys and input-method commits
 * are screened in eventFilter before they reach the text, and OnTextChanged cleans up what arrives
 * by other routes, such as a paste. Enter, a change of signed mode and a history recall all lead
 * to Evaluate, which also records history and widens the window. m_suppress silences the text
 * handlers during programmatic changes, and m_recalling stops a recall from being recorded as new
 * input.
 */
#include "Calc/CalcForm.h"

#include "Calc/CalcDisplay.h"
#include "Editor/FontResolver.h"
#include "Base/UIHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The same characters as the BIN set in CalcDisplay::ApplyRadixMode. A character allowed here but
// not there would leave its line without 'b prefixes, so its digits would not be marked as binary.
const char* const kBinChars = "01_ +-*/%&|^~<>()";

bool IsFullWidthParen(QChar c) { return c == QChar(0xFF08) || c == QChar(0xFF09); }

}  // namespace

CalcForm::CalcForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Closing the window deletes the object, so a pointer kept elsewhere dangles after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("计算器 - tarvik"));
    resize(450, 700);
    setMinimumSize(300, 400);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Half of the 450 by 700 size set above, which puts the window's middle at the centre of
        // the available area.
        move(area.center() - QPoint(225, 350));
    }
    UIHelpers::SetColours(this, Qt::black, CalcDisplay::kDefault);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* inputRow = new QWidget(this);
    inputRow->setFixedHeight(100);
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setContentsMargins(0, 0, 0, 0);
    inputLayout->setSpacing(0);

    const QString family = FontResolver::EditorFamily(QStringLiteral("Consolas"));
    QFont textFont(family);
    textFont.setPointSize(14);

    m_input = new QPlainTextEdit(inputRow);
    m_input->setFrameShape(QFrame::NoFrame);
    m_input->setFont(textFont);
    m_input->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus on instead of inserting a tab character.
    m_input->setTabChangesFocus(true);
    UIHelpers::SetColours(m_input, Qt::black, CalcDisplay::kDefault);
    inputLayout->addWidget(m_input, 1);

    auto* radixColumn = new QWidget(inputRow);
    radixColumn->setFixedWidth(48);
    auto* radixLayout = new QVBoxLayout(radixColumn);
    radixLayout->setContentsMargins(0, 0, 0, 0);
    radixLayout->setSpacing(0);
    // The labels are inserted at index 0, so this stretch ends up below them and keeps them at the
    // top.
    radixLayout->addStretch(1);
    AddRadixLabel(radixColumn, QStringLiteral("BIN"), 2);
    AddRadixLabel(radixColumn, QStringLiteral("HEX"), 16);
    AddRadixLabel(radixColumn, QStringLiteral("DEC"), 10);
    inputLayout->addWidget(radixColumn);
    rows->addWidget(inputRow);

    auto* bar = new QWidget(this);
    bar->setFixedHeight(2);
    UIHelpers::SetColours(bar, QColor(38, 38, 38), QColor(38, 38, 38));
    rows->addWidget(bar);

    m_results = new QTextEdit(this);
    m_results->setReadOnly(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setFont(textFont);
    m_results->setLineWrapMode(QTextEdit::WidgetWidth);
    m_results->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    UIHelpers::SetColours(m_results, Qt::black, CalcDisplay::kDefault);
    rows->addWidget(m_results, 1);

    m_menu = new QMenu(this);
    UIHelpers::AddMenu(m_menu, QStringLiteral("复制结果"), {}, [this] {
        const QString text = m_results->toPlainText();
        // An empty result view leaves the clipboard as it was.
        if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    });
    UIHelpers::AddMenu(m_menu, QStringLiteral("上个算式"), {}, [this] { RecallHistory(-1); });
    UIHelpers::AddMenu(m_menu, QStringLiteral("下个算式"), {}, [this] { RecallHistory(+1); });
    m_menu->addSeparator();
    m_unsignedItem = UIHelpers::AddMenu(m_menu, QStringLiteral("无符号数"), {}, [this] { SetSignedMode(false); });
    m_signedItem = UIHelpers::AddMenu(m_menu, QStringLiteral("有符号数"), {}, [this] { SetSignedMode(true); });
    m_unsignedItem->setCheckable(true);
    m_signedItem->setCheckable(true);
    m_menu->addSeparator();
    UIHelpers::AddMenu(m_menu, QStringLiteral("计算器 V1.42"), {}, {})->setEnabled(false);
    // Checks are refreshed on opening because RecallHistory and SetSignedMode change m_signed
    // without touching the menu, and a checkable item toggles itself when clicked.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { UpdateMenuChecks(); });
    UpdateMenuChecks();
    for (QWidget* w : {static_cast<QWidget*>(m_input), static_cast<QWidget*>(m_results)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { m_menu->popup(w->mapToGlobal(pos)); });
    }

    m_input->installEventFilter(this);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
    // Comes last because it colours the labels and focuses the input box, so both must already
    // exist.
    SetInputRadix(10);
}

void CalcForm::AddRadixLabel(QWidget* panel, const QString& text, int radix) {
    auto* label = new TransparentLabel(text, panel);
    label->setFixedHeight(28);
    label->setAlignment(Qt::AlignCenter);
    QFont f(FontResolver::EditorFamily(QStringLiteral("Consolas")));
    f.setPointSize(10);
    f.setBold(true);
    label->setFont(f);
    label->setCursor(Qt::PointingHandCursor);
    // This property ties a label to its radix: the click handler, RadixLabel and SetInputRadix all
    // read it back.
    label->setProperty("radix", radix);
    label->installEventFilter(this);
    // Each label goes above the ones before it: DEC, HEX, BIN from the top.
    static_cast<QVBoxLayout*>(panel->layout())->insertWidget(0, label);
    m_radixLabels << label;
}

// Returns null for a radix that has no label.
QLabel* CalcForm::RadixLabel(int radix) const {
    for (QLabel* l : m_radixLabels) {
        if (l->property("radix").toInt() == radix) return l;
    }
    return nullptr;
}

void CalcForm::UpdateMenuChecks() {
    m_unsignedItem->setChecked(!m_signed);
    m_signedItem->setChecked(m_signed);
}

void CalcForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus is forced on the first show only; later shows leave it where it was.
    if (m_shownOnce) return;
    m_shownOnce = true;
    m_input->setFocus();
}

// Full-width parentheses are refused in every radix. In BIN mode control characters still pass,
// because Backspace and Ctrl shortcuts carry them as their key text and would otherwise stop
// working.
bool CalcForm::Accepts(QChar c) const {
    if (IsFullWidthParen(c)) return false;
    if (m_radix == 2 && !c.isNull() && c.category() != QChar::Other_Control &&
        !QString::fromLatin1(kBinChars).contains(c))
        return false;
    return true;
}

bool CalcForm::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the radix labels as well as on the input box; everything but a
    // left click on a label goes to the default handling.
    if (watched != m_input) {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (auto* label = qobject_cast<QLabel*>(watched); label && m_radixLabels.contains(label)) {
                SetInputRadix(label->property("radix").toInt());
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Swallowing the key keeps a line break out of the input. Modifiers are not looked at, so
        // Shift+Enter evaluates too.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Evaluate();
            return true;
        }
        const QString text = key->text();
        // Returning true drops the key press before the editor sees it. Keys without text, such as
        // the arrows, pass through.
        if (!text.isEmpty() && !std::all_of(text.begin(), text.end(), [this](QChar c) { return Accepts(c); }))
            return true;
    } else if (event->type() == QEvent::InputMethod) {
        auto* im = static_cast<QInputMethodEvent*>(event);
        const QString commit = im->commitString();
        QString kept;
        for (QChar c : commit) {
            if (Accepts(c)) kept += c;
        }
        if (kept != commit) {
            // The commit is rebuilt with the accepted characters, keeping the preedit text and the
            // replacement range so that composition continues correctly. Sending it passes through
            // this filter again, but now nothing is removed, so it goes on to the editor and does
            // not loop.
            QInputMethodEvent filtered(im->preeditString(), im->attributes());
            filtered.setCommitString(kept, im->replacementStart(), im->replacementLength());
            QCoreApplication::sendEvent(m_input, &filtered);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalcForm::ReplaceInput(const QString& text) {
    // setPlainText emits textChanged before it returns. Without the flag, the filters would run on
    // the new text and a recalled entry could lose its history position. The cursor is then moved
    // because setPlainText leaves it at the start.
    m_suppress = true;
    m_input->setPlainText(text);
    m_input->moveCursor(QTextCursor::End);
    m_suppress = false;
}

void CalcForm::OnTextChanged() {
    // The filters run first since they may replace the text; the comparison below then reads the
    // cleaned text.
    FilterBinInput();
    StripFullWidthParens();
    if (m_suppress || m_historyPos == -1) return;
    // Editing away from the recalled entry drops the position, so the next recall starts again
    // from the end of the list.
    if (m_historyPos < m_history.size() && m_input->toPlainText() != m_history[m_historyPos].Text) m_historyPos = -1;
}

void CalcForm::FilterBinInput() {
    if (m_suppress || m_radix != 2) return;
    const QString text = m_input->toPlainText();
    QString kept;
    for (QChar c : text) {
        // Line breaks are kept although they are not in kBinChars, so a pasted block of several
        // expressions stays split.
        if (QString::fromLatin1(kBinChars).contains(c) || c == u'\r' || c == u'\n') kept += c;
    }
    if (kept != text) ReplaceInput(kept);
}

void CalcForm::StripFullWidthParens() {
    if (m_suppress) return;
    const QString text = m_input->toPlainText();
    // Returning early when there is nothing to strip matters: ReplaceInput would send the cursor
    // to the end on every edit.
    if (!std::any_of(text.begin(), text.end(), IsFullWidthParen)) return;
    QString kept = text;
    kept.removeIf(IsFullWidthParen);
    ReplaceInput(kept);
}

// Recolours the labels but does not evaluate; the results shown stay those of the previous radix
// until the next evaluation.
void CalcForm::SetInputRadix(int radix) {
    m_radix = radix;
    for (QLabel* l : m_radixLabels) {
        const QColor c = l->property("radix").toInt() == radix ? CalcDisplay::kGreen : CalcDisplay::kGrey;
        l->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; }").arg(c.name()));
    }
    m_input->setFocus();
}

void CalcForm::SetSignedMode(bool on) {
    m_signed = on;
    // Evaluates again at once so the results follow the mode; blank input leaves the result view
    // alone.
    if (!m_input->toPlainText().trimmed().isEmpty()) Evaluate();
}

void CalcForm::RecallHistory(int step) {
    if (m_history.isEmpty()) return;
    // A position of -1 counts as one past the last entry. With three entries, stepping back from
    // there gives 3 - 1 = 2, the newest, while stepping forward gives 4 and is ignored.
    const int pos = (m_historyPos == -1 ? static_cast<int>(m_history.size()) : m_historyPos) + step;
    if (pos < 0 || pos >= m_history.size()) return;
    const CalcHistoryEntry entry = m_history[pos];
    m_historyPos = pos;
    // Goes before the radix change: ReplaceInput suppresses the BIN filter, so a HEX entry
    // survives even while the window is still in BIN mode.
    ReplaceInput(entry.Text);
    if (entry.Radix != m_radix) SetInputRadix(entry.Radix);
    m_signed = entry.Signed;
    // Keeps Evaluate from adding an entry or moving m_historyPos, so repeated steps walk through
    // the list.
    m_recalling = true;
    Evaluate();
    m_recalling = false;
}

void CalcForm::Evaluate() {
    const QString text = m_input->toPlainText().trimmed();
    // Cleared before the empty check, so pressing Enter on blank input empties the result view.
    m_results->clear();
    if (text.isEmpty()) return;
    if (!m_recalling) {
        // Only the newest entry is compared, and only by text and radix: toggling the signed mode
        // adds no second entry, while an older input typed again does.
        if (!m_history.isEmpty() && m_history.last().Text == text && m_history.last().Radix == m_radix) {
            m_historyPos = static_cast<int>(m_history.size()) - 1;
        } else {
            m_history.push_back({text, m_radix, m_signed});
            // An eleventh entry pushes out the oldest. The position is computed after that, so it
            // is 9, the new entry's index.
            if (m_history.size() > kHistoryMax) m_history.removeFirst();
            m_historyPos = static_cast<int>(m_history.size()) - 1;
        }
    }
    // Painting is held back so the view redraws once, not once per line.
    m_results->setUpdatesEnabled(false);
    for (const CalcLine& line : CalcDisplay(m_radix, m_signed).Build(text)) AppendLine(line.Text, line.Colour);
    m_results->setUpdatesEnabled(true);
    AutoStretchWindow();
}

void CalcForm::AppendLine(const QString& text, const QColor& colour) {
    QTextCursor cursor(m_results->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    cursor.insertText(text, format);
    // The line break gets a plain format, so the colour does not carry over into the next line.
    cursor.insertText(QStringLiteral("\n"), QTextCharFormat());
    m_results->setTextCursor(cursor);
}

void CalcForm::AutoStretchWindow() {
    const QFontMetrics metrics(m_results->font());
    int widest = 0;
    for (const QString& line : m_results->toPlainText().split(u'\n')) {
        if (!line.isEmpty()) widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // The 40 pixels leave room beside the text. The window only grows here; a shorter result does
    // not shrink it.
    const int wanted = widest + 40;
    if (width() >= wanted) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) {
        resize(wanted, height());
        return;
    }
    // The frame, not only the client area, stays inside the screen's available area: the window
    // moves left as far as it grows past the right edge.
    const QRect area = s->availableGeometry();
    const int frame = frameGeometry().width() - width();
    // With an available width of 1920 and a 16-pixel frame, the client area stops at 1904.
    const int target = std::min(wanted, area.width() - frame);
    if (target <= width()) return;
    resize(target, height());
    const int right = frameGeometry().x() + target + frame;
    // For a 1920-wide area starting at 0, a frame at x = 1600 with target 600 and 16 of border
    // would end at 2216, so it moves to 1920 - 616 = 1304. The outer max keeps the left edge
    // inside the area.
    if (right > area.x() + area.width()) move(std::max(area.x(), area.x() + area.width() - target - frame), y());
}
