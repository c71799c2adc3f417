#pragma once

#include "Shell/FixedDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPainter;
class QPushButton;
class QStyleOptionViewItem;
class QModelIndex;

// "主题设置": the built-in and saved themes; saves the live colours under a name, applies and
// deletes themes. Only Enter in the name box is handled (it saves); Escape does nothing.
class ThemeConfigPanel : public FixedDialog {
    Q_OBJECT
public:
    static inline const QString kBuiltinMark = QStringLiteral("📦 ");

    explicit ThemeConfigPanel(QWidget* parent = nullptr);
    ~ThemeConfigPanel() override;

    void RefreshList();
    void SyncNameBox();
    void SaveTheme();
    void ApplySelected();
    void DeleteSelected();
    void DrawListItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // The text without a leading "📦 ".
    static QString StripMark(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* MakeFillBtn(const QString& text, const std::function<void()>& handler, int rightMargin);
    QPushButton* MakeBtn(const QString& text, const std::function<void()>& handler);
    void SetStatus(const QString& text, const QColor& colour);

    QListWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLabel* m_status = nullptr;
    int m_themeToken = 0;
};
