/*
 * Tests the styling of constraint text from the pattern scan up to the queue that schedules it.
 * GetStyles asks the engine library first and falls back to ScanFallback; the cache keeps results
 * per path and text. The queue is driven through hooks: Request posts a step, that step hands over
 * a job, and the job's result is applied only if the text is still the same. Cache and library
 * path are process-wide, so the tests reset them around each use.
 */
#include "Editor/XdcHighlighter.h"
#include "Editor/XdcHighlighterQueue.h"
#include "Base/CoreEngine.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One character per byte, with style 10 written as 'A' and anything higher as '?'. The cast
// matters where char is signed: byte 0xFF would otherwise be -1, pass the test and index before
// the table.
std::string Codes(const QByteArray& styles) {
    std::string s;
    for (char c : styles) s += static_cast<unsigned char>(c) <= 10 ? "0123456789A"[static_cast<unsigned char>(c)] : '?';
    return s;
}

// Points the engine binding at a library for one test, and back at the default afterwards.
struct EngineAt {
    explicit EngineAt(const QString& path) { CoreEngine::SetLibraryPath(path); }
    // Being a destructor, this also runs when a failed assertion leaves the test early, so later
    // tests do not inherit the path.
    ~EngineAt() { CoreEngine::SetLibraryPath(QString()); }
};

QString MissingEngine() { return QCoreApplication::applicationDirPath() + "/no-such-liborvane.so"; }

const char* const kPinLine = "set_property PACKAGE_PIN E3 [get_ports clk]";
const char* const kPinLineCodes = "3333333333330444444444440660033333333307770";

TEST(XdcHighlighterFallback, StylesByPattern) {
    // Strings are laid over comments: in # say "hi" the first six bytes are 1 and the quoted four
    // are 2. A hash inside quotes still opens a comment, which shows after the closing quote: puts
    // "a#b" x ends in 22222 and then 11. I/O standards ignore case, so lvcmos33 is 5 as well, but
    // a pin needs capitals: e3 is 0 and E3 is 66.
    struct {
        const char* text;
        const char* codes;
    } rows[] = {
        {kPinLine, kPinLineCodes},
        // The identifier pattern stops at a word boundary, so an index before a blank is brace text.
        {"get_ports {a b[3] c}", "33333333308787888878"},
        // After "[get_ports" the look-ahead lets the index belong to the name.
        {"[get_ports b[3]]", "0333333333077770"},
        {"puts \"a#b\" x", "333302222211"},
        {"# say \"hi\"", "1111112222"},
        {"IOSTANDARD LVCMOS33 lvcmos33 e3 E3", "4444444444055555555055555555000066"},
        {"report_timing read_sdc_file", "9999999999999" "0" "AAAAAAAAAAAAA"},
        // Chinese in a comment: every byte of it is comment; outside, default.
        {"# \xE6\x97\xB6\n\xE6\x97\xB6 W5", "11111" "0" "000" "0" "66"},
        {"x 10.5", "000000"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Codes(XdcHighlighter::ScanFallback(QString::fromUtf8(r.text))), r.codes);
    }
    EXPECT_TRUE(XdcHighlighter::ScanFallback(QString()).isEmpty());
}

TEST(XdcHighlighterFallback, LongUnterminatedStringStaysLinear) {
    // An unclosed quote followed by many escaped quotes: each of them would start a failing
    // attempt that runs to the end of the text.
    QString text = "\"s\" puts \"";
    // Each round adds six characters, about 1.2 million in all. No time is measured; a scan that
    // restarted at each quote would be quadratic and show as a test that hardly ends.
    for (int i = 0; i < 200000; ++i) text += "ab\\\"c ";
    const QByteArray styles = XdcHighlighter::ScanFallback(text);
    ASSERT_EQ(styles.size(), text.toUtf8().size());
    // The closed "s" before the open quote is still a string, so giving up on the open one must
    // not discard earlier matches.
    EXPECT_EQ(Codes(styles.left(10)), "2220333300");
    EXPECT_EQ(styles.indexOf('\2', 10), -1) << "an unclosed string is no string";
}

