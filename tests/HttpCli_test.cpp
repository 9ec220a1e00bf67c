#include "net/HttpCli.h"
#include "net/HttpResponseParser.h"
#include "platform/Timer.h"

#include "support/ScriptedServer.h"
#include "support/TestResolver.h"

#include "support/TestTime.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace lumetta;
using lumetta::test::ScriptedServer;
using lumetta::test::ServerScript;
using lumetta::test::TestResolver;

namespace {

const QByteArray AcceptLine = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n";
const QByteArray AgentLine = "User-Agent: Mozilla/3.0 (compatible)\r\n";

ServerScript Reply(const QByteArray &bytes)
{
    return ServerScript().readRequest().send(bytes);
}

struct Outcome { bool raised = false; QString message; int code = 0; bool watchdog = false; };

// Runs a synchronous request; a watchdog aborts a request that would never
// end, so a fault fails the test instead of hanging it. The watchdog runs on
// real time but only guards against a hang; it never decides an outcome.
Outcome Fetch(THttpCli &http, THttpRequest rq = httpGET)
{
    Outcome out;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        out.watchdog = true;
        http.Abort();
    });
    watchdog.start(20000);
    try {
        if (rq == httpHEAD)
            http.Head();
        else
            http.Get();
    } catch (const EHttpException &e) {
        out.raised = true;
        out.message = e.message();
        out.code = e.ErrorCode();
    }
    EXPECT_FALSE(out.watchdog) << "request never ended";
    EXPECT_EQ(http.State(), httpReady);
    return out;
}

QString WithPort(QString text, quint16 port)
{
    return text.replace(QLatin1String("{port}"), QString::number(port));
}

class HttpCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.map("cam.example").map("other.example").map("lumetta.test").map("other.test");
        resolver.hangOn("slow.example");
        http.setResolver(&resolver);
        body.open(QIODevice::WriteOnly);
        http.RcvdStream = &body;
        abortTimer.OnTimer = [this] {
            abortTimer.setInterval(0);
            http.Abort();
        };
    }

    void clearBody()
    {
        body.buffer().clear();
        body.seek(0);
    }

    // Aborts the request once ms of test time have passed; the time moves
    // on the next turn of the wait's loop, after the calling handler.
    void abortAfter(int ms)
    {
        abortTimer.setInterval(ms);
        QMetaObject::invokeMethod(&http, [this, ms] { time.advance(ms); }, Qt::QueuedConnection);
    }

    TestResolver resolver;
    THttpCli http;
    QBuffer body;
    TestTimeSource time;
    Timer abortTimer{time};
};

// ---------------------------------------------------------------- on the wire

// A request with the default Accept and User-Agent lines.
QByteArray Plain(const QByteArray &requestLine, const QByteArray &host, const QByteArray &more = "")
{
    return requestLine + " HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: " + host + "\r\n" + more + "\r\n";
}

