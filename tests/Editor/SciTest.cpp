/*
 * Drives the editor widget with real key, mouse, wheel and drag events and with direct component
 * messages sent through DF, then reads back text, selection, scroll position and signals. Apart
 * from the creation test, each test gets its own shown editor from the fixture, so no text or
 * setting carries over. Messages take byte positions in the UTF-8 text while the expected strings
 * are QStrings, so the tests go through PositionFromLine and PositionFromColumn wherever a line or
 * column is meant.
 */
#include "Editor/Sci.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QListWidget>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// A real, shown editor under the offscreen platform.
class SciFixture : public ::testing::Test {
protected:
    // Keys, clicks and repaints need a window that is really on screen, so the test waits for
    // exposure; if that fails, the assertion keeps the test body from running.
    void SetUp() override {
        sci = std::make_unique<Sci>();
        sci->resize(600, 400);
        sci->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
    }
    void TearDown() override { sci.reset(); }

    // Sets the two corners of a rectangular selection, anchor first and then caret. Columns are
    // turned into positions by PositionFromColumn, so a column beyond the end of its line lands on
    // that end.
    void SetRect(int anchorLine, int anchorCol, int caretLine, int caretCol) {
        sci->DF(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(sci->PositionFromColumn(anchorLine, anchorCol)));
        sci->DF(Sci::SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(sci->PositionFromColumn(caretLine, caretCol)));
    }
    QStringList Lines() { return sci->Text().split('\n'); }

    std::unique_ptr<Sci> sci;
};

// Sends one wheel step straight to the target, so its effect can be read as soon as this returns.
// An angle of 120 is one notch. The pixel delta is left null, so the handler has only the angle to
// go by.
void SendWheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers mods) {
    const QPointF pos(50, 50);
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &ev);
}

}  // namespace

TEST(SciCreation, RunsOnceAtFirstShowAndRaisesHandleReady) {
    Sci sci;
    QSignalSpy ready(&sci, &Sci::HandleReady);
    sci.SetTabWidth(8);  // before the window exists: stored, then sent
    // The signal has come with the setter, before any show; the show that follows must not raise
    // it a second time.
    EXPECT_EQ(ready.count(), 1);
    sci.show();
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(sci.DF(Sci::SCI_GETTABWIDTH), 8);
    EXPECT_EQ(sci.DF(Sci::SCI_GETCODEPAGE), Sci::SC_CP_UTF8);
    EXPECT_EQ(sci.DF(Sci::SCI_GETCARETLINEVISIBLE), 1);

    Sci shown;
    QSignalSpy shownReady(&shown, &Sci::HandleReady);
    // With no setter called first, it is the show that creates the handle.
    EXPECT_FALSE(shown.IsHandleCreated());
    shown.show();
    EXPECT_EQ(shownReady.count(), 1);
}

TEST_F(SciFixture, TextKeepsEveryByteAndPositionsAreBytes) {
    // The explicit length keeps the NUL: without it the string would end after the first letter.
    const QString withNul = QString::fromUtf8("a\0b", 3);
    sci->SetText(withNul);
    EXPECT_EQ(sci->TextLength(), 3);
    EXPECT_EQ(sci->Text(), withNul);
    EXPECT_EQ(sci->GetCharAt(2), u'b');
    sci->Undo();  // the replacement is one undo step
    EXPECT_EQ(sci->Text(), "");

    sci->SetText("中x");
    // The Chinese character takes three bytes and x one, so x stands at position 3, not 1.
    EXPECT_EQ(sci->TextLength(), 4);
    EXPECT_EQ(sci->Text(), "中x");
    EXPECT_EQ(sci->GetCharAt(3), u'x');
    EXPECT_EQ(sci->GetTextRange(0, 3), "中");
    EXPECT_EQ(sci->GetTextRange(3, 100), "x");      // clipped to the bytes that exist
    EXPECT_EQ(sci->GetTextRange(0, 1000), "中x");
    // Position 10 lies beyond the four bytes, and the next call asks for no bytes at all; both
    // give an empty string.
    EXPECT_EQ(sci->GetTextRange(10, 5), "");
    EXPECT_EQ(sci->GetTextRange(1, 0), "");

    sci->SetText("");
    EXPECT_EQ(sci->Text(), "");
    EXPECT_EQ(sci->SelectedText(), "");
    sci->SetText("one two");
    sci->SetSelection(4, 7);
    EXPECT_EQ(sci->SelectedText(), "two");
    EXPECT_EQ(sci->Lines().Count(), 1);
    EXPECT_EQ(sci->Lines()[0].Text(), "one two");
}

