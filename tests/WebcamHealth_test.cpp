#include "download/WebcamHealth.h"

#include "support/TestEnv.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <tuple>

using namespace lumetta;

namespace {

const TDateTime T0 = EncodeDate(2026, 12, 7) + EncodeTime(3, 0, 0);
const TDateTime Minute = 60 * OneSecond;
const TDateTime Slow = EncodeTime(12, 0, 0);

QString Record(bool enabled, const QString &refresh = "00:05:00", const QString &lastModified = "2026-12-07 02:50:00")
{
    return "Cities||Harbour||http://cam.example/h.jpg||||" + refresh + "||00:00:00||00:00:00||h.jpg||"
           + "2026-12-07 02:50:00||" + lastModified + "||" + (enabled ? "1" : "0") + "||1||0";
}

// The fields as saved, times to the second.
auto Fields(const WebcamHealth &h)
{
    const auto second = [](TDateTime t) { return qRound64(t * SecondsPerDay); };
    return std::make_tuple(second(h.lastAttempt), second(h.lastNewPicture), second(h.lastFailure), second(h.ruleTime),
                           h.lastReason.toStdString(), h.failuresInARow, h.lastUnchanged, h.showFetches, h.showBytes,
                           int(h.rule));
}

enum Event { NewPicture, Unchanged, Failure, Disabled, ReEnabled, Slowed, BadPicture };

// The health record the show keeps, read back in plain words as the
// health page shows it.
TEST(WebcamHealthTest, StateInPlainWords)
{
    struct {
        const char *description;
        std::vector<Event> steps;
        bool enabled;
        const char *state;
        bool problem;  // "Only problems" keeps it
        const char *reason;
    } const cases[] = {
        {"never fetched", {}, true, "Never fetched", false, ""},
        {"a new picture", {NewPicture}, true, "New picture", false, ""},
        {"failing names the fetch's reason", {NewPicture, Failure}, true, "Failing", true, "404 Not Found"},
        {"a success ends the failing", {Failure, Unchanged}, true, "Unchanged", false, ""},
        {"a new picture the decoder failed on", {NewPicture, BadPicture}, true, "Failing", true, "The decoder failed on this picture: crashed"},
        {"slowed and nothing new since", {NewPicture, Slowed}, true, "Slow", true, ""},
        {"slowed, then a new picture", {Slowed, NewPicture}, true, "New picture", false, ""},
        {"disabled by the inactive rule", {Failure, Disabled}, false, "Disabled by rule", true, "404 Not Found"},
        {"re-enabled by the rule, then unticked", {Disabled, ReEnabled}, false, "Disabled by you", false, ""},
    };
    for (const auto &c : cases) {
        WebcamHealth h;
        TDateTime now = T0;
        for (Event k : c.steps) {
            now += Minute;
            switch (k) {
            case NewPicture: RecordFetch(h, {true, false, {}, 1000}, now); break;
            case Unchanged: RecordFetch(h, {false, true, "The webcam still shows the last picture", 1000}, now); break;
            case Failure: RecordFetch(h, {false, false, "404 Not Found", 0}, now); break;
            case Disabled: RecordRules(h, {true, false, Minute, Minute, Slow}, now); break;
            case ReEnabled: RecordRules(h, {false, true, Minute, Minute, Slow}, now); break;
            case Slowed: RecordRules(h, {true, true, Minute, Slow, Slow}, now); break;
            case BadPicture: RecordBadPicture(h, "The decoder failed on this picture: crashed", now); break;
            }
        }
        const HealthRow row = DescribeWebcam(Record(c.enabled), c.steps.empty() ? nullptr : &h, true, T0 + Minute);
        EXPECT_EQ(HealthStateText(row.state), c.state) << c.description;
        EXPECT_EQ(IsProblem(row.state), c.problem) << c.description;
        EXPECT_EQ(row.reason, c.reason) << c.description;
        const auto fetches = std::count_if(c.steps.begin(), c.steps.end(), [](Event e) { return e <= Failure; });
        const auto pictures = std::count_if(c.steps.begin(), c.steps.end(), [](Event e) { return e < Failure; });
        EXPECT_EQ(h.showFetches, fetches) << c.description;
        EXPECT_EQ(h.showBytes, 1000 * pictures) << c.description << ": a failure brings no bytes";
        EXPECT_EQ(row.name, "Harbour");
    }
    EXPECT_EQ(DescribeWebcam(Record(true, "00:05:00", ""), nullptr, true, T0).pictureAge, -1) << "no date";
    EXPECT_EQ(DescribeWebcam(Record(true), nullptr, false, T0).pictureAge, -1) << "no picture";
    EXPECT_NEAR(DescribeWebcam(Record(true), nullptr, true, T0).pictureAge * SecondsPerDay, 600, 0.01);
}

// Every field goes to the file and back, and a second program on the same
// book reads the first's rows and adds to them.
TEST(WebcamHealthTest, RowsSharedThroughTheFile)
{
    test::TestEnv env;
    const QString file = HealthBook::FileIn(env.path());
    HealthBook book, other;
    book.load(file);
    // Every field set, bytes beyond 32 bits.
    const WebcamHealth full{T0 + Minute, T0, T0 + Minute, "404 Not Found", 2, true, 7, 5'000'000'000,
                            RuleEvent::ReEnabled, T0 + 2 * Minute};
    book.entry("http://full.example/") = full;
    WebcamHealth failing;
    failing.failuresInARow = failing.showFetches = 1;
    book.entry("http://failing.example/") = failing;
    ASSERT_TRUE(book.save("http://full.example/") && book.save("http://failing.example/"));
    other.load(file);
    EXPECT_EQ(Fields(*other.find("http://full.example/")), Fields(full));
    EXPECT_EQ(Fields(*other.find("http://failing.example/")), Fields(failing));
    RecordFetch(other.entry("http://full.example/"), {true, false, {}, 1}, T0);
    ASSERT_TRUE(other.save("http://full.example/"));
    EXPECT_EQ(book.entry("http://full.example/").showFetches, 8) << "the other's fetch counts";
    other.beginShow();
    HealthBook read;
    read.load(file);
    EXPECT_EQ(read.find("http://full.example/")->showFetches, 0) << "a new show counts afresh";
    EXPECT_EQ(read.find("http://full.example/")->showBytes, 0);
    EXPECT_EQ(read.find("http://full.example/")->failuresInARow, 0);
    EXPECT_EQ(read.takeNotices(), QStringList());
}

// Whatever stands in the book's place, the show goes on with a book; a
// damaged one or a link is kept aside, never written through, and said once.
TEST(WebcamHealthTest, ABadFileNeverStopsTheShow)
{
    test::TestEnv env;
    const QString elsewhere = env.path() + "/elsewhere";
    test::WriteAll(elsewhere, "");
    struct {
        const char *description;
        QString folder;
        std::function<void(const QString &file)> plant;
        QByteArray keptAside;  // "": nothing set aside
        bool written;
    } const cases[] = {
        {"a link", "link", [&](const QString &f) { QFile::link(elsewhere, f); }, "", true},
        {"not a book", "garbage", [](const QString &f) { test::WriteAll(f, QByteArray(8192, 'x')); },
         QByteArray(8192, 'x'), true},
        {"a folder that is not there", "gone/deeper", [](const QString &) {}, "<missing>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        const QString folder = env.path() + "/" + c.folder;
        const QString file = HealthBook::FileIn(folder);
        if (!c.folder.startsWith("gone"))
            QDir().mkpath(folder);
        c.plant(file);
        HealthBook book;
        book.load(file);
        EXPECT_EQ(test::ReadAll(file + ".bad"), c.keptAside);
        RecordFetch(book.entry("http://a.example/"), {true, false, {}, 1}, T0);
        EXPECT_EQ(book.save("http://a.example/"), c.written);
        EXPECT_EQ(book.find("http://a.example/")->showFetches, 1) << "kept in memory whatever the file";
        EXPECT_EQ(book.save("http://a.example/"), c.written);
        QDir().mkpath(folder);  // made with the first picture
        EXPECT_TRUE(book.save("http://a.example/"));
        EXPECT_EQ(book.takeNotices().size(), 1) << "said once";
        EXPECT_FALSE(QFileInfo(file).isSymLink());
        HealthBook again;
        again.load(file);
        EXPECT_EQ(again.size(), 1);
    }
    EXPECT_EQ(test::ReadAll(elsewhere), "") << "never written through";
}

// The book an older version kept is carried over once; keys hold no
// password, a relocated webcam keeps its history, webcams that left the
// catalogue go, and the file is the user's alone.
TEST(WebcamHealthTest, CarriedOverKeyedWithoutPasswordAndPruned)
{
    test::TestEnv env;
    const QString file = HealthBook::FileIn(env.path()), old = env.path() + "/health.json";
    // An older book: the same webcam with and without credentials.
    test::WriteAll(old, R"({"webcams": {
        "http://old.example/a.jpg": {"failuresInARow": 1, "lastAttempt": "2026-12-07 02:00:00"},
        "http://u:s3cret@old.example/a.jpg": {"failuresInARow": 3, "lastAttempt": "2026-12-07 03:00:00"},
        "http://gone.example/b.jpg": {"failuresInARow": 2}, "http://stay.example/c.jpg": {"failuresInARow": 4}}})");
    const mode_t umask = ::umask(0);
    HealthBook book;
    book.load(file);
    ::umask(umask);
    EXPECT_EQ(test::ReadAll(old), "<missing>");
    EXPECT_TRUE(QFile::exists(old + ".imported"));
    HealthBook other;
    other.load(file);
    const auto failures = [](const HealthBook &b, const char *url) { return b.find(url) ? b.find(url)->failuresInARow : -1; };
    EXPECT_EQ(failures(other, "http://x:y@old.example/a.jpg"), 3) << "the later fetch's record stays";
    book.move("http://u:s3cret@old.example/a.jpg", "http://new.example/a.jpg");
    book.move("http://never.example/x.jpg", "http://stay.example/c.jpg");  // nothing to move
    EXPECT_EQ(book.find("http://old.example/a.jpg"), nullptr);
    {
        HealthBook show;  // its end waits for the pruning
        show.load(file);
        show.beginShow();  // as the show does; what it counts stays
        show.entry("http://moved.meanwhile.example/");
        ASSERT_TRUE(show.save("http://moved.meanwhile.example/"));
        show.keepOnly({"http://new.example/a.jpg", "http://p:w@stay.example/c.jpg"});
    }
    for (const HealthBook *b : {&book, &other}) {
        if (b == &other)
            other.load(file);
        EXPECT_EQ(std::make_tuple(b->size(), failures(*b, "http://old.example/a.jpg"),
                                  failures(*b, "http://new.example/a.jpg"), failures(*b, "http://stay.example/c.jpg")),
                  std::make_tuple(3, -1, 3, 4));
    }
    for (const QString &f : QDir(env.path()).entryList({"health.db*"}, QDir::Files)) {
        EXPECT_FALSE(test::ReadAll(env.path() + "/" + f).contains("s3cret")) << f.toStdString();
        EXPECT_EQ(QFile::permissions(env.path() + "/" + f), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
}

} // namespace