TEST_F(HttpCliTest, RequestBytes)
{
    struct Case {
        const char *description;
        QString url;
        QString proxy;
        QString proxyPort;
        std::function<void(THttpCli &)> setup;
        QByteArray expected;
    };
    const Case cases[] = {
        {"user without password, no path asks for /", "http://user@cam.example:{port}", "", "", nullptr,
         Plain("GET /", "cam.example", "Authorization: Basic dXNlcjo=\r\n")},
        {"proxy without a port goes to ProxyPort with the whole URL, port included",
         "http://user:pw@far.example:8080/a/b.jpg?x=1", "127.0.0.1", "{port}", nullptr,
         Plain("GET http://far.example:8080/a/b.jpg?x=1", "far.example", "Authorization: Basic dXNlcjpwdw==\r\n")},
        {"proxy naming its port, with credentials; URL without protocol", "far.example/pic.gif", "127.0.0.1:{port}",
         "1",
         [](THttpCli &h) {
             h.ProxyUsername = "pu";
             h.ProxyPassword = "pp";
         },
         Plain("GET http://far.example/pic.gif", "far.example", "Proxy-Authorization: Basic cHU6cHA=\r\n")},
        {"every optional line, in order; a Referer without the user information it was given",
         "http://cam.example:{port}/f", "", "",
         [](THttpCli &h) {
             h.Sender = "me@example.org";
             h.Reference = "http://cam:secret@cam.example:81/cams/";
             h.Cookie = "a=1";
             h.NoCache = true;
             h.Username = "prop";
             h.Password = "pw";
             h.ModifiedSince = 46086 + (14 * 3600 + 7 * 60 + 9) / 86400.0;  // 2026-03-05 14:07:09
             h.ContentRangeBegin = "100";
         },
         "GET /f HTTP/1.0\r\nFrom: me@example.org\r\n" + AcceptLine + "Referer: http://cam.example:81/cams/\r\n"
             + AgentLine
             + "Host: cam.example\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
               "If-Modified-Since: Thu, 05 Mar 2026 14:07:09 GMT\r\nAuthorization: Basic cHJvcDpwdw==\r\n"
               "Cookie: a=1\r\nRange: bytes=100-\r\n\r\n"},
        {"empty Agent and Accept send no lines", "http://cam.example:{port}/", "", "",
         [](THttpCli &h) {
             h.Agent.clear();
             h.Accept.clear();
         },
         "GET / HTTP/1.0\r\nHost: cam.example\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\n"));
        THttpCli client;
        client.setResolver(&resolver);
        client.URL = WithPort(c.url, server.port());
        client.Proxy = WithPort(c.proxy, server.port());
        client.ProxyPort = c.proxyPort.isEmpty() ? QStringLiteral("80") : WithPort(c.proxyPort, server.port());
        if (c.setup)
            c.setup(client);
        const Outcome out = Fetch(client);
        EXPECT_FALSE(out.raised) << out.message.toStdString();
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(server.requests().first().toStdString(), WithPort(c.expected, server.port()).toStdString());
        EXPECT_TRUE(client.ContentRangeBegin.isEmpty() && client.ContentRangeEnd.isEmpty());
    }
}

// ---------------------------------------------------------------- replies

