#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTextEdit;

struct CalcHistoryEntry {
    QString Text;
    int Radix = 10;
    bool Signed = false;
};

// The calculator window: an input box, the BIN / HEX / DEC input-radix labels and a coloured
// read-only result view. Enter evaluates every input line; the last ten inputs are kept.
class CalcForm : public QWidget {
    Q_OBJECT
public:
    explicit CalcForm(QWidget* parent = nullptr);

    void Evaluate();
    void SetInputRadix(int radix);
    void SetSignedMode(bool on);
    void RecallHistory(int step);

    int InputRadix() const { return m_radix; }
    bool SignedMode() const { return m_signed; }
    const QList<CalcHistoryEntry>& History() const { return m_history; }
    int HistoryPosition() const { return m_historyPos; }
    QPlainTextEdit* Input() const { return m_input; }
    QTextEdit* Results() const { return m_results; }
    // The label of a radix (2, 10, 16).
    QLabel* RadixLabel(int radix) const;
    // The context menu of both text boxes, its checks as they are when it opens.
    QMenu* ContextMenu() const { return m_menu; }

    static constexpr int kHistoryMax = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void AddRadixLabel(QWidget* panel, const QString& text, int radix);
    void AppendLine(const QString& text, const QColor& colour);
    void AutoStretchWindow();
    void OnTextChanged();
    void FilterBinInput();
    void StripFullWidthParens();
    void ReplaceInput(const QString& text);
    bool Accepts(QChar c) const;
    void UpdateMenuChecks();

    QPlainTextEdit* m_input = nullptr;
    QTextEdit* m_results = nullptr;
    QList<QLabel*> m_radixLabels;
    QMenu* m_menu = nullptr;
    QAction* m_unsignedItem = nullptr;
    QAction* m_signedItem = nullptr;

    int m_radix = 10;
    bool m_signed = false;
    QList<CalcHistoryEntry> m_history;
    int m_historyPos = -1;
    bool m_suppress = false;
    bool m_recalling = false;
    bool m_shownOnce = false;
};
