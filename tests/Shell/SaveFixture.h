/*
 * Gives file tests a folder named after the running test, helpers that write and read bytes on
 * disk, and short ways to reach the window's tabs, editors and status text. SetUp empties the
 * folder, drops the saved settings, installs the prompt script and builds the window last;
 * TearDown takes the window down before it drops the settings again. A test typically writes a
 * file, opens it, edits through the editor component and compares the bytes on disk with the tab's
 * state. Text passes to and from the editor as UTF-8, so lengths there are bytes, not QString
 * characters.
 */
#pragma once
// A real main window over a fresh folder of files, with scripted questions.

#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/FileService.h"
#include "Shell/MainForm.h"
#include "common/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <memory>

namespace files_test {

using SB = QsciScintillaBase;

// Counts the settings writes; the writes themselves still happen.
class Window : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {
        ++settingsWrites;
        MainForm::SaveConfig();
    }
    int settingsWrites = 0;
};

inline QString EditorText(EditorControl* ed) {
    const long len = ed->SendScintilla(SB::SCI_GETLENGTH);
    // SCI_GETTEXT ends its copy with a NUL, hence one byte more than the length. Converting with
    // the explicit length leaves that NUL out and keeps a NUL inside the text.
    QByteArray buf(static_cast<int>(len) + 1, '\0');
    ed->SendScintilla(SB::SCI_GETTEXT, static_cast<unsigned long>(len + 1), buf.data());
    return QString::fromUtf8(buf.constData(), static_cast<int>(len));
}

// An edit as the user makes it: text inserted at the end through the component.
inline void Append(EditorControl* ed, const QString& text) {
    const QByteArray u = text.toUtf8();
    ed->SendScintilla(SB::SCI_APPENDTEXT, static_cast<unsigned long>(u.size()), u.constData());
}

// Replaces the whole text. SCI_SETTEXT takes no length and stops at the first NUL, whereas Append
// passes its size.
inline void SetText(EditorControl* ed, const QString& text) {
    const QByteArray u = text.toUtf8();
    ed->SendScintilla(SB::SCI_SETTEXT, static_cast<unsigned long>(0), u.constData());
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = TestEnv::Home() + "/files/" + QString::fromLatin1(info->test_suite_name()) + "." +
              QString::fromLatin1(info->name());
        QDir(dir).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(dir));
        QFile::remove(ConfigPath());
        prompt.Install();
        w = std::make_unique<Window>();
    }
    void TearDown() override {
        // The unique_ptr owns the window, so closing must not delete it too. w is still null when
        // SetUp stopped at a failed assertion.
        if (w) w->setAttribute(Qt::WA_DeleteOnClose, false);
        w.reset();
        // Later windows of this process must not start from this test's settings.
        QFile::remove(ConfigPath());
    }

    static QString ConfigPath() { return TestEnv::Home() + "/config/Korrin/config.json"; }

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = dir + "/" + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path) {
        QFile f(path);
        // A marker instead of empty bytes, so that a missing file cannot pass for an empty one.
        if (!f.open(QIODevice::ReadOnly)) return "<unreadable>";
        return f.readAll();
    }

    TabManager* Left() const { return w->LeftTabs(); }
    TabManager* Right() const { return w->RightTabs(); }
    EditorControl* LeftEd() const { return w->LeftEditor(); }
    EditorControl* RightEd() const { return w->RightEditor(); }
    QString Status() const { return w->MainLabelText(); }
    const TabInfo* ActiveRecord(TabManager* m) const { return m->GetTabDataNoSave(m->ActiveIndex()); }

    // Opens and checks that the file landed in the left pane.
    void Open(const QString& path) {
        w->OpenOrSwitchFile(path);
        ASSERT_EQ(Left()->ActiveFile(), QFileInfo(path).absoluteFilePath()) << Status().toStdString();
    }

    QString dir;
    ScriptedPrompt prompt;
    std::unique_ptr<Window> w;
};

}  // namespace files_test
