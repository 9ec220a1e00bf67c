#include "download/ImageFetch.h"
#include "download/PictureValidators.h"
#include "net/HttpResponseParser.h"

#include "common/Errors.h"
#include "support/TestTime.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedServer.h"
#include "support/TestResolver.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <utility>

using namespace lumetta;
using lumetta::test::ScriptedServer;
using lumetta::test::ServerScript;

namespace {

QByteArray ReadFile(const QString &path) { return test::ReadAll(path, {}); }
using test::WriteAll;

QByteArray Sample(const char *name)
{
    return ReadFile(QStringLiteral(LUMETTA_TEST_DATA "/ok/") + QLatin1String(name));
}

const QByteArray Jpeg = Sample("jpeg_progressive_200x150.jpg");
const QByteArray OtherJpeg = Sample("jpeg_exif_thumbnail_before_frame_640x480.jpg");
const QByteArray Gif = Sample("gif89a_320x240_256_colour_table.gif");
const QByteArray Png = Sample("png_rgb_type2_300x200.png");

QByteArray Response(const QByteArray &statusLine, const QByteArray &contentType, const QByteArray &body)
{
    QByteArray r = statusLine + "\r\n";
    if (!contentType.isEmpty())
        r += "Content-Type: " + contentType + "\r\n";
    return r + "\r\n" + body;
}

ServerScript Reply(const QByteArray &bytes)
{
    return ServerScript().readRequest().send(bytes);
}


QByteArray ChunkedResponse(const QByteArray &contentType, const QByteArray &chunks)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks;
}

// Half of body, though the header announces all of it.
QByteArray ShortResponse(const QByteArray &contentType, const QByteArray &body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(body.size() / 2);
}

QByteArray Mjpeg(const QByteArray &part, bool withLength, const QByteArray &partType = "image/jpeg")
{
    QByteArray out = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=--cam\r\n\r\n--cam\r\n";
    if (!partType.isEmpty())
        out += "Content-Type: " + partType + "\r\n";
    if (withLength)
        out += "Content-Length: " + QByteArray::number(part.size()) + "\r\n";
    return out + "\r\n" + part + "\r\n--cam\r\n\r\nnext";
}

class ImageFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(Jpeg.isEmpty());
        ASSERT_FALSE(Gif.isEmpty());
        SetMainWindowHttpDefaults(http);
        fetch.OnAdminHeader = [this](const QStringList &lines) { memo = lines; };
        fetch.OnTimedOut = [this] {
            ++timeOuts;
            logAtTimeOut = ReadFile(log.fileName());
            elapsedAtTimeOut = time.elapsed();
        };
        // Guards against a hang only; every time limit runs on test time.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] {
            watchdogFired = true;
            http.Abort();
        });
        watchdog.start(20000);
    }
    void TearDown() override { EXPECT_FALSE(watchdogFired) << "a fetch never ended"; }

    // Moves test time from inside the fetch's wait, once the client's
    // handler that asked for it has returned.
    void advanceSoon(qint64 ms)
    {
        QMetaObject::invokeMethod(&http, [this, ms] { time.advance(ms); }, Qt::QueuedConnection);
    }

    QString path(const QString &name) const { return dir.path() + u'/' + name; }

    QTemporaryDir dir;
    QString appPath = dir.path() + u'/';
    bool debugMode = true;
    DebugLog log{[this] { return debugMode; }, appPath};
    FetchSettings settings;
    THttpCli http;
    TestTimeSource time;
    ImageFetch fetch{http, appPath, [this] { return settings; }, &log, time};
    QStringList memo{"not cleared"};
    int timeOuts = 0;
    QByteArray logAtTimeOut;
    qint64 elapsedAtTimeOut = -1;
    QTimer watchdog;
    bool watchdogFired = false;
};

// ---------------------------------------------------------------- GetCamImage

struct CamCase {
    const char *description;
    QList<QByteArray> responses;  // one per connection
    QByteArray before;            // destination beforehand; empty: none
    bool result;
    QByteArray after;             // destination afterwards; empty: none
    int requestDoneError = 0;
    bool reset = false;           // the last connection ends with a reset
};

void PrintTo(const CamCase &c, std::ostream *os) { *os << c.description; }

class CamImage : public ImageFetchTest, public ::testing::WithParamInterface<CamCase> {};

