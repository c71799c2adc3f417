// The tab strip's menus picked with the mouse in the real window, where a pick asks the save
// question in a real message box. A hand-over that lands while the box is open rebuilds the strip,
// and the box's loop frees the labels with the tab menu under them: the pick must not be running
// inside that menu's click by then.
#include "PanesFixture.h"

#include "Editor/TabStrip.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

namespace {

class TabMenuClick : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        Prompt::SetCurrent(nullptr);  // the real message boxes
    }
    void TearDown() override {
        Prompt::SetCurrent(&prompt);
        PanesFixture::TearDown();
    }
    // A right click through the window system at `at` in `widget`, which opens its menu.
    QMenu* RightClick(QWidget* widget, QPoint at) {
        QTest::qWait(20);  // the strip lays its new labels out
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, widget->mapTo(w.get(), at));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr) << "no menu opened";
        return menu;
    }
    // Picks the item with the mouse; the save question that comes is answered by its button.
    // whileAsked runs while the question is open, before the answer.
    void Pick(QMenu* menu, const QString& caption, QMessageBox::StandardButton answer,
              const std::function<void()>& whileAsked) {
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == caption) item = a;
        ASSERT_NE(item, nullptr) << caption.toStdString();
        QTimer answering;
        answering.setInterval(10);
        QPointer<QMessageBox> seen;
        QObject::connect(&answering, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            if (box != seen) {
                // The box's own loop runs on between what happens meanwhile and the answer.
                seen = box;
                asked.append(box->text());
                if (whileAsked) whileAsked();
                return;
            }
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        answering.start();
        const QPoint at = menu->actionGeometry(item).center();
        QTest::mouseMove(menu->windowHandle(), at);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
        QTest::qWait(50);
        answering.stop();
    }
    QStringList Titles() const {
        QStringList titles;
        for (int i = 0; i < Left()->Count(); ++i) titles.append(Left()->GetTabDataNoSave(i)->Title);
        return titles;
    }
    QStringList asked;
};

TEST_F(TabMenuClick, DirtyTabClosedFromItsMenusAsksAndKeepsTheText) {
    struct Row {
        const char* name;
        bool onLabel;  // the tab's label, else the strip's blank space
        const char* item;
        QMessageBox::StandardButton answer;
        bool closed;
        bool handOver;  // another start hands a file over while the question is open
    };
    const Row rows[] = {
        {"close, Yes", true, "❌ 关闭", QMessageBox::Yes, true, false},
        {"close, Cancel", true, "❌ 关闭", QMessageBox::Cancel, false, false},
        {"close, a hand-over meanwhile, Yes", true, "❌ 关闭", QMessageBox::Yes, true, true},
        {"close, a hand-over meanwhile, Cancel", true, "❌ 关闭", QMessageBox::Cancel, false, true},
        {"close all, Yes", true, "🚫 全部关闭", QMessageBox::Yes, true, false},
        {"strip's close all, Yes", false, "🚫 关闭所有", QMessageBox::Yes, true, false},
        {"strip's close all, a hand-over meanwhile, Yes", false, "🚫 关闭所有", QMessageBox::Yes, true, true},
    };
    const QString handed = Write("handed.v", "module handed;\nendmodule\n");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = Write("dirty.v", "module dirty;\n");
        w->OpenOrSwitchFile(path);
        const int index = Left()->FindTabByPath(path);
        ASSERT_GE(index, 0);
        Type(LeftEd(), ";;");
        ASSERT_TRUE(Left()->ActiveDirty());
        asked.clear();
        TabStrip* strip = Left()->StripView();
        QLabel* plus = strip->PlusLabel();
        QMenu* menu = r.onLabel ? RightClick(strip->TitleLabel(index), QPoint(5, 5))
                                : RightClick(plus, QPoint(plus->width() + 20, plus->height() / 2));
        ASSERT_NE(menu, nullptr);
        const auto handOver = [&] { EXPECT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, handed)); };
        Pick(menu, QString::fromUtf8(r.item), r.answer, r.handOver ? std::function<void()>(handOver) : nullptr);
        EXPECT_EQ(asked, QStringList{QStringLiteral("保存对 \"dirty.v\" 的更改？")});
        EXPECT_EQ(Left()->FindTabByPath(path) < 0, r.closed);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        if (r.closed) {
            EXPECT_EQ(Read(path), QByteArray(";;module dirty;\n"));
        } else {
            EXPECT_EQ(Read(path), QByteArray("module dirty;\n"));
            const int kept = Left()->FindTabByPath(path);
            ASSERT_GE(kept, 0);
            EXPECT_EQ(Left()->GetTabData(kept)->Text, ";;module dirty;\n");
            Left()->RemoveTabSilent(Left()->FindTabByPath(path));
        }
        // "关闭所有" closes the handed-over tab too.
        if (r.handOver && std::string(r.item) != "🚫 关闭所有") EXPECT_GE(Left()->FindTabByPath(handed), 0);
        while (Left()->Count() > 0) Left()->RemoveTabSilent(0);
    }
}

}  // namespace
