#pragma once

#include "Base/ColorTheme.h"

#include "Shell/FixedDialog.h"
#include <QHash>
#include <QMap>

class QLineEdit;
class QPushButton;

// "颜色配置": one row per editable colour with a swatch and a hex box. Every change goes to the
// live theme at once; the dialog also resets, imports and exports themes. No default button,
// Escape does nothing.
class ColorConfigPanel : public FixedDialog {
    Q_OBJECT
public:
    explicit ColorConfigPanel(QWidget* parent = nullptr);

    static QString ToHex(const QColor& colour) { return Theme::ColorTheme::ToHex(colour); }
    static std::optional<QColor> ParseHex(const QString& text) { return Theme::ColorTheme::ParseHex(text); }

    void ApplyEntry(const Theme::ColorTheme::ColorEntry& entry, const QColor& colour);
    void RefreshRows();
    void Import();
    void Export();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildUi();
    QPushButton* MakeBtn(const QString& text, const std::function<void()>& handler);
    QWidget* MakeRow(const Theme::ColorTheme::ColorEntry& entry);
    void ShowRow(const QString& property, const QColor& colour);
    void Cancel();

    QMap<QString, QColor> m_opening;
    QHash<QString, std::pair<QPushButton*, QLineEdit*>> m_rows;
    bool m_updating = false;
};