TEST_P(CamImage, ResultAndDestination)
{
    const CamCase &c = GetParam();
    ScriptedServer server;
    for (qsizetype i = 0; i < c.responses.size(); ++i) {
        ServerScript script = Reply(c.responses[i]);
        if (c.reset && i == c.responses.size() - 1)
            script.reset();
        server.addConnection(script);
    }
    const QString destination = path("cam.jpg");
    if (!c.before.isEmpty())
        WriteAll(destination, c.before);
    const FetchResult result = fetch.GetCamImage(server.url("/cams/cam.jpg"), destination, 30);
    EXPECT_EQ(result.ok, c.result) << result.failure.toStdString();
    EXPECT_EQ(result.failure.isEmpty(), c.result) << result.failure.toStdString();
    EXPECT_EQ(http.RequestDoneError(), c.requestDoneError);
    if (c.requestDoneError != 0) {
        EXPECT_EQ(result.failure, http.ReasonPhrase());
    }
    EXPECT_EQ(ReadFile(destination), c.after);
    EXPECT_EQ(QFileInfo::exists(destination), !c.after.isEmpty());
    const QString header = result.header;
    EXPECT_EQ(header, HeaderText(http.RcvdHeader()));
    if (!c.responses.isEmpty() && c.responses.first().startsWith("HTTP/")) {
        EXPECT_TRUE(header.startsWith(QString::fromLatin1(c.responses.first().left(c.responses.first().indexOf('\r')))
                                      + "\r\n"));
    }
    EXPECT_EQ(memo, http.RcvdHeader());
    EXPECT_EQ(fetch.TimeOutTimer.Interval(), 0);
    EXPECT_EQ(http.RcvdStream, nullptr);
    EXPECT_EQ(ReadFile(log.fileName()), "8 - GetCamImage\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CamImage,
    ::testing::Values(
        CamCase{"new JPEG replaces the old picture", {Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)}, Gif, true, Jpeg},
        CamCase{"new GIF, no picture before", {Response("HTTP/1.1 200 OK", "image/gif", Gif)}, "", true, Gif},
        CamCase{"same bytes as stored: no new picture, file rewritten alike",
                {Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)}, Jpeg, false, Jpeg},
        CamCase{"content type without image/", {Response("HTTP/1.0 200 OK", "text/html", Jpeg)}, Gif, false, Gif},
        CamCase{"Image/JPEG is not image/", {Response("HTTP/1.0 200 OK", "Image/JPEG", Jpeg)}, Gif, false, Gif},
        CamCase{"no content type", {Response("HTTP/1.0 200 OK", "", Jpeg)}, Gif, false, Gif},
        CamCase{"PNG body under image/jpeg", {Response("HTTP/1.0 200 OK", "image/jpeg", Png)}, Gif, false, Gif},
        CamCase{"empty body", {Response("HTTP/1.0 200 OK", "image/jpeg", "")}, Gif, false, Gif},
        CamCase{"304 with a picture", {Response("HTTP/1.0 304 Not Modified", "image/jpeg", OtherJpeg)}, Jpeg, false,
                Jpeg},
        CamCase{"404 with a picture", {Response("HTTP/1.0 404 Not Found", "image/jpeg", OtherJpeg)}, Jpeg, false, Jpeg},
        CamCase{"relocated, picture from the second server",
                {"HTTP/1.0 302 Found\r\nLocation: /elsewhere.jpg\r\n\r\n", Response("HTTP/1.0 200 OK", "image/jpeg", OtherJpeg)},
                Jpeg, true, OtherJpeg},
        CamCase{"garbage instead of a reply", {QByteArray("\0\xff\r\n\n\n:::\x7f", 10) + Jpeg}, Gif, false, Gif},
        CamCase{"body shorter than its Content-Length, then closed", {ShortResponse("image/jpeg", Jpeg)}, Gif, false,
                Gif, httperr::CutShort},
        CamCase{"body shorter than its Content-Length, then reset", {ShortResponse("image/jpeg", Jpeg)}, Gif, false, Gif,
                wsa::ConnReset, true},
        CamCase{"chunked JPEG is stored without its chunk lines", {ChunkedResponse("image/jpeg", EncodeChunked(Jpeg))}, Gif,
                true, Jpeg},
        CamCase{"MJPEG stream: its first picture, by the part's length", {Mjpeg(Jpeg, true)}, Gif, true, Jpeg},
        CamCase{"MJPEG stream: its first picture, up to the boundary", {Mjpeg(Jpeg, false, "")}, Gif, true, Jpeg},
        CamCase{"MJPEG stream whose part is a web page", {Mjpeg(Jpeg, true, "text/html")}, Gif, false, Gif},
        CamCase{"MJPEG stream cut in its first picture", {Mjpeg(Jpeg, true).left(400)}, Gif, false, Gif,
                httperr::StreamCut},
        CamCase{"chunked JPEG with a malformed last chunk",
                {ChunkedResponse("image/jpeg", EncodeChunked(Jpeg).replace("\r\n0\r\n\r\n", "\r\nzz\r\n\r\n"))}, Gif, false,
                Gif, httperr::BadChunk}));