// U+FEFF is a character of the text wherever a read starts: a reader that dropped it would save
// the document without it.
TEST_F(SciFixture, EveryReaderKeepsAZeroWidthNoBreakSpace) {
    const QString mark(QChar(0xFEFF));
    // Non-ASCII at the end, with the gap inside the text, takes the whole-copy way too.
    for (const QString& text : {mark + "ab\nc", mark + "中\n文", "x" + mark + "y\n" + mark + "中"}) {
        SCOPED_TRACE(text.toStdString());
        sci->SetText(text);
        // An edit puts the component's gap inside the text.
        sci->DF(Sci::SCI_INSERTTEXT, 1, reinterpret_cast<intptr_t>("z"));
        // Byte 1 falls inside the three-byte mark of the first two texts and right after the x of
        // the third. Removing the z again restores the bytes but leaves the gap there, so the
        // reads below have to cross it.
        sci->DF(Sci::SCI_DELETERANGE, 1, 1);
        EXPECT_EQ(sci->Text(), text);
        const int second = sci->PositionFromLine(1);
        // The expected line is cut by characters while `second` is a byte position, so the two are
        // found separately.
        EXPECT_EQ(sci->Lines()[1].Text(), text.mid(text.indexOf('\n') + 1));
        EXPECT_EQ(sci->GetTextRange(second, 100), text.mid(text.indexOf('\n') + 1));
        sci->SetSelection(0, sci->TextLength());
        EXPECT_EQ(sci->SelectedText(), text);
    }
}

// The changes build on one another: typing gives "wire abc;", the replacement "wire zbc;", the
// deletion "zbc;", and undo and redo step over that deletion. The replacement keeps the length, so
// a cache that compared only lengths would miss it.
TEST_F(SciFixture, CachedTextFollowsEveryChange) {
    sci->SetText("wire a;\n");
    EXPECT_EQ(sci->CachedText(), "wire a;\n");
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"typing", [&] { sci->DF(Sci::SCI_GOTOPOS, 6); QTest::keyClicks(sci.get(), "bc"); }},
        {"a same-length replacement", [&] { sci->DF(Sci::SCI_SETSEL, 5, 6); sci->DF(Sci::SCI_REPLACESEL, 0, "z"); }},
        {"a deletion", [&] { sci->DF(Sci::SCI_DELETERANGE, 0, 5); }},
        {"undo", [&] { sci->Undo(); }},
        {"redo", [&] { sci->Redo(); }},
        {"a new text", [&] { sci->SetText("中x"); }},
        {"another document", [&] {
             const long doc = sci->DF(Sci::SCI_CREATEDOCUMENT, 0, 0);
             sci->DF(Sci::SCI_SETDOCPOINTER, 0, doc);
             // Drops the reference that came with the creation; the editor holds its own since the
             // line before, so the document lives on.
             sci->DF(Sci::SCI_RELEASEDOCUMENT, 0, doc);
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        // This read also fills the cache again, so the next change meets a filled one that it must
        // make stale.
        EXPECT_EQ(sci->CachedText(), sci->Text());
    }
}

// Columns count a tab up to its stop and any other character as one, however many bytes it has.
// Column 2 inside a tab gives the position after the tab, and a column past the end gives the end
// of the line.
TEST_F(SciFixture, PositionFromColumn) {
    struct Case {
        QString line;
        int column;
        int expected;
    };
    for (const Case& c : {Case{"\tx", 4, 1}, Case{"\tx", 2, 1}, Case{"中x", 1, 3}, Case{"ab", 5, 2}, Case{"ab", 0, 0},
                          Case{"ab", 1, 1}, Case{"", 3, 0}}) {
        // Lines before and after the tested one reveal a result that runs over into a neighbour;
        // the difference below is counted from the line's own start.
        sci->SetText("first\n" + c.line + "\nlast");
        EXPECT_EQ(sci->PositionFromColumn(1, c.column) - sci->PositionFromLine(1), c.expected)
            << c.line.toStdString() << " @" << c.column;
    }
}

