// The quick lint after a save of a document of a file set: the set's files are read again only
// when they changed on disk, and what they hold now is what the compiler is given.
#include "Tools/LintService.h"

#include "common/TestFiles.h"
#include "Base/CoreEngine.h"
#include "Hierarchy/SavedUnits.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

class LintSetReads : public ::testing::Test {
protected:
    void SetUp() override {
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        const QString compiler = QStandardPaths::findExecutable("iverilog");
        ASSERT_FALSE(compiler.isEmpty());
        service = std::make_unique<LintService>(std::make_unique<IverilogRunner>(compiler, 15000, true));
        SavedUnits::Clear();
        pkg = Write("pkg_a.sv", "package pkg_a;\n  localparam logic [7:0] MASK = 8'h0F;\nendpackage\n");
        defs = Write("defs.vh", "`define WIDTH 8\n");
        mod = Write("other.sv", "module other(input a, output y);\n  assign y = a;\nendmodule\n");
        top = Write("top.sv", Top("pkg_a"));
        options.SetFiles = {pkg, defs, mod, top};
    }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }

    static QByteArray Top(const char* package) {
        return QByteArray("module top (input logic [`WIDTH-1:0] a, output logic [7:0] y);\n  import ") + package +
               "::*;\n  assign y = a & MASK;\nendmodule\n";
    }
    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(dir, name, bytes); }
    // Rewrites the file and gives it a last write time `seconds` after the one it had.
    void Rewrite(const QString& path, const QByteArray& bytes, int seconds) {
        const std::filesystem::path p(path.toStdString());
        const auto was = std::filesystem::last_write_time(p);
        Write(QFileInfo(path).fileName(), bytes);
        std::filesystem::last_write_time(p, was + std::chrono::seconds(seconds));
    }
    // Errors of a quick lint of the document as saved, and the set files read from disk for it.
    std::pair<int, long long> Lint() {
        const long long before = SavedUnits::DiskReads();
        const auto [errors, warnings] =
            service->RunQuickLint(QString::fromUtf8(TestFiles::Read(top)), top, {}, options);
        return {errors, SavedUnits::DiskReads() - before};
    }

    QTemporaryDir dir;
    std::unique_ptr<LintService> service;
    QString pkg, defs, mod, top;
    IverilogOptions options;
};

}  // namespace

TEST_F(LintSetReads, AnUnchangedSetIsNotReadAgain) {
    EXPECT_EQ(Lint(), std::pair(0, 3LL));  // the set's other three files, once each
    EXPECT_EQ(Lint(), std::pair(0, 0LL));
    // The document itself is read from its text: a change of it alone reads no set file.
    Rewrite(top, Top("pkg_a") + "// saved again\n", 2);
    EXPECT_EQ(Lint(), std::pair(0, 0LL));
}

TEST_F(LintSetReads, AChangedSetFileIsReadAgainAndItsNewUnitsAreUsed) {
    ASSERT_EQ(Lint(), std::pair(0, 3LL));
    // The document now imports a package no file defines yet.
    Rewrite(top, Top("pkg_b"), 2);
    EXPECT_GT(Lint().first, 0);
    // Renamed in place: the same size, a new time.
    Rewrite(pkg, "package pkg_b;\n  localparam logic [7:0] MASK = 8'h0F;\nendpackage\n", 4);
    EXPECT_EQ(Lint(), std::pair(0, 1LL));
    // A new package in a file that held only a module, the first one gone: it comes from there.
    Rewrite(pkg, "package pkg_x;\n  localparam logic [7:0] MASK = 8'h0F;\nendpackage\n", 6);
    Rewrite(mod, "package pkg_b;\n  localparam logic [7:0] MASK = 8'hF0;\nendpackage\n", 6);
    EXPECT_EQ(Lint(), std::pair(0, 2LL));
    EXPECT_EQ(Lint(), std::pair(0, 0LL));
}

TEST_F(LintSetReads, ARemovedSetFileIsNoLongerCompiledAhead) {
    ASSERT_EQ(Lint(), std::pair(0, 3LL));
    ASSERT_TRUE(QFile::remove(pkg));
    EXPECT_GT(Lint().first, 0);  // pkg_a is defined nowhere now
    // Written back: read again and used again.
    Write("pkg_a.sv", "package pkg_a;\n  localparam logic [7:0] MASK = 8'h0F;\nendpackage\n");
    EXPECT_EQ(Lint(), std::pair(0, 1LL));
}