// What the client makes of a reply; how a reply is read is the parser's
// own test.
TEST_F(HttpCliTest, Replies)
{
    const QByteArray mjpeg = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=Frame\r\n\r\n";
    const QString mjpegType = "multipart/x-mixed-replace; boundary=frame";
    struct Case {
        const char *description;
        QByteArray reply;
        bool hang;  // the server keeps the line open: the reply must end by itself
        QString url;
        int status;
        QString reason;  // also the message of the raised error
        int error;
        QString contentType;
        qint64 length;
        QByteArray body;
        QString docName;
        THttpRequest rq = httpGET;
    };
    const Case cases[] = {
        {"body of the announced length", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nabcd", true, "/a/", 200, "OK",
         0, "", 2, "ab", "a"},
        {"HEAD, whatever its Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n", true, "/", 200,
         "OK", 0, "", 1000, "", "document.htm", httpHEAD},
        {"404 raises with the server's reason and stores no body",
         "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>", false, "/x?id=1", 404,
         "Not Found", 0, "text/html", -1, "", "x"},
        {"<HTML> first line: no header; .exe named by a text/html answer becomes .htm",
         "<hTmL><body>hi</body></html>\r\n", false, "/dl/Setup.EXE", 0, "", 0, "text/html", -1,
         "<hTmL><body>hi</body></html>", "Setup.htm"},
        {"close in the middle of the header", "HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n", false, "/p.gif", 404,
         "HTTP reply cut short", httperr::CutShort, "image/gif", -1, "", "p.gif"},
        {"a server that never stops sending a line", "HTTP/1.0 200 OK\r\nX: " + QByteArray(20000, 'y'), true, "/",
         404, "HTTP line too long", httperr::LineTooLong, "", -1, "", "document.htm"},
        {"an MJPEG stream that goes on gives its first picture",
         mjpeg + "--Frame\r\nContent-Type: image/jpeg\r\nContent-Length: 5\r\n\r\nfirst\r\n--Frame\r\n", true,
         "/video.mjpg", 200, "OK", 0, mjpegType, -1, "first", "video.mjpg"},
        {"an MJPEG stream cut in its first part", mjpeg + "--Frame\r\nContent-Length: 9\r\n\r\nfir", false,
         "/video.mjpg", 404, HttpErrorText(httperr::StreamCut), httperr::StreamCut, mjpegType, -1, "fir",
         "video.mjpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        ServerScript script = Reply(c.reply);
        server.addConnection(c.hang ? script.hang() : script);
        http.URL = server.url(c.url);
        clearBody();
        const Outcome out = Fetch(http, c.rq);
        EXPECT_EQ(out.raised, c.status >= 400) << out.message.toStdString();
        EXPECT_EQ(out.message, out.raised ? c.reason : QString());
        EXPECT_EQ(out.code, out.raised ? c.status : 0);
        EXPECT_EQ(http.StatusCode(), c.status);
        EXPECT_EQ(http.ReasonPhrase(), c.reason);
        EXPECT_EQ(http.RequestDoneError(), c.error);
        EXPECT_EQ(http.ContentType(), c.contentType);
        EXPECT_EQ(http.ContentLength(), c.length);
        EXPECT_EQ(body.data(), c.body);
        EXPECT_EQ(http.RcvdCount(), c.body.size());
        EXPECT_EQ(http.DocName(), c.docName);
        EXPECT_TRUE(server.requests().value(0).startsWith(c.rq == httpHEAD ? "HEAD " : "GET "));
        EXPECT_EQ(http.TookStreamPart(), c.contentType == mjpegType && !out.raised);
        EXPECT_EQ(http.PartContentType(), http.TookStreamPart() ? "image/jpeg" : "");
    }
}

// What a call raises before it starts anything.
Outcome Refusal(const std::function<void()> &request)
{
    Outcome out;
    try {
        request();
    } catch (const EHttpException &e) {
        out = {true, e.message(), e.ErrorCode()};
    }
    return out;
}

// A second request while the first runs, and a POST with nothing to post,
// are refused; the first request goes on.
TEST_F(HttpCliTest, StatesAndEventsOfAPlainGetAndWhatItRefuses)
{
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nbody"));
    QList<int> states;
    QStringList events;
    int doneCalls = 0;
    Outcome busy;
    http.OnStateChange = [&](THttpCli *s) { states << s->State(); };
    http.OnHeaderBegin = [&](THttpCli *) { events << "HeaderBegin"; };
    http.OnHeaderData = [&](THttpCli *s) {
        s->URL = "http://other.example/";  // what a second caller would do first
        busy = Refusal([s] { s->Get(); });
    };
    http.OnHeaderEnd = [&](THttpCli *) { events << "HeaderEnd"; };
    http.OnDocBegin = [&](THttpCli *) { events << "DocBegin"; };
    http.OnDocEnd = [&](THttpCli *) { events << "DocEnd"; };
    http.OnRequestDone = [&](THttpCli *, THttpRequest rq, int error) {
        ++doneCalls;
        EXPECT_EQ(rq, httpGET);
        EXPECT_EQ(error, 0);
    };
    http.URL = server.url("/");
    EXPECT_FALSE(Fetch(http).raised);
    QCoreApplication::processEvents();
    EXPECT_EQ(states, (QList<int>{httpNotConnected, httpDnsLookup, httpDnsLookupDone, httpConnected,
                                  httpWaitingHeader, httpWaitingBody, httpReady}));
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd", "DocBegin", "DocEnd"}));
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(busy.code, httperr::Busy);
    EXPECT_EQ(body.data(), "body");
    EXPECT_EQ(server.connectionCount(), 1);

    // The next request without a body has no document to end.
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\n"));
    http.URL = server.url("/");
    events.clear();
    Fetch(http);
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd"}));

    const Outcome post = Refusal([this] { http.Post(); });
    EXPECT_EQ(post.message, "HTTP component has nothing to post");
    EXPECT_EQ(post.code, httperr::NothingToPost);
}

// ---------------------------------------------------------------- relocation

// Both replies' headers stay, only the last body; the credentials of the URL
// go to their own origin only, the properties stay as they were.
TEST_F(HttpCliTest, Relocations)
{
    struct Case {
        const char *description;
        QString location;  // {port} is the second server's
        bool proxy;
        QByteArray secondRequestLine;
        QByteArray hostLine;
        bool credentialsOnSecondHop;
    };
    const Case cases[] = {
        {"path on the same host", "/b.jpg", false, "GET /b.jpg HTTP/1.0", "cam.example", true},
        {"relative name, folder of the current document", "next.jpg", false, "GET /cams/next.jpg HTTP/1.0",
         "cam.example", true},
        {"same name, another port", "http://cam.example:{port}/b.jpg", false, "GET /b.jpg HTTP/1.0", "cam.example",
         false},
        {"absolute URL without a port keeps the previous hop's port", "http://other.example/b.jpg", false,
         "GET /b.jpg HTTP/1.0", "other.example", false},
        {"path through a proxy becomes an absolute URL that keeps the port it came from", "/b.jpg", true,
         "GET http://cam.example:8080/b.jpg HTTP/1.0", "cam.example", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer first;
        ScriptedServer second;
        // Through a proxy both hops reach the first server.
        ScriptedServer &target = !c.proxy && c.location.contains("{port}") ? second : first;
        // The rows through a proxy come last: the client keeps its Proxy.
        const QByteArray location = WithPort(c.location, second.port()).toLatin1();
        first.addConnection(Reply("HTTP/1.0 301 Moved\r\nLocation: " + location + "\r\n\r\n"));
        target.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nthere"));
        clearBody();
        http.Username = "own";
        http.Password = "secret";
        http.URL = QStringLiteral("http://cam:pw@cam.example:%1/cams/a.jpg?x=1").arg(first.port());
        if (c.proxy) {
            http.Proxy = "127.0.0.1";
            http.ProxyPort = QString::number(first.port());
            http.URL = "http://cam:pw@cam.example:8080/cams/a.jpg?x=1";
        }
        int locationChanges = 0;
        http.OnLocationChange = [&](THttpCli *) { ++locationChanges; };
        const Outcome out = Fetch(http);
        EXPECT_FALSE(out.raised) << out.message.toStdString();
        EXPECT_EQ(body.data(), "there");
        EXPECT_EQ(http.RcvdHeader(), (QStringList{"HTTP/1.0 301 Moved", "Location: " + location, "HTTP/1.0 200 OK"}));
        EXPECT_EQ(locationChanges, 1);
        ASSERT_FALSE(target.requests().isEmpty());
        const QByteArray hop2 = target.requests().last();
        EXPECT_TRUE(hop2.startsWith(c.secondRequestLine + "\r\n")) << hop2.toStdString();
        EXPECT_TRUE(hop2.contains("\r\nHost: " + c.hostLine + "\r\n")) << hop2.toStdString();
        EXPECT_EQ(hop2.contains("Y2FtOnB3"), c.credentialsOnSecondHop);
        EXPECT_EQ(http.Username, "own");
        EXPECT_EQ(http.Password, "secret");
    }
}

// ---------------------------------------------------------------- local failures

// Scripted servers that speak TLS with a certificate for lumetta.test.
class Https : public HttpCliTest {
protected:
    void SetUp() override
    {
        HttpCliTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(lumetta::test::MakeTestCertificate(dir.path(), "lumetta.test", certificate, key));
        trusted = QSslCertificate::fromData(certificate);
    }
    QTemporaryDir dir;
    QByteArray certificate;
    QByteArray key;
    QList<QSslCertificate> trusted;
};

// Our own refusals, what the system reports, a certificate the client trusts
// but for another name and a proxy that opens no tunnel end the request alike.
TEST_F(Https, FailuresRaiseWithStatus404)
{
    // A port that nothing listens on any more.
    quint16 closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    const QString resolve = "can't resolve hostname to IP address";
    const QString addr = "can't connect:Address not available (Error #10049)";
    const QString here = "http://127.0.0.1:{port}";
    const auto moved = [](const QByteArray &to) { return "HTTP/1.0 302 Found\r\nLocation: " + to + "\r\n\r\n"; };
    struct Case {
        const char *description;
        QString url;  // {port}: the scripted server's
        QByteArray reply;  // to every connection
        QString message;  // empty: not checked
        int error;
        int requestsSent = 0;
        bool proxy = false;  // the scripted server is the proxy
        bool tls = false;  // connects, then refuses the certificate before any request
    };
    const Case cases[] = {
        {"unknown to the resolver", "http://unknown.example/x.jpg", "", resolve, wsa::HostNotFound},
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), "",
         "Connection refused (Error #10061)", wsa::ConnRefused},
        {"port out of range", "http://cam.example:99999/", "", addr, wsa::AddrNotAvail},
        {"a relocation loop ends after twenty hops", here + "/loop", moved("/loop"),
         "Too many relocations (more than 20)", httperr::TooManyRelocations, 1 + MaxRelocations},
        {"CR LF in the URL", here + "/a.jpg\r\nX-Evil: 1", "", "", httperr::ControlCharacter},
        {"DEL in the URL", here + "/a" + QChar(0x7F), "", "", httperr::ControlCharacter},
        {"TAB in a Location", here + "/a.jpg", moved("/b\tX-Evil: 1"), "", httperr::ControlCharacter, 1},
        {"proxy refusing the tunnel", "https://lumetta.test/x.jpg",
         "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n",
         "Proxy refused the tunnel: 407 Proxy Authentication Required", httperr::ProxyRefused, 1, true},
        {"proxy closing before the tunnel opens", "https://lumetta.test/x.jpg", "",
         "Proxy closed the connection before the tunnel opened", httperr::ProxyClosed, 1, true},
        {"certificate for another name", "https://other.test:{port}/cam.jpg", "HTTP/1.0 200 OK\r\n\r\nsecret",
         "TLS handshake failed: The host name did not match any of the valid hosts for this certificate "
         "(Error #12001)", wsa::TlsFailed, 0, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.setTls(certificate, key);
        server.setDefaultScript((c.tls ? ServerScript().startTls() : ServerScript()).readRequest().send(c.reply));
        http.ExtraCaCertificates = trusted;
        http.Proxy = c.proxy ? WithPort("127.0.0.1:{port}", server.port()) : QString();
        http.URL = WithPort(c.url, server.port());
        const Outcome out = Fetch(http);
        EXPECT_TRUE(out.raised);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(out.message, c.message) << out.message.toStdString();
        }
        EXPECT_EQ(out.code, 404);
        EXPECT_EQ(http.StatusCode(), 404);
        EXPECT_EQ(http.RequestDoneError(), c.error);
        EXPECT_EQ(server.requests().size(), c.requestsSent);
        EXPECT_EQ(server.connectionCount(), c.requestsSent + (c.tls ? 1 : 0));
    }
}

