// The units of saved files, kept per file state: over generated sets rewritten between calls, the
// files a part needs come out as from texts read afresh.
#include "Hierarchy/SavedUnits.h"

#include "Text/FileUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

class SavedUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SavedUnits::Clear();
    }
    // Writes the file with a last write time of its own: every write is a new state on disk.
    QString Write(const QString& name, const QString& text) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        f.close();
        std::filesystem::last_write_time(path.toStdString(),
                                         std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++writes));
        return path;
    }
    static std::shared_ptr<const DesignUnits::FileUnits> Afresh(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return nullptr;
        return std::make_shared<const DesignUnits::FileUnits>(DesignUnits::Scan(FileUtil::DecodeText(f.readAll())));
    }
    QTemporaryDir dir;
    int writes = 0;
};

}  // namespace

TEST_F(SavedUnitsTest, AFileIsReadOncePerStateOnDisk) {
    const QString path = Write("a_pkg.sv", "package a_pkg; endpackage\n");
    const long long reads = SavedUnits::DiskReads();
    ASSERT_NE(SavedUnits::Of(path), nullptr);
    EXPECT_EQ(SavedUnits::Of(dir.filePath("./a_pkg.sv"))->Defined, QStringList{"a_pkg"});
    EXPECT_EQ(SavedUnits::DiskReads(), reads + 1);
    Write("a_pkg.sv", "package b_pkg; endpackage\n");  // the same size
    EXPECT_EQ(SavedUnits::Of(path)->Defined, QStringList{"b_pkg"});
    EXPECT_EQ(SavedUnits::DiskReads(), reads + 2);
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(SavedUnits::Of(path), nullptr);
    EXPECT_EQ(SavedUnits::Of(dir.filePath("none.sv")), nullptr);
}

TEST_F(SavedUnitsTest, KeptAnswersEqualThoseOfFreshReadsOverRewrittenSets) {
    std::mt19937 rng(83);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const auto name = [&](const char* stem) { return QString(stem) + QString::number(pick(6)); };
    // A file of random units: packages, interfaces, macro definitions, modules, and uses of each.
    const auto text = [&] {
        QString t;
        for (int k = pick(4); k >= 0; --k) {
            switch (pick(6)) {
            case 0: t += "package " + name("p") + ";\n  localparam int V = " + name("q") + "::V;\nendpackage\n"; break;
            case 1: t += "interface " + name("i") + ";\n  logic d;\nendinterface\n"; break;
            case 2: t += "`define " + name("M") + " 1\n"; break;
            case 3: t += "`ifdef " + name("M") + "\n`endif\n"; break;
            case 4: t += "module " + name("m") + "(" + name("i") + " bus);\n  import " + name("p") + "::*;\nendmodule\n"; break;
            default: t += "// package " + name("p") + ";\nlocalparam L = `" + name("M") + ";\n";
            }
        }
        return t;
    };
    constexpr int kFiles = 12;
    QStringList set;
    for (int i = 0; i < kFiles; ++i) set << Write("f" + QString::number(i) + (pick(3) ? ".sv" : ".svh"), text());
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Some files rewritten, kept at their size now and then, removed or written back.
        for (int k = pick(4); k > 0; --k) {
            const QString& path = set[pick(kFiles)];
            const QString file = QFileInfo(path).fileName();
            switch (pick(4)) {
            case 0: QFile::remove(path); break;
            case 1: {
                QFile f(path);
                QString same = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
                f.close();
                for (QChar& c : same)
                    if (c.isDigit()) c = QChar(u'0' + pick(6));
                Write(file, same);
                break;
            }
            default: Write(file, text());
            }
        }
        QStringList part;
        for (int k = 1 + pick(3); k > 0; --k) part << set[pick(kFiles)];
        part.removeDuplicates();
        const QStringList fresh = DesignUnits::ForPart(set, part, Afresh);
        EXPECT_EQ(DesignUnits::ForPart(set, part, SavedUnits::Of), fresh);
        // Asked again with nothing changed: the same, and nothing read.
        const long long reads = SavedUnits::DiskReads();
        EXPECT_EQ(DesignUnits::ForPart(set, part, SavedUnits::Of), fresh);
        EXPECT_EQ(SavedUnits::DiskReads(), reads);
    }
}
