#include "download/CamSchedule.h"

#include <gtest/gtest.h>

using namespace lumetta;

namespace {

const TDateTime Now = EncodeDate(2026, 12, 6) + EncodeTime(12, 0, 0);
const TDateTime Minute = 60 * OneSecond;

QString Line(const QString &refresh, const QString &lastModified, const QString &enabled = "1",
             const QString &autoAdjust = "1")
{
    return QStringList{"General", "cam", "http://c/a.jpg", "", refresh, "00:00:00", "23:59:59", "a.jpg",
                       "2026-12-06 11:00:00", lastModified, enabled, autoAdjust, "0"}.join("||");
}

// "Date" and "Last-Modified" values `age` apart, the server `offsetHours` off.
std::pair<QString, QString> ServerTimes(TDateTime age, int offsetHours = 0)
{
    const QDateTime serverNow = ToQDateTime(Now).addSecs(3600 * offsetHours);
    const auto http = [](const QDateTime &d) { return QLocale::c().toString(d, "ddd, dd MMM yyyy HH:mm:ss +0000"); };
    return {http(serverNow), http(serverNow.addMSecs(-qint64(std::llround(age * SecondsPerDay * 1000))))};
}

TEST(CamSchedule, ReadsDefaultsAndRepairsImpossibleDates)
{
    const CamSchedule bare = ReadCamSchedule("General||||http://c/x.jpg", Now);
    EXPECT_EQ(bare.siteName, "http://c/x.jpg") << "an empty name reads as the URL";
    EXPECT_TRUE(CamScheduleLine(bare, Now).startsWith("General||http://c/x.jpg||")) << "and is stored so";
    EXPECT_DOUBLE_EQ(bare.refreshRate, 5 * OneSecond);
    EXPECT_FALSE(bare.enabled) << "no flag: unticked in the list, so not downloaded either";
    EXPECT_EQ(bare.autoAdjust, 1);
    EXPECT_FALSE(bare.showLastImage);
    EXPECT_DOUBLE_EQ(bare.lastModified, NeverDate());

    CamSchedule future = ReadCamSchedule(
        "G||n||u||||00:01:00||00:00:00||00:00:00||../x.jpg||2030-01-01||2060-01-01||x||y||1", Now);
    EXPECT_DOUBLE_EQ(future.lastDownloadTime, Now) << "a download in the future reads as now";
    EXPECT_DOUBLE_EQ(ReadCamSchedule(Line("00:01:00", "2050-01-01 12:00:00"), EncodeDate(2051, 1, 1)).lastModified,
                     NeverDate());
    EXPECT_DOUBLE_EQ(ReadCamSchedule(Line("00:01:00", "2050-01-01"), EncodeDate(2051, 1, 1)).lastModified,
                     EncodeDate(2050, 1, 1));
    EXPECT_FALSE(future.enabled) << "a flag that is no number reads as the list reads it";
    EXPECT_DOUBLE_EQ(ReadCamSchedule(Line("00:01:00", "2026-12-06 13:00:00"), Now).lastModified, Now)
        << "a picture from the future (a clock set back) reads as now";
    const CamSchedule window = ReadCamSchedule(QString(Line("00:01:00", "")).replace("||00:00:00||23:59:59||",
                                                                                    "||08:00:00||20:00:00||"), Now);
    EXPECT_DOUBLE_EQ(window.startTime, EncodeTime(8, 0, 0));
    EXPECT_DOUBLE_EQ(window.endTime, EncodeTime(20, 0, 0));
    // Whole seconds as a clock shows them: three hours, and a day that rounds to midnight.
    EXPECT_EQ(WholeSeconds(3.0 / 24), 10800);
    EXPECT_EQ(WholeSeconds(1.0 - 1e-9), 0);
    EXPECT_EQ(future.localFilename, "") << "a name leaving the folder counts as empty";
    EXPECT_EQ(ReadCamSchedule(Line("00:01:00", ""), Now).localFilename, "a.jpg");

    future.localFilename = "x.jpg";
    EXPECT_EQ(CamScheduleLine(future, Now),
              "G||n||u||||00:01:00||00:00:00||00:00:00||x.jpg||2026-12-06 12:00:00||2000-01-01||0||1||1");
    CamSchedule moved = ReadCamSchedule(Line("00:01:00", "2026-12-06 11:00:00"), Now);
    moved.imageUrl = "http://new/b.jpg";
    EXPECT_EQ(CamScheduleLine(moved, Now), "General||cam||http://new/b.jpg||||00:01:00||00:00:00||23:59:59||a.jpg||"
                                          "2026-12-06 12:00:00||2026-12-06 11:00:00||1||1||0");
}

TEST(RefreshAdaptation, NewPicture)
{
    RefreshPolicy policy;
    policy.maxRefresh = 0.25;  // 6 hours, so that the 3-hour step is reached
    const auto cam = [](const char *refresh) { return Line(refresh, "2026-12-06 11:00:00"); };
    struct { const char *description; QString line; TDateTime age, refresh; int autoAdjust = 1; bool disabled = false;
             int offsetHours = 0; bool lastModifiedSent = true; } const cases[] = {
        {"10-minute webcam, 2-minute-old picture: 0.7 of the interval", cam("00:10:00"), 2 * Minute, 7 * Minute},
        {"never below the picture's age", cam("00:10:00"), 20 * Minute, 20 * Minute},
        {"a server clock two hours off gives the same age", cam("00:10:00"), 2 * Minute, 7 * Minute, 1, false, 2},
        {"at the maximum: half the display time, raised to the minimum", cam("06:00:00"), 0, 5 * OneSecond},
        {"no Last-Modified: adaptive without it, the picture counts as new", cam("00:01:00"), 0, 48 * OneSecond, 2,
         false, 0, false},
        // The factor steps at 5, 15, 30 minutes, 1 and 3 hours.
        {"a 5-minute webcam: 0.7", cam("00:05:00"), 0, 210 * OneSecond},
        {"a 15-minute webcam: 0.6", cam("00:15:00"), 0, 9 * Minute},
        {"a 29.5-minute webcam: still 0.6", cam("00:29:30"), 0, 1062 * OneSecond},
        {"a 30-minute webcam: 0.5 from the step on", cam("00:30:00"), 0, 15 * Minute},
        {"a 58-minute webcam: 0.5, not yet the hour's 0.4", cam("00:58:00"), 0, 29 * Minute},
        {"a 1-hour webcam: 0.4", cam("01:00:00"), 0, 24 * Minute},
        {"a 3.5-hour webcam, longest refresh 6 hours: 0.25", cam("03:30:00"), 0, 3150 * OneSecond},
        {"a fixed interval stays", Line("00:10:00", "2026-12-06 11:00:00", "1", "0"), 2 * Minute, 10 * Minute, 0},
        {"a picture 4 days old is slow and disables the webcam", Line("00:10:00", "2026-12-01"), 4.0, 0.5, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        const auto [date, modified] = ServerTimes(c.age, c.offsetHours);
        const Adaptation a = AdaptToNewPicture(ReadCamSchedule(c.line, Now), policy, Now, date,
                                               c.lastModifiedSent ? modified : QString(), 0);
        EXPECT_NEAR(a.refreshRate, c.refresh, OneSecond / 1000);
        EXPECT_NEAR(a.lastModified, Now - c.age, OneSecond / 1000);
        EXPECT_EQ(a.autoAdjust, c.autoAdjust);
        EXPECT_EQ(a.disable, c.disabled);
    }
}

TEST(RefreshAdaptation, NoNewPicture)
{
    RefreshPolicy policy;
    struct { const char *description; QString line; TDateTime refresh; bool disabled; bool failed = false;
             TDateTime retryIn = 0; /* a failed reply's wait */ } const cases[] = {
        {"widens to the picture's age, no wait", Line("00:01:00", "2026-12-06 11:40:00"), 20 * Minute, false, true},
        {"raised to the minimum", Line("00:01:00", "2026-12-06 11:59:58"), 5 * OneSecond, false},
        {"lowered to the maximum", Line("00:01:00", "2026-12-06 02:00:00"), 3.0 / 24, false},
        {"older than a day: the slow interval", Line("00:01:00", "2026-12-04"), 0.5, false},
        {"4 days unchanged: disabled", Line("00:01:00", "2026-12-02"), 0.5, true},
        {"never fetched: slow and disabled at once", Line("00:00:05", ""), 0.5, true},
        {"an already disabled webcam is not disabled again", Line("00:01:00", "2026-12-02", "0"), 0.5, false},
        {"a fixed interval is left alone", Line("00:01:00", "2026-12-02", "1", "0"), Minute, false},
        {"failed: waits the age", Line("00:00:05", "2026-12-06 11:40", "1", "0"), 5 * OneSecond, 0, 1, 20 * Minute},
        {"... at most 3 h", Line("00:00:05", "2026-12-02", "1", "0"), 5 * OneSecond, false, true, 3.0 / 24},
        {"... at least its interval", Line("00:30:00", "2026-12-06 11:59", "1", "0"), 30 * Minute, 0, 1, 30 * Minute},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.description);
        const Adaptation a = AdaptWithoutNewPicture(ReadCamSchedule(c.line, Now), policy, Now, c.failed);
        EXPECT_NEAR(a.refreshRate, c.refresh, OneSecond / 1000);
        EXPECT_EQ(a.disable, c.disabled);
        EXPECT_NEAR(a.retryAfter, c.retryIn, OneSecond / 1000);
    }
}

TEST(RefreshAdaptation, AdvertisementsAndRelocations)
{
    const AdHeaders ads = ReadAdHeaders({"HTTP/1.0 200 OK", "X-CamAd: 1", "X-AdUrl: http://ad.example/", "X-Msg: Hi"});
    EXPECT_TRUE(ads.camAd);
    EXPECT_FALSE(ads.camAdultAd);
    EXPECT_EQ(ads.link, "http://ad.example/");
    EXPECT_EQ(ads.message, "Hi");
    EXPECT_TRUE(ReadAdHeaders({"HTTP/1.0 200 OK", "X-CamAAd: 1"}).camAdultAd);

    const QStringList moved{"HTTP/1.0 302 Found", "Date: a", "Location: http://new.example/b.JPG",
                            "HTTP/1.0 200 OK", "Date: b"};
    EXPECT_EQ(FinalResponseHeader(moved), QStringList({"HTTP/1.0 200 OK", "Date: b"}));
    EXPECT_EQ(FinalResponseHeader({"HTTP/1.0 302 Found", "HTTP/1.0 200 OK"}), QStringList{"HTTP/1.0 200 OK"});
    const auto hop = [](const QString &location, const char *status = "301 Moved") {
        return QStringList{QStringLiteral("HTTP/1.1 ") + status, "Location: " + location};
    };
    struct { const char *description; QString url; QStringList header; QString stored; } const cases[] = {
        {"a permanent move is kept", "http://old/a.jpg", hop("http://new/b.JPG"), "http://new/b.JPG"},
        {"a temporary one is asked again", "http://old/latest.jpg", moved, "http://old/latest.jpg"},
        {"a chain: the permanent hops (308 too) before the first temporary one", "http://old/a.jpg",
         hop("http://x/b.jpg") + hop("http://y/c.jpg", "308 P") + hop("http://z/d.jpg", "302 Found"), "http://y/c.jpg"},
        {"only from a JPEG URL", "http://old/a.cgi", hop("http://x/b.jpg"), "http://old/a.cgi"},
        {"only to a JPEG URL", "http://old/a.jpg", hop("http://x/b.png"), "http://old/a.jpg"},
        {"no text that would split the record", "http://old/a.jpg", hop("http://x/a||b.jpg"), "http://old/a.jpg"},
        {"a path on the same server keeps the password", "http://cam:s3cret@host:8080/open/same.jpg",
         hop("/cam/snap.jpg"), "http://cam:s3cret@host:8080/cam/snap.jpg"},
        {"the same origin, its default port spelled out", "http://cam:pw@Host/a.jpg", hop("HTTP://host:80/b.jpg"),
         "HTTP://cam:pw@host:80/b.jpg"},
        {"another port is another server", "http://cam:pw@host/a.jpg", hop("http://host:81/b.jpg"),
         "http://host:81/b.jpg"},
        {"so is https", "http://cam:pw@host/a.jpg", hop("https://host/b.jpg"), "https://host/b.jpg"},
        {"a path after a move to another server stays there, without the password", "https://cam:pw@host/a.jpg",
         hop("https://other/b.jpg") + hop("/c.jpg"), "https://other/c.jpg"},
        {"credentials a server names are not ours", "http://host/a.jpg", hop("http://u:p@x/b.jpg"), "http://x/b.jpg"},
        {"a path relative to the folder is not kept", "http://old/a.jpg", hop("b.jpg"), "http://old/a.jpg"},
        {"nor one naming a server without a scheme", "http://old/a.jpg", hop("//x/b.jpg"), "http://old/a.jpg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RelocatedImageUrl(c.url, c.header), c.stored) << c.description;
}

TEST(ServerReach, AFailureBeforeAnyServerCountsOnlyWhileOthersAnswer)
{
    ServerReach reach;
    EXPECT_TRUE(reach.judgesWebcam(true, 0)) << "its own server answered";
    EXPECT_FALSE(reach.judgesWebcam(false, 0)) << "offline from the start";
    reach.reached(1000);
    EXPECT_TRUE(reach.judgesWebcam(false, 1000 + ServerReach::WindowMs));
    EXPECT_FALSE(reach.judgesWebcam(false, 1001 + ServerReach::WindowMs)) << "offline again";
}

} // namespace
