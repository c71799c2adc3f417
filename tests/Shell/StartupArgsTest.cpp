#include "Shell/StartupArgs.h"

#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class StartupArgsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* name : {"file.v", "other.v"}) {
            QFile f(m_dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    }
    // Cleans the path so that it compares equal to a parsed one: "./sub/../file.v" is expected as
    // the plain path of file.v, although no folder sub exists.
    QString Abs(const QString& name) const { return QDir::cleanPath(m_dir.filePath(name)); }
    StartupArgs Parse(const QStringList& args) const { return StartupArgs::Parse(args, m_dir.path()); }

    QTemporaryDir m_dir;
};

struct Case {
    QStringList args;
    QString path;  // relative to the fixture folder, empty for none
    int line;
};

// A later value replaces an earlier one: "+10" then "-n 20" gives 20, and a second existing file
// replaces the first. A number counts only after a file, so "120" before file.v leaves 0. Without
// an existing file, as with a missing name or a folder, the line is dropped as well.
TEST_F(StartupArgsTest, PathAndLineForms) {
    const std::vector<Case> cases = {
        {{"file.v", "120"}, "file.v", 120},
        {{"file.v", "+120"}, "file.v", 120},
        {{"file.v", "-n", "120"}, "file.v", 120},
        {{"file.v", "-n120"}, "file.v", 120},
        {{"file.v", "-line", "120"}, "file.v", 120},
        {{"file.v", "-line120"}, "file.v", 120},
        {{"120", "file.v"}, "file.v", 0},
        {{"file.v", "+10", "-n", "20"}, "file.v", 20},
        {{"file.v", "other.v"}, "other.v", 0},
        {{"file.v", "-n"}, "file.v", 0},
        {{"file.v", "-n", "abc"}, "file.v", 0},
        {{"file.v", " 7 "}, "file.v", 7},
        {{"missing.v", "5"}, "", 0},
        {{"folder", "5"}, "", 0},
        {{"./sub/../file.v"}, "file.v", 0},
        {{}, "", 0},
    };
    for (const Case& c : cases) {
        const StartupArgs r = Parse(c.args);
        const QString want = c.path.isEmpty() ? QString() : Abs(c.path);
        EXPECT_EQ(r.Path, want) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.Line, c.line) << c.args.join(' ').toStdString();
        EXPECT_FALSE(r.NewWindow);
    }
}

TEST_F(StartupArgsTest, NewWindowOnlyAsFirstArgument) {
    const StartupArgs first = Parse({"--new-window", "file.v", "3"});
    EXPECT_TRUE(first.NewWindow);
    EXPECT_EQ(first.Path, Abs("file.v"));
    EXPECT_EQ(first.Line, 3);

    // In a later place the switch neither sets the flag nor disturbs the path already found.
    const StartupArgs later = Parse({"file.v", "--new-window"});
    EXPECT_FALSE(later.NewWindow);
    EXPECT_EQ(later.Path, Abs("file.v"));
}

TEST_F(StartupArgsTest, RelativePathBecomesAbsolute) {
    const StartupArgs r = StartupArgs::Parse({"file.v"}, m_dir.path());
    EXPECT_TRUE(QDir::isAbsolutePath(r.Path));
    EXPECT_EQ(r.Path, Abs("file.v"));
    // An absolute argument stays as given, whatever the base folder.
    EXPECT_EQ(StartupArgs::Parse({Abs("other.v")}, "/").Path, Abs("other.v"));
}

TEST(HandOverText, BuildAndParse) {
    // Only a positive line is appended; 0 and -3 both give the bare path.
    EXPECT_EQ(HandOverText::Build("p", 12), "p|12");
    EXPECT_EQ(HandOverText::Build("p", 0), "p");
    EXPECT_EQ(HandOverText::Build("p", -3), "p");

    // The last bar separates, so "a|b.v|3" gives "a|b.v" and 3. What follows it is cut off even
    // when it is no number, as in "a.v|x". A bar at the very start does not separate, since the
    // path would be empty.
    const struct {
        QString text;
        QString path;
        int line;
    } cases[] = {
        {"a.v|12", "a.v", 12}, {"a.v|x", "a.v", 0},     {"a.v|", "a.v", 0},
        {"|12", "|12", 0},     {"a|b.v|3", "a|b.v", 3}, {"/p/a.v", "/p/a.v", 0},
    };
    for (const auto& c : cases) {
        const auto p = HandOverText::Parse(c.text);
        EXPECT_EQ(p.Path, c.path) << c.text.toStdString();
        EXPECT_EQ(p.Line, c.line) << c.text.toStdString();
    }
}

TEST(HandOverText, PathsWithBarsRoundTrip) {
    for (const QString& path : {QString("a|b.v"), QString("a.v|x"), QString("a|"), QString("|a")}) {
        for (int line : {0, 7}) {
            const auto p = HandOverText::Parse(HandOverText::Build(path, line));
            EXPECT_EQ(p.Path, path) << path.toStdString() << " " << line;
            EXPECT_EQ(p.Line, line) << path.toStdString();
        }
    }
}

}  // namespace