// The left edge decides how far the block moves: from column 6 two spaces reach the stop at 8,
// while column 8 is already on a stop and goes on to 12 with four.
TEST_F(SciFixture, TabOverARectangleIndentsToTheNextStop) {
    struct Case {
        int column;
        int spaces;
    };
    for (const Case& c : {Case{6, 2}, Case{8, 4}}) {
        sci->SetText("0123456789\n0123456789\n0123456789");
        SetRect(0, c.column, 2, c.column + 1);
        ASSERT_TRUE(sci->IsRectSelection());
        QTest::keyClick(sci.get(), Qt::Key_Tab);
        const QString pad(c.spaces, ' ');
        const QString want = QString("0123456789").insert(c.column, pad);
        EXPECT_EQ(Lines(), QStringList({want, want, want})) << "column " << c.column;
        const int anchor = int(sci->DF(Sci::SCI_GETRECTANGULARSELECTIONANCHOR));
        const int caret = int(sci->DF(Sci::SCI_GETRECTANGULARSELECTIONCARET));
        // The rectangle moves along with its text: corners at 6 and 7 end at 8 and 9, still one
        // column wide, so a second Tab can go on from there.
        EXPECT_EQ(sci->GetColumn(anchor), c.column + c.spaces);
        EXPECT_EQ(sci->GetColumn(caret), c.column + 1 + c.spaces);
        EXPECT_EQ(sci->LineFromPosition(caret), 2);
    }
    // Without a rectangle Tab is the component's own.
    sci->SetText("ab");
    // From column 1, three spaces reach the stop at 4.
    sci->SetSelection(1, 1);
    QTest::keyClick(sci.get(), Qt::Key_Tab);
    EXPECT_EQ(sci->Text(), "a   b");
}

