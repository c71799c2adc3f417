#pragma once

#include <QPointer>
#include <QWidget>

class QListWidget;

// The one window of an editor's completion list. The component makes a new list widget each time
// it shows a list, a window of its own each time; here each list is placed in this window instead,
// which stays shown while one list follows another, so refilling the list for a key makes no window.
class CompletionListWindow : public QWidget {
public:
    explicit CompletionListWindow(QWidget* editor);
    // Takes a list the component has made and not shown yet.
    void Adopt(QListWidget* list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The window where the component placed the list, in screen coordinates; the list fills it.
    void Place();
    void HideUnlessShowing();

    QPointer<QListWidget> m_list;
    QObject* m_listObject = nullptr;
    bool m_placing = false;
};