TEST(XdcHighlighterEngine, EngineFirstFallbackOtherwise) {
    const QString line = QString::fromUtf8(kPinLine);
    {
        EngineAt none(MissingEngine());
        EXPECT_EQ(Codes(XdcHighlighter::GetStyles(line)), kPinLineCodes);
    }
    {
        EngineAt real(ORVANE_LIB_PATH);
        EXPECT_EQ(Codes(XdcHighlighter::GetStyles(line)), kPinLineCodes);
    }
    {
        EngineAt fake(XDC_FAKE_ENGINE_PATH);
        // The stand-in answers 9 everywhere: that answer is taken as it is.
        EXPECT_EQ(Codes(XdcHighlighter::GetStyles(line)), std::string(line.size(), '9'));
        // An answer of all zeros goes to the fallback.
        EXPECT_EQ(Codes(XdcHighlighter::GetStyles("zero W5")), "0000066");
    }
    EXPECT_TRUE(XdcHighlighter::GetStyles(QString()).isEmpty());
    // An empty answer counts as all zero, so it leads to the fallback just as a zero-filled one
    // does.
    EXPECT_TRUE(XdcHighlighter::IsAllZero(QByteArray()));
    EXPECT_TRUE(XdcHighlighter::IsAllZero(QByteArray(3, '\0')));
    // The length is passed because the literal holds zero bytes, at which a plain C string would
    // end.
    EXPECT_FALSE(XdcHighlighter::IsAllZero(QByteArray("\0\0\1", 3)));
}

TEST(XdcHighlighter, WordRegexEscapesWords) {
    EXPECT_EQ(XdcHighlighter::MakeWordRegex({"a.b", "-to"}), "\\b(a\\.b|\\-to)\\b");
    EXPECT_TRUE(XdcHighlighter::XdcKeywordSet().contains("PACKAGE_PIN"));
    EXPECT_FALSE(XdcHighlighter::XdcKeywordSet().contains("package_pin"));
    // The fixed count makes an added or lost keyword show up here; change it together with the
    // list.
    EXPECT_EQ(XdcHighlighter::XdcKeywordSet().size(), 58);
}

TEST(XdcHighlightCache, StoresPerPathAndText) {
    XdcHighlightCache::Clear();
    const QByteArray styles("\1\2", 2);
    XdcHighlightCache::Set("/p/a.xdc", "ab", styles);
    EXPECT_EQ(XdcHighlightCache::Get("/p/a.xdc", "ab"), styles);
    EXPECT_TRUE(XdcHighlightCache::Get("/p/a.xdc", "ac").isEmpty()) << "changed text misses";
    EXPECT_TRUE(XdcHighlightCache::Get("/p/A.xdc", "ab").isEmpty()) << "paths compare exactly";
    // An entry without a path is not stored, so unsaved text is computed anew each time.
    XdcHighlightCache::Set("", "ab", styles);
    EXPECT_TRUE(XdcHighlightCache::Get("", "ab").isEmpty());

    // The limit counts style bytes and includes its own value: kMaxBytes + 1 is refused, kMaxBytes
    // is kept. The one-letter text shows that the cache does not compare the two lengths.
    XdcHighlightCache::Set("/p/big.xdc", "x", QByteArray(XdcHighlightCache::kMaxBytes + 1, '\1'));
    EXPECT_TRUE(XdcHighlightCache::Get("/p/big.xdc", "x").isEmpty());
    XdcHighlightCache::Set("/p/big.xdc", "x", QByteArray(XdcHighlightCache::kMaxBytes, '\1'));
    EXPECT_FALSE(XdcHighlightCache::Get("/p/big.xdc", "x").isEmpty());

    XdcHighlightCache::Clear();
    for (int i = 0; i < 24; ++i) XdcHighlightCache::Set(QString("/p/%1.xdc").arg(i), "ab", styles);
    EXPECT_EQ(XdcHighlightCache::Count(), 24);
    // Storing one more than 24 entries empties the whole cache before the new one goes in, so the
    // count drops to 1 instead of staying at 24.
    XdcHighlightCache::Set("/p/last.xdc", "ab", styles);
    EXPECT_EQ(XdcHighlightCache::Count(), 1);
    EXPECT_EQ(XdcHighlightCache::Get("/p/last.xdc", "ab"), styles);
    EXPECT_TRUE(XdcHighlightCache::Get("/p/0.xdc", "ab").isEmpty());
    XdcHighlightCache::Clear();
}