TEST_F(ImageFetchTest, SameJpegTwice)
{
    ScriptedServer server;
    server.setDefaultScript(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
    const QString destination = path("snap.jpg");
    EXPECT_TRUE(fetch.GetCamImage(server.url("/snap.jpg"), destination, 0).ok);
    const FetchResult again = fetch.GetCamImage(server.url("/snap.jpg"), destination, 0);
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.failure, "The webcam still shows the last picture");
    EXPECT_EQ(ReadFile(destination), Jpeg);
    EXPECT_EQ(ReadFile(fetch.TempImageFile()), Jpeg);  // left on disk for the next fetch
}

TEST_F(ImageFetchTest, LocalFailuresLeaveTheDestination)
{
    quint16 closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    const QString destination = path("cam.jpg");
    WriteAll(destination, Gif);
    for (const QString &url : {QStringLiteral("http://nosuchhost.invalid/x.jpg"),
                               QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(closedPort)}) {
        const FetchResult result = fetch.GetCamImage(url, destination, 10);
        EXPECT_FALSE(result.ok) << url.toStdString();
        EXPECT_EQ(result.header, "") << url.toStdString();
        EXPECT_FALSE(result.failure.isEmpty()) << url.toStdString();
        EXPECT_EQ(ReadFile(destination), Gif) << url.toStdString();
    }
}

