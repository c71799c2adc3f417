#include "Hierarchy/ProjectDrop.h"

#include "common/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The panel's drop stops at the path that passes the limit and takes regular files only; the
// window's looks at every path and cuts at the end, and opens files it does not sort.
TEST(ProjectDrop, PanelAndWindowRules) {
    QTemporaryDir big, misc;
    ASSERT_TRUE(big.isValid() && misc.isValid());
    for (int i = 0; i < 501; ++i) TestFiles::Write(big, QStringLiteral("m%1.v").arg(i, 3, 10, QLatin1Char('0')), "");
    const QString list = TestFiles::Write(misc, "b.f", "");
    const QString pins = TestFiles::Write(misc, "p.xdc", "");
    const QString fifo = misc.filePath("pipe.v");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    ProjectDrop::Rules panel;
    panel.StopAtLimit = true;
    panel.RegularFilesOnly = true;
    const ProjectDrop onPanel = ProjectDrop::Sort({big.path(), list, pins}, panel);
    EXPECT_TRUE(onPanel.Truncated);
    EXPECT_EQ(onPanel.HdlFiles.size(), 500);
    EXPECT_TRUE(onPanel.Filelists.isEmpty());
    EXPECT_TRUE(onPanel.XdcFiles.isEmpty());

    const ProjectDrop onWindow = ProjectDrop::Sort({big.path(), list, pins}, ProjectDrop::Rules());
    EXPECT_TRUE(onWindow.Truncated);
    EXPECT_EQ(onWindow.HdlFiles.size(), 500);
    EXPECT_EQ(onWindow.Filelists, QStringList{list});
    EXPECT_TRUE(onWindow.XdcFiles.isEmpty());

    EXPECT_TRUE(ProjectDrop::Sort({fifo}, panel).HdlFiles.isEmpty());
    ProjectDrop::Rules unsorted;
    unsorted.SortFiles = false;
    const ProjectDrop opened = ProjectDrop::Sort({list, misc.filePath("gone.v"), pins}, unsorted);
    EXPECT_EQ(opened.Others, (QStringList{list, pins}));
    EXPECT_FALSE(opened.Truncated);
}

}  // namespace