// The queue over a scripted editor; background jobs wait until the test runs them.
class XdcQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        XdcHighlightCache::Clear();
        XdcHighlightQueue::Hooks h;
        h.IsConstraintMode = [this] { return constraint; };
        // Counting the reads lets a test prove that an edit of a large text does not fetch the
        // whole text.
        h.Text = [this] {
            ++textReads;
            return text;
        };
        h.HasText = [this] { return !text.isEmpty(); };
        h.ActiveFile = [this] { return path; };
        h.Apply = [this](const QByteArray& s) { applied.push_back(s); };
        h.IsLarge = [this] { return large; };
        h.StyleNearChange = [this] { ++nearChange; };
        h.Compute = [this](const QString& t) {
            computedFor.push_back(t);
            return XdcHighlighter::ScanFallback(t);
        };
        // The job is only kept, so a test can change the text between the start of a run and its
        // result.
        h.RunInBackground = [this](std::function<void()> job) {
            jobs.push_back(std::move(job));
            return true;
        };
        queue = std::make_unique<XdcHighlightQueue>(h);
    }
    void TearDown() override { XdcHighlightCache::Clear(); }
    static void Pump() {
        // Delivers posted events without running an event loop, so timers do not fire here. The
        // repeats leave room for a step that posts another.
        for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents();
    }
    void RunJob(size_t i) {
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_LT(i, jobs.size());
        jobs[i]();
        Pump();
    }

    bool constraint = true;
    bool large = false;
    int textReads = 0;
    int nearChange = 0;
    QString text;
    QString path = "/p/pins.xdc";
    std::vector<QByteArray> applied;
    std::vector<QString> computedFor;
    std::vector<std::function<void()>> jobs;
    // Declared last and so destroyed first, while the members its hooks refer to still exist.
    std::unique_ptr<XdcHighlightQueue> queue;
};

TEST_F(XdcQueueTest, EditsDuringARunGiveExactlyOneRerunAndStaleResultsAreDropped) {
    text = "set_property A";
    queue->Request();
    Pump();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(queue->XdcStyling());

    text = "set_property PACKAGE_PIN W5 [get_ports clk]";
    queue->Request();
    text += " ;# done";
    queue->Request();
    // The pending rerun is a flag and not a count, which is why two edits lead to one more run.
    EXPECT_TRUE(queue->XdcRestyle());
    Pump();
    EXPECT_EQ(jobs.size(), 1u) << "no second run while one is in flight";

    RunJob(0);  // computed for the first text: stale, never applied
    EXPECT_TRUE(applied.empty());
    ASSERT_EQ(jobs.size(), 2u) << "one rerun for both edits";
    RunJob(1);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], XdcHighlighter::ScanFallback(text));
    EXPECT_EQ(computedFor.back(), text);
    EXPECT_FALSE(queue->XdcStyling());
    EXPECT_FALSE(queue->XdcRestyle());
    EXPECT_EQ(jobs.size(), 2u);
}

TEST_F(XdcQueueTest, UnchangedTextComesFromTheCache) {
    text = "set_property IOSTANDARD LVCMOS33 [get_ports led]";
    queue->Request();
    Pump();
    RunJob(0);
    ASSERT_EQ(applied.size(), 1u);
    // The first run stored its styles under this path and text, so the same request is answered
    // without a job.
    queue->Request();
    Pump();
    EXPECT_EQ(jobs.size(), 1u) << "a cache hit starts no run";
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1], applied[0]);
    EXPECT_FALSE(queue->XdcStyling());
}