// ---------------------------------------------------------------- abort

TEST_F(HttpCliTest, AbortsEndWithAbortedAndLeaveTheClientUsable)
{
    enum Where { OnState, OnHeader, OnBody };
    struct Case {
        const char *description;
        QString host;
        Where where;  // the handler that makes the client abort itself
        int state;    // with OnState: on entering it
        bool now;     // from the handler itself, else some test time later
    };
    const Case cases[] = {
        {"during the host lookup", "slow.example", OnState, httpDnsLookup, false},
        {"while connecting", "cam.example", OnState, httpDnsLookupDone, false},
        {"from a header handler", "cam.example", OnHeader, 0, true},
        {"while the body trickles in", "cam.example", OnBody, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        const QByteArray header = "HTTP/1.0 200 OK\r\nX-A: 1\r\n";
        server.addConnection(Reply(c.where == OnBody ? header + "\r\nfirst part" : header).hang());
        http.URL = QStringLiteral("http://%1:%2/a.jpg").arg(c.host).arg(server.port());
        bool armed = true;
        const auto abort = [&] {
            if (armed && c.now)
                http.Abort();
            else if (armed)
                abortAfter(50);
            armed = false;
        };
        if (c.where == OnState)
            http.OnStateChange = [&](THttpCli *s) {
                if (s->State() == c.state)
                    abort();
            };
        if (c.where == OnHeader)
            http.OnHeaderData = [&](THttpCli *) { abort(); };
        if (c.where == OnBody)
            http.OnDocData = [&](THttpCli *, const char *, qint64) { abort(); };
        const Outcome out = Fetch(http);
        EXPECT_TRUE(out.raised);
        EXPECT_EQ(out.message, "Connection aborted on request");
        EXPECT_EQ(http.StatusCode(), 404);
        EXPECT_EQ(http.RequestDoneError(), httperr::Aborted);

        http.OnStateChange = nullptr;
        http.OnHeaderData = nullptr;
        http.OnDocData = nullptr;
        http.Abort();  // when idle: harmless
        ScriptedServer next;
        next.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nagain"));
        http.URL = next.url("/again");
        clearBody();
        const Outcome again = Fetch(http);
        EXPECT_FALSE(again.raised) << again.message.toStdString();
        http.Abort();
        EXPECT_EQ(body.data(), "again");
    }
}

// ---------------------------------------------------------------- Digest

QByteArray Challenge(const QByteArray &params)
{
    return "HTTP/1.0 401 Unauthorized\r\nContent-Type: text/html\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
           "WWW-Authenticate: Digest realm=\"cam\", " + params + "\r\n\r\n<html>denied</html>";
}

QString RequestParam(const QByteArray &request, const char *name)
{
    const QRegularExpression re(QStringLiteral("[ ,]%1=\"?([^\",\r]*)").arg(QLatin1String(name)));
    return re.match(QString::fromLatin1(request)).captured(1);
}

// The request answers the reply's challenge as the password gives it, with
// the request's own cnonce and count.
void ExpectAnswer(const QByteArray &request, const QByteArray &reply, const QString &password)
{
    const QByteArray line = reply.mid(reply.indexOf("Digest ")).split('\r').first();
    const auto c = ChooseDigestChallenge({QString::fromLatin1(line)});
    ASSERT_TRUE(c);
    const DigestRequest r{"cam", password, "GET", "/cams/a.jpg?x=1", RequestParam(request, "cnonce"),
                          RequestParam(request, "nc").toUInt(nullptr, 16)};
    EXPECT_TRUE(request.contains("\r\nAuthorization: " + DigestAuthorization(*c, r).toLatin1() + "\r\n"))
        << request.constData();
}

TEST_F(HttpCliTest, DigestExchanges)
{
    const QByteArray md5 = Challenge("qop=\"auth\", nonce=\"n1\", opaque=\"op\"");
    const QByteArray stale = Challenge("qop=\"auth\", nonce=\"n2\", stale=true");
    const QByteArray ok = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\npicture";
    struct Case {
        const char *description;
        QString userInfo;
        QList<QByteArray> replies;  // one per connection
        bool raises;
        int answers;  // requests with a Digest answer
    };
    const Case cases[] = {
        {"answered once", "cam:pw@", {md5, ok}, false, 1},
        {"stale nonce retried once with the new one", "cam:pw@", {md5, stale, ok}, false, 2},
        {"stale again ends with the 401", "cam:pw@", {md5, stale, stale}, true, 2},
        {"wrong password ends with the 401, no loop", "cam:bad@", {md5, md5}, true, 1},
        {"no credentials: the 401 stands", "", {md5}, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        for (const QByteArray &reply : c.replies)
            server.addConnection(Reply(reply));
        THttpCli client;  // a fresh one: what a server asked for is kept
        client.RcvdStream = &body;
        clearBody();
        client.URL = "http://" + c.userInfo + QStringLiteral("127.0.0.1:%1/cams/a.jpg?x=1").arg(server.port());
        const Outcome out = Fetch(client);
        EXPECT_EQ(out.raised, c.raises) << out.message.toStdString();
        EXPECT_EQ(client.StatusCode(), c.raises ? 401 : 200);
        EXPECT_EQ(out.message, c.raises ? "Unauthorized" : "");
        EXPECT_EQ(body.data(), c.raises ? "" : "picture");
        if (!c.raises) {
            EXPECT_EQ(client.RcvdHeader(), (QStringList{"HTTP/1.0 200 OK", "Content-Type: image/jpeg"}));
        }
        const QList<QByteArray> requests = server.requests();
        ASSERT_EQ(requests.size(), 1 + c.answers);
        EXPECT_EQ(requests[0].contains("Authorization: Basic"), !c.userInfo.isEmpty());
        for (qsizetype i = 1; i < requests.size(); ++i) {
            EXPECT_FALSE(requests[i].contains("Basic")) << requests[i].constData();
            ExpectAnswer(requests[i], c.replies[i - 1], c.userInfo.mid(4).chopped(1));
        }
        EXPECT_EQ(client.AskedForDigest(client.URL), true);
        if (c.raises)
            continue;
        // The next request answers the challenge at once, never with Basic.
        server.addConnection(Reply(ok));
        EXPECT_FALSE(Fetch(client).raised);
        const QByteArray next = server.requests().last();
        EXPECT_FALSE(next.contains("Basic")) << next.constData();
        ExpectAnswer(next, c.replies[c.answers - 1], "pw");
        EXPECT_EQ(RequestParam(next, "nc"), "00000002");
        EXPECT_NE(RequestParam(next, "cnonce"), RequestParam(requests.last(), "cnonce"));
    }
}

// ---------------------------------------------------------------- HTTPS


// The proxy's credentials go to the proxy, never through the tunnel; a URL
// without a port tunnels to 443.
TEST_F(Https, TunnelsAndRelocationsToTheOtherSchemeThroughAProxy)
{
    struct Case {
        const char *description;
        QString url;
        ServerScript first;   // the proxy's first connection
        ServerScript second;  // ... and its second
        int hop;  // which recorded request shows the new target
        QByteArray target;
        QByteArray body;
    };
    const QByteArray established = "HTTP/1.0 200 Connection established\r\n\r\n";
    const Case cases[] = {
        {"http to https", "http://cam.example:8080/a.jpg",
         Reply("HTTP/1.0 302 Found\r\nLocation: https://lumetta.test/x.jpg\r\n\r\n"),
         ServerScript().readRequest().send(established).startTls().readRequest().send("HTTP/1.0 200 OK\r\n\r\nsecure"),
         1, "CONNECT lumetta.test:443 HTTP/1.0\r\n", "secure"},
        {"https to http", "https://lumetta.test:8443/x.jpg",
         ServerScript().readRequest().send(established).startTls().readRequest().send(
             "HTTP/1.0 302 Found\r\nLocation: http://cam.example/y.jpg\r\n\r\n"),
         Reply("HTTP/1.0 200 OK\r\n\r\nplain"), 2, "GET http://cam.example/y.jpg HTTP/1.0\r\n", "plain"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer proxy;
        proxy.setTls(certificate, key);
        proxy.addConnection(c.first);
        proxy.addConnection(c.second);
        clearBody();
        http.ExtraCaCertificates = trusted;
        http.Proxy = "127.0.0.1";
        http.ProxyPort = QString::number(proxy.port());
        http.ProxyUsername = "pu";
        http.ProxyPassword = "pp";
        http.URL = c.url;
        const Outcome out = Fetch(http);
        EXPECT_FALSE(out.raised) << out.message.toStdString();
        EXPECT_EQ(body.data(), c.body);
        const QList<QByteArray> requests = proxy.requests();
        ASSERT_EQ(requests.size(), 3);
        EXPECT_TRUE(requests[c.hop].startsWith(c.target)) << requests[c.hop].toStdString();
        for (const QByteArray &request : requests) {
            const bool inTunnel = request.startsWith("GET /x.jpg HTTP/1.0\r\n");
            EXPECT_EQ(request.contains("Proxy-Authorization: Basic cHU6cHA=\r\n"), !inTunnel) << request.toStdString();
            EXPECT_TRUE(!inTunnel || request.contains("\r\nHost: lumetta.test\r\n")) << request.toStdString();
        }
    }
}

// ---------------------------------------------------------------- URL splitting

TEST(SplitHttpUrl, PartsAndTheUrlWithoutUserInfo)
{
    struct Case { const char *url; HttpUrlParts parts; const char *withoutUserInfo; };
    const Case cases[] = {
        {"http://u:p:q@host:81/a/b?c=d", {"http", "u", "p:q", "host", "81", "/a/b?c=d"}, "http://host:81/a/b?c=d"},
        {"http://host/path@x:y", {"http", "", "", "host", "", "/path@x:y"}, "http://host/path@x:y"},
        {"https://a@b@host", {"https", "a@b", "", "host", "", ""}, "https://host"},
        {"host:8080", {"", "", "", "host", "8080", ""}, "host:8080"},
        {"u:p@host/x", {"", "u", "p", "host", "", "/x"}, "host/x"},
        {"/only/path", {"", "", "", "", "", "/only/path"}, "/only/path"},
        {"HTTP:host/x", {"http", "", "", "host", "", "/x"}, "HTTP:host/x"},
        {"http:u:p@host/x", {"http", "u", "p", "host", "", "/x"}, "http:host/x"},
        {"http://[::1]/x", {"http", "", "", "[::1]", "", "/x"}, "http://[::1]/x"},
        {"http://[::1]:8080/x", {"http", "", "", "[::1]", "8080", "/x"}, "http://[::1]:8080/x"},
        {"", {"", "", "", "", "", ""}, ""},
    };
    for (const Case &c : cases) {
        const HttpUrlParts p = SplitHttpUrl(c.url);
        EXPECT_EQ(QStringList({p.protocol, p.user, p.password, p.host, p.port, p.path}),
                  QStringList({c.parts.protocol, c.parts.user, c.parts.password, c.parts.host, c.parts.port,
                               c.parts.path}))
            << c.url;
        EXPECT_EQ(WithoutUserInfo(c.url).toStdString(), c.withoutUserInfo) << c.url;
    }
}

} // namespace