// A full disk that cuts the downloaded picture: the cut copy is no new
// picture and never replaces the stored one. Run in a child whose files
// cannot grow past the limit; the server is the child's own.
TEST_F(ImageFetchTest, PictureCutByAFullDiskIsNotKept)
{
    const QString destination = path("cam.jpg");
    WriteAll(destination, Gif);
    const test::ChildOutcome child = test::RunWithFileSizeLimit(Jpeg.size() / 2, [&](QString &text) {
        ScriptedServer server;
        server.addConnection(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
        text = fetch.GetCamImage(server.url("/cam.jpg"), destination, 30).ok ? "new picture" : "no picture";
        return 0;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.text.toStdString(), "no picture");
    EXPECT_TRUE(ReadFile(destination) == Gif) << "the stored picture stays";
}

// A reply past any picture's size is ended at the limit: neither fetch
// keeps it, and the disk gets no more than the limit.
TEST_F(ImageFetchTest, ReplyBeyondTheDownloadLimitIsEndedAndNotKept)
{
    const QByteArray megabyte(1 << 20, 'x');
    ServerScript script;
    script.readRequest().send("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                              + QByteArray::number(MaxDownloadBytes * 4) + "\r\n\r\n\xff\xd8\xff");
    for (qint64 sent = 0; sent <= MaxDownloadBytes; sent += megabyte.size())
        script.send(megabyte);
    script.hang();
    const QString destination = path("cam.jpg");
    WriteAll(destination, Gif);
    for (const bool wholeFile : {false, true}) {
        ScriptedServer server;
        server.addConnection(script);
        const FetchResult result = wholeFile ? fetch.GetUrlToFile(server.url("/cam.jpg"), destination, 0)
                                             : fetch.GetCamImage(server.url("/cam.jpg"), destination, 0);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.failure, "The reply is larger than 64 MB, more than any picture or list");
        EXPECT_TRUE(ReadFile(destination) == Gif);
        EXPECT_LE(QFileInfo(fetch.TempImageFile()).size(), MaxDownloadBytes);
    }
}

// Links planted under the working files and a picture's name point out of
// the folder: the server's body never reaches their targets.
TEST_F(ImageFetchTest, PlantedLinksAreReplacedNeverWrittenThrough)
{
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.path() + "/victim";
    WriteAll(outside, "keep");
    const QString picture = path("cam.jpg"), list = path("temp.txt");
    for (const QString &name : {fetch.TempImageFile(), picture, list, list + ".part"})
        ASSERT_TRUE(QFile::link(outside, name));
    ScriptedServer server;
    server.addConnection(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
    server.addConnection(Reply(Response("HTTP/1.0 200 OK", "text/plain", "a||b||c\r\n")));
    EXPECT_TRUE(fetch.GetCamImage(server.url("/cam.jpg"), picture, 10).ok);
    EXPECT_TRUE(fetch.GetUrlToFile(server.url("/list.txt"), list, 10).ok);
    EXPECT_EQ(ReadFile(outside), "keep");
    for (const QString &name : {fetch.TempImageFile(), picture, list})
        EXPECT_FALSE(QFileInfo(name).isSymLink()) << name.toStdString();
    EXPECT_TRUE(ReadFile(picture) == Jpeg);
    EXPECT_EQ(ReadFile(list), "a||b||c\r\n");
}

TEST_F(ImageFetchTest, EmptyUrlDoesNothing)
{
    EXPECT_FALSE(fetch.GetCamImage("   ", path("cam.jpg"), 10).ok);
    EXPECT_FALSE(QFileInfo::exists(fetch.TempImageFile()));
    EXPECT_EQ(ReadFile(log.fileName()), "1 - GetCamImage start\r\n");
    EXPECT_EQ(memo, QStringList{"not cleared"});
}

TEST_F(ImageFetchTest, TempFileThatCannotBeCreated)
{
    ASSERT_TRUE(QDir().mkpath(fetch.TempImageFile()));  // a folder where the file should go
    ScriptedServer server;
    const FetchResult result = fetch.GetCamImage(server.url("/x.jpg"), path("cam.jpg"), 10);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.failure.isEmpty());
    EXPECT_EQ(ReadFile(log.fileName()), "3 - GetCamImage\r\n");
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(http.RcvdStream, nullptr);
}

TEST_F(ImageFetchTest, DestinationThatCannotBeReplacedIsIgnored)
{
    ScriptedServer server;
    server.addConnection(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
    const QString destination = path("taken.jpg");
    ASSERT_TRUE(QDir().mkpath(destination));
    EXPECT_NO_THROW(EXPECT_TRUE(fetch.GetCamImage(server.url("/x.jpg"), destination, 10).ok));
    EXPECT_TRUE(QFileInfo(destination).isDir());
}

// The Referer is the webcam's URL up to its last slash, without the user
// information; a picture is always asked for fresh.
TEST_F(ImageFetchTest, CredentialsOfACamUrlReachOnlyItsOwnServer)
{
    lumetta::test::TestResolver resolver;
    resolver.map("cam.example").map("other.example");
    http.setResolver(&resolver);
    ScriptedServer cam;
    ScriptedServer other;
    cam.addConnection(
        Reply("HTTP/1.0 302 Found\r\nLocation: http://other.example:" + QByteArray::number(other.port()) + "/b.jpg\r\n\r\n"));
    other.addConnection(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
    other.addConnection(Reply(Response("HTTP/1.0 200 OK", "text/plain", "list")));
    const FetchResult image =
        fetch.GetCamImage(QStringLiteral("http://user:secret@cam.example:%1/cams/a.jpg").arg(cam.port()), path("cam.jpg"), 10);
    EXPECT_TRUE(image.ok) << image.failure.toStdString();
    // The next list download keeps the Referer the image fetch left.
    const FetchResult list = fetch.GetUrlToFile(other.url("/list.txt"), path("list.txt"), 10);
    EXPECT_TRUE(list.ok) << list.failure.toStdString();

    const QList<QByteArray> requests = cam.requests() + other.requests();
    ASSERT_EQ(requests.size(), 3);
    // Only the webcam's own server learns them, as Authorization.
    EXPECT_TRUE(requests[0].contains("\r\nAuthorization: Basic " + QByteArray("user:secret").toBase64() + "\r\n"));
    EXPECT_TRUE(requests[0].contains("\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"));
    const QByteArray referer = "\r\nReferer: http://cam.example:" + QByteArray::number(cam.port()) + "/cams/\r\n";
    for (const QByteArray &request : requests) {
        EXPECT_FALSE(request.contains("user") || request.contains("secret")) << request.toStdString();
        EXPECT_TRUE(request.contains(referer)) << request.toStdString();
    }
    for (const QByteArray &request : other.requests())
        EXPECT_FALSE(request.contains("Authorization")) << request.toStdString();
    EXPECT_FALSE(http.Reference.contains("secret"));
}

// ---------------------------------------------------------------- validators

TEST_F(ImageFetchTest, ValidatorsAskOnlyForAChangedPicture)
{
    const QByteArray lastModified = "Last-Modified: Mon, 07 Dec 2026 01:02:03 GMT\r\n";
    const QByteArray etag = "ETag: W/\"v1\"\r\n";
    const QByteArray notModified = "HTTP/1.0 304 Not Modified\r\nContent-Type: image/jpeg\r\n\r\n" + OtherJpeg;
    auto picture = [](const QByteArray &extra, const QByteArray &body) {
        return "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n" + extra + "\r\n" + body;
    };
    struct Case {
        const char *description;
        QByteArray firstExtra;
        QByteArray second;
        QByteArray sent;  // the conditional lines of the second request
        bool result, unchanged;  // a 304 or the same bytes: the picture held stands
        QByteArray after;
        std::function<void(const QString &destination)> between = nullptr;
        QString secondPath = "/cam.jpg";
    };
    const Case cases[] = {
        {"ETag, 304 with a body", etag, notModified, "If-None-Match: W/\"v1\"\r\n", false, true, Jpeg},
        {"Last-Modified as the server wrote it", lastModified, notModified,
         "If-Modified-Since: Mon, 07 Dec 2026 01:02:03 GMT\r\n", false, true, Jpeg},
        {"both", etag + lastModified, notModified,
         "If-Modified-Since: Mon, 07 Dec 2026 01:02:03 GMT\r\nIf-None-Match: W/\"v1\"\r\n", false, true, Jpeg},
        {"a server ignoring them sends the same picture", etag, picture(etag, Jpeg), "If-None-Match: W/\"v1\"\r\n",
         false, true, Jpeg},
        {"a server ignoring them sends a new picture", etag, picture("ETag: \"v2\"\r\n", OtherJpeg),
         "If-None-Match: W/\"v1\"\r\n", true, false, OtherJpeg},
        {"none without validators", "", picture(etag, OtherJpeg), "", true, false, OtherJpeg},
        {"none when the picture is gone", etag, picture(etag, OtherJpeg), "", true, false, OtherJpeg,
         [](const QString &d) { QFile::remove(d); }},
        {"none for another URL", etag, picture(etag, OtherJpeg), "", true, false, OtherJpeg, nullptr, "/other.jpg"},
        {"none from a garbled file", etag, picture(etag, OtherJpeg), "", true, false, OtherJpeg,
         [](const QString &d) { test::WriteAll(ValidatorsFileOf(d), "URL: x\r\nETag \"v1\"\r\n"); }},
        {"none through a planted link", etag, picture(etag, OtherJpeg), "", true, false, OtherJpeg,
         [](const QString &d) {
             QFile::rename(ValidatorsFileOf(d), d + ".elsewhere");
             QFile::link(d + ".elsewhere", ValidatorsFileOf(d));
         }},
        {"none from an oversized file", etag, picture(etag, OtherJpeg), "", true, false, OtherJpeg,
         [](const QString &d) {
             QFile f(ValidatorsFileOf(d));
             ASSERT_TRUE(f.open(QIODevice::Append));
             for (int i = 0; i < 100; ++i)
                 f.write("X-Pad: " + QByteArray(100, 'x') + "\r\n");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.addConnection(Reply(picture(c.firstExtra, Jpeg)));
        server.addConnection(Reply(c.second));
        const QString destination = path("cam.jpg");
        QFile::remove(destination);
        ASSERT_TRUE(fetch.GetCamImage(server.url("/cam.jpg"), destination, 10).ok);
        if (c.between)
            c.between(destination);
        const FetchResult result = fetch.GetCamImage(server.url(c.secondPath), destination, 10);
        EXPECT_EQ(result.ok, c.result) << result.failure.toStdString();
        EXPECT_EQ(result.unchanged, c.unchanged);
        EXPECT_TRUE(result.reachedServer);
        EXPECT_EQ(ReadFile(destination), c.after);
        ASSERT_EQ(server.requests().size(), 2);
        const QByteArray request = server.requests()[1];
        const qsizetype from = request.indexOf("Cache-Control: no-cache\r\n") + 25;
        EXPECT_EQ(request.mid(from), c.sent + "\r\n") << request.constData();
        EXPECT_TRUE(http.IfNoneMatch.isEmpty() && http.ModifiedSinceText.isEmpty());
    }
}

// ---------------------------------------------------------------- private CA

TEST_F(ImageFetchTest, ExtraCaFileIsTrustedAndAWrongOneRefused)
{
    lumetta::test::TestResolver resolver;
    resolver.map("lumetta.test");
    http.setResolver(&resolver);
    QByteArray certificate, key, otherCertificate, otherKey;
    ASSERT_TRUE(QDir().mkpath(path("a")) && QDir().mkpath(path("b")));
    ASSERT_TRUE(lumetta::test::MakeTestCertificate(path("a"), "lumetta.test", certificate, key));
    ASSERT_TRUE(lumetta::test::MakeTestCertificate(path("b"), "lumetta.test", otherCertificate, otherKey));
    test::WriteAll(path("right.pem"), certificate);
    test::WriteAll(path("wrong.pem"), otherCertificate);
    test::WriteAll(path("garbled.pem"), "-----BEGIN CERTIFICATE-----\nnot base64\n");
    struct Case {
        const char *description;
        QString caFile;
        bool ok;
        QString named;  // in the failure
    };
    const Case cases[] = {
        {"its own CA", path("right.pem"), true, ""},
        {"another CA", path("wrong.pem"), false, "TLS handshake failed: "},
        {"no CA file", "", false, "self-signed"},
        {"a file without certificates", path("garbled.pem"), false, "holds no PEM certificate"},
        {"a file that is not there", path("none.pem"), false, "cannot be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.setTls(certificate, key);
        server.addConnection(ServerScript().startTls().readRequest().send(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
        settings.caFile = c.caFile;
        QFile::remove(path("cam.jpg"));
        const FetchResult result =
            fetch.GetCamImage(QStringLiteral("https://lumetta.test:%1/cam.jpg").arg(server.port()), path("cam.jpg"), 10);
        EXPECT_EQ(result.ok, c.ok) << result.failure.toStdString();
        EXPECT_TRUE(result.failure.contains(c.named)) << result.failure.toStdString();
        EXPECT_EQ(ReadFile(path("cam.jpg")), c.ok ? Jpeg : QByteArray());
    }
}

// ---------------------------------------------------------------- time limit

TEST_F(ImageFetchTest, TimeLimitCoversTheWholeExchange)
{
    struct Case {
        const char *description;
        QList<ServerScript> scripts;
        qint64 perRequest;   // test time moved as each request goes out
        qint64 perBodyByte;  // ... and for each body byte that arrives
        bool urlToFile = false;
        int timeOut = 1;  // the setting, seconds
        qint64 limit = 1000;
    };
    ServerScript headerTrickle = ServerScript().readRequest().send("HTTP/1.0 200 OK\r\n");
    for (int i = 0; i < 20; ++i)
        headerTrickle.send("X-Line: 1\r\n").awaitRead();
    headerTrickle.hang();
    ServerScript trickle = ServerScript().readRequest().send("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n");
    for (int i = 0; i < 20; ++i)
        trickle.send("x").awaitRead();
    trickle.hang();
    const Case cases[] = {
        {"server that never answers", {ServerScript().readRequest().hang()}, 1000, 0},
        {"body that keeps trickling in", {trickle}, 100, 300},
        {"relocation to a server that never answers",
         {Reply("HTTP/1.0 302 Found\r\nLocation: /next.jpg\r\n\r\n"), ServerScript().readRequest().hang()}, 600, 0},
        {"GetUrlToFile from a server that never answers", {ServerScript().readRequest().hang()}, 1000, 0, true},
        {"no limit set: a picture ends at its bound", {headerTrickle}, UnsetPictureTimeOutSeconds * 1000, 0, false, 0,
         UnsetPictureTimeOutSeconds * 1000},
        {"no limit set: a list ends at its bound", {headerTrickle}, UnsetFileTimeOutSeconds * 1000, 0, true, 0,
         UnsetFileTimeOutSeconds * 1000},
    };
    qint64 perRequest = 0;
    qint64 perBodyByte = 0;
    http.OnStateChange = [&](THttpCli *s) {
        if (s->State() == httpWaitingHeader)
            advanceSoon(perRequest);
    };
    http.OnDocData = [&](THttpCli *, const char *, qint64 length) { advanceSoon(perBodyByte * length); };
    for (const Case &c : cases) {
        ScriptedServer server;
        for (const ServerScript &s : c.scripts)
            server.addConnection(s);
        const QString destination = path("cam.jpg");
        WriteAll(destination, Gif);
        timeOuts = 0;
        perRequest = c.perRequest;
        perBodyByte = c.perBodyByte;
        const qint64 start = time.elapsed();
        const FetchResult result = c.urlToFile
                                       ? fetch.GetUrlToFile(server.url("/list.txt"), path("list.txt"), c.timeOut)
                                       : fetch.GetCamImage(server.url("/cam.jpg"), destination, c.timeOut);
        EXPECT_FALSE(result.ok) << c.description;
        EXPECT_EQ(timeOuts, 1) << c.description;
        // Neither early nor late, and data arriving does not restart it.
        EXPECT_EQ(elapsedAtTimeOut - start, c.limit) << c.description;
        EXPECT_EQ(result.failure, "Connection aborted on request") << c.description;
        if (!c.urlToFile) {
            EXPECT_EQ(logAtTimeOut, "4 - GetCamImage\r\n") << c.description;
        }
        EXPECT_EQ(ReadFile(destination), Gif) << c.description;
        EXPECT_EQ(fetch.TimeOutTimer.Interval(), 0) << c.description;
        EXPECT_EQ(time.activeTimers(), 0) << c.description;
        EXPECT_EQ(http.State(), httpReady) << c.description;
    }
}

// ---------------------------------------------------------------- settings

TEST_F(ImageFetchTest, ProxySettingsAreReadAtEachFetch)
{
    ScriptedServer proxy;
    proxy.setDefaultScript(Reply(Response("HTTP/1.0 200 OK", "text/plain", "list")));
    ScriptedServer direct;
    direct.setDefaultScript(Reply(Response("HTTP/1.0 200 OK", "text/plain", "list")));
    struct Step { const char *description; FetchSettings settings; bool viaProxy; };
    const Step steps[] = {
        {"proxy ticked with server and port", {true, "127.0.0.1", proxy.port(), false}, true},
        {"proxy ticked, server and port left empty: the last proxy stays", {true, "  ", 0, false}, true},
        {"proxy unticked: direct", {false, "127.0.0.1", proxy.port(), false}, false},
    };
    for (const Step &s : steps) {
        settings = s.settings;
        const int before = proxy.requests().size();
        EXPECT_TRUE(fetch.GetUrlToFile(direct.url("/list.txt"), path("list.txt"), 10).ok) << s.description;
        EXPECT_EQ(proxy.requests().size() - before, s.viaProxy ? 1 : 0) << s.description;
        if (s.viaProxy) {
            EXPECT_TRUE(proxy.requests().last().startsWith("GET " + direct.url("/list.txt").toLatin1() + " HTTP/1.0\r\n"))
                << s.description;
        }
    }
    EXPECT_EQ(direct.requests().size(), 1);
}

// Port 8088 may be taken on the machine, so no server listens there: the
// client starts with the form's proxy, which a ticked proxy with empty
// fields keeps (the fetch itself is in ProxySettingsAreReadAtEachFetch).
TEST_F(ImageFetchTest, FirstProxyIsTheFormsDefault)
{
    EXPECT_EQ(http.Proxy, "127.0.0.1");
    EXPECT_EQ(http.ProxyPort, "8088");
}

// ---------------------------------------------------------------- GetUrlToFile

TEST_F(ImageFetchTest, GetUrlToFileOutcomes)
{
    struct Case {
        const char *description;
        QByteArray response;
        QString failure;  // empty: the fetch succeeds
        QByteArray file;  // afterwards; beforehand it holds "old list"
        bool reset = false;
    };
    const QByteArray list = "a||b||c\r\n";
    const Case cases[] = {
        {"200 stores the body", Response("HTTP/1.0 200 OK", "text/plain", list), "", list},
        {"404 fails", Response("HTTP/1.0 404 Not Found", "text/html", "missing"), "Not Found", "old list"},
        {"304 fails", Response("HTTP/1.0 304 Not Modified", "", "old"), "Status 304 Not Modified", "old list"},
        {"body shorter than its Content-Length, then closed", ShortResponse("text/plain", list), "HTTP reply cut short",
         "old list"},
        {"body shorter than its Content-Length, then reset", ShortResponse("text/plain", list),
         "Connection reset by peer (Error #10054)", "old list", true},
        {"chunked body is stored decoded", ChunkedResponse("text/plain", EncodeChunked(list)), "", list},
    };
    for (const Case &c : cases) {
        ScriptedServer server;
        ServerScript script = Reply(c.response);
        if (c.reset)
            script.reset();
        server.addConnection(script);
        WriteAll(path("list.txt"), "old list");
        const FetchResult result = fetch.GetUrlToFile(server.url("/list.txt"), path("list.txt"), 10);
        EXPECT_EQ(result.ok, c.failure.isEmpty()) << c.description;
        EXPECT_EQ(result.failure.toStdString(), c.failure.toStdString()) << c.description;
        EXPECT_EQ(ReadFile(path("list.txt")), c.file) << c.description;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter("list.txt"), QStringList{"list.txt"})
            << c.description << ": no working file left behind";
        EXPECT_EQ(result.header, HeaderText(http.RcvdHeader())) << c.description;
    }
}

TEST_F(ImageFetchTest, GetUrlToFileRaisesWhenTheFileCannotBeCreated)
{
    ScriptedServer server;
    EXPECT_THROW((void)fetch.GetUrlToFile(server.url("/x"), path("no/such/folder/x.txt"), 10), FileError);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(http.State(), httpReady);
    // The client is not left marked as in use.
    server.addConnection(Reply(Response("HTTP/1.0 200 OK", "text/plain", "ok")));
    EXPECT_TRUE(fetch.GetUrlToFile(server.url("/x"), path("x.txt"), 10).ok);
}

TEST_F(ImageFetchTest, RefererOfGetUrlToFile)
{
    ScriptedServer server;
    server.setDefaultScript(Reply(Response("HTTP/1.0 200 OK", "text/plain", "ok")));
    http.Reference = "http://previous.example/";
    settings.showingAd = false;
    (void)fetch.GetUrlToFile(server.url("/a"), path("a.txt"), 10);
    settings.showingAd = true;
    (void)fetch.GetUrlToFile(server.url("/b"), path("b.txt"), 10);
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].contains("\r\nReferer: http://previous.example/\r\n"));
    EXPECT_TRUE(requests[1].contains("\r\nReferer: http://Lumetta\r\n"));
}

// ---------------------------------------------------------------- busy

TEST_F(ImageFetchTest, SecondFetchWhileBusyFailsAtOnceAndLeavesTheFirstAlone)
{
    ScriptedServer server;
    server.addConnection(Reply(Response("HTTP/1.0 200 OK", "image/jpeg", Jpeg)));
    settings = {false, "", 0, false};
    const QString destination = path("cam.jpg");
    FetchResult second{true, "untouched", {}};
    FetchResult secondCam{true, {}, {}};
    // Another handler runs while the first fetch waits for its reply.
    bool tried = false;
    http.OnHeaderBegin = [&](THttpCli *) {
        if (std::exchange(tried, true))
            return;
        settings = {true, "127.0.0.1", 1, true};
        second = fetch.GetUrlToFile("http://other.example/list.txt", path("list.txt"), 10);
        secondCam = fetch.GetCamImage("http://other.example/cam.jpg", path("other.jpg"), 10);
    };
    const FetchResult first = fetch.GetCamImage(server.url("/cam.jpg"), destination, 10);
    EXPECT_TRUE(first.ok) << first.failure.toStdString();
    EXPECT_FALSE(second.ok);
    EXPECT_FALSE(secondCam.ok);
    EXPECT_EQ(second.failure, "Another download is still running");
    EXPECT_EQ(secondCam.failure, "Another download is still running");
    EXPECT_EQ(second.header, "");
    EXPECT_FALSE(QFileInfo::exists(path("list.txt")));
    EXPECT_EQ(ReadFile(destination), Jpeg);
    EXPECT_EQ(http.Proxy, "");
    EXPECT_EQ(server.connectionCount(), 1);
}

// ---------------------------------------------------------------- MakeLocalFileName

TEST_F(ImageFetchTest, LocalFileNames)
{
    struct Case {
        const char *description;
        QString url;
        QStringList filesOnDisk;
        QStringList listBefore;
        QString name;
    };
    const Case cases[] = {
        {"last path segment", "http://host/cams/snap.jpg", {}, {}, "snap.jpg"},
        {"name taken on disk gets a number", "http://host/cams/snap.jpg", {"snap.jpg"}, {"snap.jpg"}, "snap-1.jpg"},
        {"numbers used by records are skipped, without case", "http://host/cams/snap.jpg", {"snap.jpg"},
         {"snap.jpg", "SNAP-1.JPG", "snap-2.jpg"}, "snap-3.jpg"},
        {"a number on disk but in no record is taken over", "http://host/snap.jpg", {"snap.jpg", "snap-1.jpg"},
         {"snap.jpg"}, "snap-1.jpg"},
        {"query characters dropped, long base replaced", "http://host/cgi-bin/image.cgi?cam=2", {}, {}, "lumetta.jpg"},
        {"URL ending with a slash", "http://host/live/", {}, {}, "lumetta.jpg"},
        {"upper-case JPEG kept", "http://host/pic.JPEG", {}, {}, "pic.JPEG"},
        {"GIF kept", "http://host/a/anim.gif", {}, {}, "anim.gif"},
        {"other extension gets .jpg", "http://host/a/cam.png", {}, {}, "cam.png.jpg"},
        {"numeric suffix dropped before numbering", "http://host/cam-7.jpg", {"cam-7.jpg"}, {"cam-7.jpg"}, "cam-1.jpg"},
        {"text suffix kept", "http://host/cam-b.jpg", {"cam-b.jpg"}, {}, "cam-b-1.jpg"},
        {"base of 12 characters kept", "http://host/abcdefghijkl.jpg", {}, {}, "abcdefghijkl.jpg"},
        {"base of 13 characters replaced", "http://host/abcdefghijklm.jpg", {}, {}, "lumetta.jpg"},
        {"port as the last segment", "http://host:8080", {}, {}, "8080.jpg"},
        {"backslashes and percent signs", "http://host/a\\b%20c$.jpg", {}, {}, "b20c.jpg"},
        {"only an extension", "http://host/.jpg", {}, {}, "lumetta.jpg"},
        {"empty URL", "", {}, {}, "lumetta.jpg"},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        for (const QString &f : c.filesOnDisk)
            WriteAll(folder.path() + u'/' + f, "x");
        QStringList list = c.listBefore;
        int pumps = 0;
        const QString name = MakeLocalFileName(c.url, folder.path(), list, [&] { ++pumps; });
        EXPECT_EQ(name, c.name) << c.description;
        EXPECT_EQ(list, c.listBefore + QStringList{c.name}) << c.description;
    }
}

} // namespace