TEST_F(XdcQueueTest, EmptyTextOrFlagOffStopsTheRun) {
    queue->Request();  // empty text: nothing starts
    EXPECT_FALSE(queue->XdcStyling());

    text = "create_clock -period 10 [get_ports clk]";
    queue->Request();
    text.clear();  // emptied before the posted step ran
    Pump();
    EXPECT_FALSE(queue->XdcStyling());
    EXPECT_TRUE(jobs.empty());

    text = "create_clock -period 10 [get_ports clk]";
    queue->Request();
    Pump();
    ASSERT_EQ(jobs.size(), 1u);
    queue->Request();  // pending rerun
    constraint = false;  // the document stopped being constraint text mid-run
    RunJob(0);
    EXPECT_TRUE(applied.empty());
    EXPECT_FALSE(queue->XdcStyling());
    // Both flags must be clear after an abandoned run; one left set would make the next request
    // look like an edit during a run.
    EXPECT_FALSE(queue->XdcRestyle());
    EXPECT_EQ(jobs.size(), 1u);
}

TEST_F(XdcQueueTest, EditsOfALargeTextWaitForAPauseAndDropOlderResults) {
    large = true;
    text = "set_property PACKAGE_PIN W5 [get_ports clk]";
    queue->Request();  // opening the document styles it at once
    Pump();
    ASSERT_EQ(jobs.size(), 1u);
    // Taken after the opening run, whose own reads are allowed; only reads caused by the edits
    // count from here.
    const int readsBefore = textReads;

    for (const char* typed : {" ", "#", " x"}) {
        text += typed;
        queue->RequestAfterChange();
        Pump();
    }
    EXPECT_EQ(nearChange, 3) << "each edit is styled about itself at once";
    EXPECT_EQ(textReads, readsBefore) << "no whole-text read per edit";
    EXPECT_TRUE(queue->XdcWaiting());
    RunJob(0);  // for the text before the edits
    EXPECT_TRUE(applied.empty());
    EXPECT_EQ(jobs.size(), 1u) << "nothing starts before the pause";

    // qWaitFor runs the event loop, which Pump does not, so the pause timer can fire here. The
    // 5000 ms are only an upper bound.
    ASSERT_TRUE(QTest::qWaitFor([this] { return jobs.size() == 2u; }, 5000));
    EXPECT_FALSE(queue->XdcWaiting());
    text += "!";
    queue->RequestAfterChange();  // an edit while the pause's run is under way
    RunJob(1);
    EXPECT_TRUE(applied.empty()) << "a result for a text changed since is never applied";
    ASSERT_TRUE(QTest::qWaitFor([this] { return jobs.size() == 3u; }, 5000));
    RunJob(2);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], XdcHighlighter::ScanFallback(text));
    EXPECT_FALSE(queue->XdcStyling());
    EXPECT_FALSE(queue->XdcRestyle());

    large = false;  // a small text restyles after each edit without a pause
    text += "?";
    queue->RequestAfterChange();
    Pump();
    EXPECT_FALSE(queue->XdcWaiting());
    EXPECT_EQ(jobs.size(), 4u);
}

TEST_F(XdcQueueTest, RealBackgroundRunAppliesOnThisThread) {
    // Compute, RunInBackground and the other hooks not set here stay empty, so the queue must use
    // its own computation and background thread. The empty path also keeps the cache out of it.
    XdcHighlightQueue::Hooks h;
    h.IsConstraintMode = [] { return true; };
    h.Text = [this] { return text; };
    h.ActiveFile = [] { return QString(); };
    h.Apply = [this](const QByteArray& s) { applied.push_back(s); };
    XdcHighlightQueue real(h);
    text = "set_property PACKAGE_PIN W5 [get_ports clk]";
    real.Request();
    // The result arrives through this thread's event loop, so the test has to wait in it; a
    // blocking wait would never see it.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !applied.empty(); }, 10000));
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].size(), text.toUtf8().size());
    EXPECT_FALSE(real.XdcStyling());
}

}  // namespace
