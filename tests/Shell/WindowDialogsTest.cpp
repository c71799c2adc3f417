// The window's colour and theme dialogs and its minimap toggle.
#include "PanesFixture.h"

#include "Editor/MiniMap.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QTimer>

using namespace panes_test;

namespace {

// Runs the window's commands by name and checks what they bring up. A modal dialog holds up the
// command that opens it, so a zero-delay timer queued beforehand looks at the dialog from inside
// its own event loop, then rejects it so that the command can return. The minimap test needs no
// timer and reads the panel after each toggle.
class WindowDialogs : public PanesFixture {
protected:
    // Runs the command and reports the modal dialog it showed, closing it.
    QString ModalTitleOf(const QString& command) {
        QString title;
        QTimer::singleShot(0, [&] {
            // If no modal dialog is active when the timer fires, title stays empty and the
            // caller's comparison fails.
            if (auto* m = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                title = m->windowTitle();
                EXPECT_EQ(m->parentWidget(), w.get());
                m->reject();
            }
        });
        w->RunCommand(command);
        return title;
    }
};

}  // namespace

TEST_F(WindowDialogs, SettingsItemsOpenTheirModalDialogs) {
    EXPECT_EQ(ModalTitleOf("ShowColorConfig"), "颜色配置");
    EXPECT_EQ(ModalTitleOf("ShowThemeConfig"), "主题设置");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(WindowDialogs, MinimapSitsBesideTheEditorAndToggles) {
    MiniMap* map = w->Minimap();
    ASSERT_NE(map, nullptr);
    MiniMapPanel* panel = map->Panel();
    ASSERT_NE(panel, nullptr);
    // Both share one parent, so the geometries compared below are in the same coordinates.
    EXPECT_EQ(panel->parentWidget(), LeftEd()->parentWidget());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(w->MinimapShown());
    w->RunCommand("ToggleMinimap");
    EXPECT_TRUE(w->MinimapShown());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->width(), MiniMap::kWidth);
    EXPECT_GT(panel->geometry().left(), LeftEd()->geometry().left());
    w->RunCommand("ToggleMinimap");
    EXPECT_FALSE(panel->isVisible());
}