// A rectangular selection can leave the component in a mode where plain arrow keys extend the
// selection. After each way of setting one, SetSelection must bring back a plain caret: End and
// Down leave nothing selected, and only Shift extends.
TEST_F(SciFixture, ArrowKeysAfterASelectionIsSetMoveTheCaretOnly) {
    const std::function<void()> setters[] = {
        [this] { sci->SetSelection(2, 2); },
        [this] {
            SetRect(0, 2, 1, 2);
            QTest::keyClick(sci.get(), Qt::Key_Tab);
        },
        [this] {
            SetRect(0, 6, 1, 6);
            sci->RectBackspace();
        },
    };
    for (size_t i = 0; i < std::size(setters); ++i) {
        SCOPED_TRACE(i);
        sci->SetText("abcdef\nghijkl\n");
        setters[i]();
        sci->SetSelection(1, 1);
        QTest::keyClick(sci.get(), Qt::Key_End);
        EXPECT_EQ(sci->SelectionStart(), sci->SelectionEnd());
        QTest::keyClick(sci.get(), Qt::Key_Down);
        EXPECT_EQ(sci->SelectionStart(), sci->SelectionEnd());
        // Down has left the caret at the end of the second line, so the one character selected
        // here is the final line break; the text needs it.
        QTest::keyClick(sci.get(), Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_EQ(sci->SelectionEnd() - sci->SelectionStart(), 1);
    }
}

// A rectangle of zero or one column acts as a caret at its left edge and removes the blanks before
// it, back to the previous tab stop at most: from 6 to 4, from 4 to 0. In "ab  z" it stops at the
// b after two spaces. From two columns on, only the selected text goes.
TEST_F(SciFixture, BackspaceOverARectangle) {
    struct Case {
        const char* name;
        QString text;
        int left, right;
        QString expected;
    };
    const Case cases[] = {
        {"zero width at 4 over indents", "    x\n    y\nab  z", 4, 4, "x\ny\nabz"},
        {"zero width at 6 stops at 2", "      x\n      y", 6, 6, "    x\n    y"},
        {"one column wide", "    xy\n    uv", 4, 5, "xy\nuv"},
        {"two columns wide", "    xyz\n    uvw", 4, 6, "    z\n    w"},
        {"zero width at the line start", "x\ny", 0, 0, "x\ny"},
    };
    for (const Case& c : cases) {
        sci->SetText(c.text);
        // Without this, the undo below could take back SetText itself when the backspace changed
        // nothing, as at the line start.
        sci->EmptyUndoBuffer();
        const int lastLine = sci->LinesCount() - 1;
        SetRect(0, c.left, lastLine, c.right);
        sci->RectBackspace();
        EXPECT_EQ(sci->Text(), c.expected) << c.name;
        // Every line of the block keeps a caret.
        EXPECT_EQ(sci->Selections().Count(), lastLine + 1) << c.name;
        sci->Undo();
        EXPECT_EQ(sci->Text(), c.text) << c.name << ": at most one undo step";
    }
}

TEST_F(SciFixture, EnterTakenByTheAutoCompletionHandlerInsertsNoLineBreak) {
    QString seen;
    bool take = true;
    // The return value says whether the handler took the entry. When it did, the editor must
    // neither complete the word nor pass Enter on as a line break.
    sci->AutoCEntrySelected = [&](const QString& entry) {
        seen = entry;
        return take;
    };
    sci->SetText("al");
    sci->SetSelection(2, 2);
    // The 2 tells the component how many characters of the word are already typed, the "al" that a
    // completion replaces.
    sci->DF(Sci::SCI_AUTOCSHOW, 2, QString("alpha alto"));
    ASSERT_TRUE(sci->AutoCActive());
    QTest::keyClick(sci.get(), Qt::Key_Return);
    EXPECT_EQ(seen, "alpha");
    EXPECT_EQ(sci->Text(), "al");

    take = false;
    // Starts the second round from a closed list, whatever the first one left open.
    sci->AutoCCancel();
    sci->DF(Sci::SCI_AUTOCSHOW, 2, QString("alpha alto"));
    QTest::keyClick(sci.get(), Qt::Key_Return);
    EXPECT_EQ(sci->Text(), "alpha");  // the component completes as usual
}

// The list is measured quickly, but every word still fits its width, whatever its letters.
TEST_F(SciFixture, TheCompletionListIsWideEnoughForEveryWord) {
    QStringList words;
    for (int i = 0; i < 3000; ++i) words << QStringLiteral("w%1").arg(i * 37);
    words << "w_a_rather_long_signal_name_iii" << "wWWWWWWWWWWMMMMMMMMM" << QString::fromUtf8("w数据_总线_ä") << "wi";
    words.sort();
    sci->SetText("w");
    sci->SetSelection(1, 1);
    sci->DF(Sci::SCI_AUTOCSHOW, 1, words.join(' '));
    ASSERT_TRUE(sci->AutoCActive());
    QListWidget* list = nullptr;
    // The list is a child widget of the editor; being visible and having as many rows as there are
    // words tells it from any other.
    for (QListWidget* l : sci->findChildren<QListWidget*>())
        if (l->isVisible() && l->count() == words.size()) list = l;
    ASSERT_NE(list, nullptr);
    // A plain delegate measures every row in full with the list's own font; the widest result is
    // the reference for the quick measurement.
    QStyledItemDelegate full;
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.font = list->font();
    option.fontMetrics = QFontMetrics(list->font());
    int widest = 0;
    for (int r = 0; r < list->count(); ++r)
        widest = std::max(widest, full.sizeHint(option, list->model()->index(r, 0)).width());
    // The viewport is compared, not the list, because frame and scroll bar take width that the
    // words can't use.
    EXPECT_GE(list->viewport()->width(), widest);
    sci->AutoCCancel();
}

TEST_F(SciFixture, EventsFromRealInput) {
    QSignalSpy chars(sci.get(), &Sci::CharAdded);
    QSignalSpy changed(sci.get(), &Sci::TextChanged);
    QSignalSpy scrolled(sci.get(), &Sci::Scrolled);
    QSignalSpy dbl(sci.get(), &Sci::DoubleClick);

    sci->setFocus();
    QTest::keyClicks(sci.get(), "q");
    ASSERT_EQ(chars.count(), 1);
    EXPECT_EQ(chars.at(0).at(0).value<CharAddedEventArgs>().Char, u'q');
    EXPECT_GE(changed.count(), 1);

    QString text;
    for (int i = 0; i < 200; ++i) text += QString("line %1\n").arg(i);
    sci->SetText(text);
    // Replacing the text may scroll too; handling the pending events and clearing the spy leaves
    // only what the next scroll raises.
    QApplication::processEvents();
    scrolled.clear();
    sci->DF(Sci::SCI_LINESCROLL, 0, 10);
    // The component reports a moved view when it paints, so the paint is forced here instead of
    // waited for.
    sci->viewport()->repaint();
    QApplication::processEvents();
    EXPECT_GE(scrolled.count(), 1);

    const int firstLine = sci->FirstVisibleLine();
    const int lineHeight = int(sci->DF(Sci::SCI_TEXTHEIGHT, 0));
    // Two and a half line heights down is the middle of the third visible row, hence firstLine + 2
    // below.
    const QPoint at(40, lineHeight * 2 + lineHeight / 2);
    QTest::mouseClick(sci->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(sci->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_GE(dbl.count(), 1);
    const auto args = dbl.last().at(0).value<DoubleClickEventArgs>();
    EXPECT_EQ(args.Line, firstLine + 2);
    EXPECT_EQ(sci->LineFromPosition(args.Position), firstLine + 2);
}

TEST_F(SciFixture, WheelScrolling) {
    QString text;
    // The 300 letters make each line wider than the window, so the sideways part below has room to
    // scroll.
    for (int i = 0; i < 300; ++i) text += QString("%1 ").arg(i) + QString(300, 'w') + "\n";
    sci->SetText(text);
    const int page = sci->LinesOnScreen();
    // Keeps the page step of page - 2 lines from shrinking to nothing on a tiny window.
    ASSERT_GT(page, 4);

    struct Case {
        const char* name;
        Qt::KeyboardModifiers mods;
        QList<QPoint> deltas;
        int lineMove;  // from line 50
    };
    // A positive delta moves towards the start of the text. Small touchpad deltas are summed until
    // they make a notch: three of -40 give -120 and so three lines, two give -80 and no move. With
    // Alt a notch moves a page less two lines, whichever axis it arrives on.
    const Case cases[] = {
        {"up one notch", Qt::NoModifier, {{0, 120}}, -3},
        {"down one notch", Qt::NoModifier, {{0, -120}}, 3},
        {"alt pages", Qt::AltModifier, {{0, -120}}, page - 2},
        {"alt in x (X11)", Qt::AltModifier, {{120, 0}}, -(page - 2)},
        {"sideways only", Qt::NoModifier, {{120, 0}}, 0},
        {"touchpad thirds", Qt::NoModifier, {{0, -40}, {0, -40}, {0, -40}}, 3},
        {"two thirds is nothing yet", Qt::NoModifier, {{0, -40}, {0, -40}}, 0},  // last: leaves a rest
    };
    for (const Case& c : cases) {
        sci->SetFirstVisibleLine(50);
        for (const QPoint& d : c.deltas) SendWheel(sci->viewport(), d, c.mods);
        EXPECT_EQ(sci->FirstVisibleLine(), 50 + c.lineMove) << c.name;
    }

    // Shift: three columns sideways, as Sci::SCI_LINESCROLL counts them.
    sci->SetFirstVisibleLine(0);
    // Lets the component itself scroll three columns and takes the resulting pixel offset as the
    // expected value, so the test doesn't depend on the font's width.
    sci->DF(Sci::SCI_SETXOFFSET, 0);
    sci->DF(Sci::SCI_LINESCROLL, 3, 0);
    const long threeColumns = sci->DF(Sci::SCI_GETXOFFSET);
    // Were the offset 0, the comparison below would pass without any scrolling.
    ASSERT_GT(threeColumns, 0);
    sci->DF(Sci::SCI_SETXOFFSET, 0);
    // With Shift, wheel up goes right and wheel down comes back; the first visible line must stay
    // put.
    SendWheel(sci->viewport(), {0, 120}, Qt::ShiftModifier);
    EXPECT_EQ(sci->DF(Sci::SCI_GETXOFFSET), threeColumns);
    EXPECT_EQ(sci->FirstVisibleLine(), 0);
    SendWheel(sci->viewport(), {0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(sci->DF(Sci::SCI_GETXOFFSET), 0);

    // Ctrl: the component zooms.
    const long zoom = sci->DF(Sci::SCI_GETZOOM);
    SendWheel(sci->viewport(), {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(sci->DF(Sci::SCI_GETZOOM), zoom + 1);
    EXPECT_EQ(sci->FirstVisibleLine(), 0);
}

TEST_F(SciFixture, FileDragsPassToTheWindowTextDragsStay) {
    QMimeData files;
    // Only the URL matters, the file need not exist. The event goes to the viewport, the widget
    // that lies under the pointer.
    files.setUrls({QUrl::fromLocalFile("/tmp/a.v")});
    QDragEnterEvent fileDrag(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sci->viewport(), &fileDrag);
    EXPECT_FALSE(fileDrag.isAccepted());

    QMimeData text;
    text.setText("abc");
    QDragEnterEvent textDrag(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sci->viewport(), &textDrag);
    EXPECT_TRUE(textDrag.isAccepted());
}
