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

// Public: the abort table's cases arm the fixture itself.
class HttpCliTest : public ::testing::Test {
public:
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

struct WireCase {
    const char *description;
    QString url;
    QString proxy;
    QString proxyPort;
    std::function<void(THttpCli &)> setup;
    QByteArray expected;
    THttpRequest rq = httpGET;
};

void PrintTo(const WireCase &c, std::ostream *os) { *os << c.description; }

class Wire : public HttpCliTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(Wire, RequestBytes)
{
    const WireCase &c = GetParam();
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\n"));
    http.URL = WithPort(c.url, server.port());
    http.Proxy = WithPort(c.proxy, server.port());
    http.ProxyPort = c.proxyPort.isEmpty() ? QStringLiteral("80") : WithPort(c.proxyPort, server.port());
    if (c.setup)
        c.setup(http);
    const Outcome out = Fetch(http, c.rq);
    EXPECT_FALSE(out.raised) << out.message.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().toStdString(), WithPort(c.expected, server.port()).toStdString());
    EXPECT_TRUE(http.ContentRangeBegin.isEmpty() && http.ContentRangeEnd.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, Wire,
    ::testing::Values(
        WireCase{"plain URL: path alone, host without its port", "http://cam.example:{port}/cams/snap.jpg", "", "",
                 nullptr, "GET /cams/snap.jpg HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: cam.example\r\n\r\n"},
        WireCase{"user and password before the host, a port after it", "http://user:pa:ss@cam.example:{port}/x.jpg",
                 "", "", nullptr,
                 "GET /x.jpg HTTP/1.0\r\n" + AcceptLine + AgentLine
                     + "Host: cam.example\r\nAuthorization: Basic dXNlcjpwYTpzcw==\r\n\r\n"},
        WireCase{"user without password", "http://user@cam.example:{port}/", "", "", nullptr,
                 "GET / HTTP/1.0\r\n" + AcceptLine + AgentLine
                     + "Host: cam.example\r\nAuthorization: Basic dXNlcjo=\r\n\r\n"},
        WireCase{"no path asks for /", "http://cam.example:{port}", "", "", nullptr,
                 "GET / HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: cam.example\r\n\r\n"},
        WireCase{"proxy without a port goes to ProxyPort with the whole URL, port included",
                 "http://user:pw@far.example:8080/a/b.jpg?x=1", "127.0.0.1", "{port}", nullptr,
                 "GET http://far.example:8080/a/b.jpg?x=1 HTTP/1.0\r\n" + AcceptLine + AgentLine
                     + "Host: far.example\r\nAuthorization: Basic dXNlcjpwdw==\r\n\r\n"},
        WireCase{"proxy naming its port; URL without protocol", "far.example/pic.gif", "127.0.0.1:{port}", "1",
                 nullptr, "GET http://far.example/pic.gif HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: far.example\r\n\r\n"},
        WireCase{"proxy credentials", "http://far.example/", "127.0.0.1:{port}", "",
                 [](THttpCli &h) {
                     h.ProxyUsername = "pu";
                     h.ProxyPassword = "pp";
                 },
                 "GET http://far.example/ HTTP/1.0\r\n" + AcceptLine + AgentLine
                     + "Host: far.example\r\nProxy-Authorization: Basic cHU6cHA=\r\n\r\n"},
        WireCase{"the slide show's image request", "http://cam:secret@cam.example:{port}/cams/snap.jpg", "", "",
                 [](THttpCli &h) {
                     h.NoCache = true;
                     h.Reference = "http://cam.example/cams/";
                 },
                 "GET /cams/snap.jpg HTTP/1.0\r\n" + AcceptLine + "Referer: http://cam.example/cams/\r\n" + AgentLine
                     + "Host: cam.example\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
                       "Authorization: Basic Y2FtOnNlY3JldA==\r\n\r\n"},
        WireCase{"a Referer goes without the user information it was given",
                 "http://cam.example:{port}/cams/snap.jpg", "", "",
                 [](THttpCli &h) { h.Reference = "http://cam:secret@cam.example:81/cams/"; },
                 "GET /cams/snap.jpg HTTP/1.0\r\n" + AcceptLine + "Referer: http://cam.example:81/cams/\r\n" + AgentLine
                     + "Host: cam.example\r\n\r\n"},
        WireCase{"every optional line, in order", "http://cam.example:{port}/f", "", "",
                 [](THttpCli &h) {
                     h.Sender = "me@example.org";
                     h.Cookie = "a=1";
                     h.NoCache = true;
                     h.Username = "prop";
                     h.Password = "pw";
                     h.ModifiedSince = 46086 + (14 * 3600 + 7 * 60 + 9) / 86400.0;  // 2026-03-05 14:07:09
                     h.ContentRangeBegin = "100";
                 },
                 "GET /f HTTP/1.0\r\nFrom: me@example.org\r\n" + AcceptLine + AgentLine
                     + "Host: cam.example\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
                       "If-Modified-Since: Thu, 05 Mar 2026 14:07:09 GMT\r\nAuthorization: Basic cHJvcDpwdw==\r\n"
                       "Cookie: a=1\r\nRange: bytes=100-\r\n\r\n"},
        WireCase{"empty Agent and Accept send no lines", "http://cam.example:{port}/", "", "",
                 [](THttpCli &h) {
                     h.Agent.clear();
                     h.Accept.clear();
                 },
                 "GET / HTTP/1.0\r\nHost: cam.example\r\n\r\n"},
        WireCase{"HEAD", "http://cam.example:{port}/x", "", "", nullptr,
                 "HEAD /x HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: cam.example\r\n\r\n", httpHEAD}));

// ---------------------------------------------------------------- responses

struct ResponseCase {
    const char *description;
    QList<QByteArray> chunks;  // each read by the client before the next is sent
    QString url;
    int status;
    QString reason;
    QString contentType;
    qint64 contentLength;
    QByteArray body;
    int headerLines;
    bool raises;
    QString docName;
};

void PrintTo(const ResponseCase &c, std::ostream *os) { *os << c.description; }

class Responses : public HttpCliTest, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(Responses, Results)
{
    const ResponseCase &c = GetParam();
    ScriptedServer server;
    ServerScript script;
    script.readRequest();
    for (const QByteArray &chunk : c.chunks)
        script.send(chunk).awaitRead();
    server.addConnection(script);
    http.URL = server.url(c.url);
    const Outcome out = Fetch(http);
    EXPECT_EQ(out.raised, c.raises) << out.message.toStdString();
    if (c.raises) {
        EXPECT_EQ(out.message, c.reason);
        EXPECT_EQ(out.code, c.status);
    }
    EXPECT_EQ(http.StatusCode(), c.status);
    EXPECT_EQ(http.ReasonPhrase(), c.reason);
    EXPECT_EQ(http.ContentType(), c.contentType);
    EXPECT_EQ(http.ContentLength(), c.contentLength);
    EXPECT_EQ(body.data(), c.body);
    EXPECT_EQ(http.RcvdCount(), c.body.size());
    EXPECT_EQ(http.RcvdHeader().size(), c.headerLines) << http.RcvdHeader().join('|').toStdString();
    EXPECT_EQ(http.DocName(), c.docName);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, Responses,
    ::testing::Values(
        ResponseCase{"body in many pieces, longer than announced: cut at the announced length",
                     {"HTTP/1.0 200 OK\r\nContent-Le", "ngth: 2\r\n\r", "\nab", "cd", "ef"}, "/a/", 200, "OK", "", 2,
                     "ab", 2, false, "a"},
        ResponseCase{"404 raises with the server's reason and stores no body",
                     {"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html>gone</html>"}, "/x?id=1", 404,
                     "Not Found", "text/html", -1, "", 2, true, "x"},
        ResponseCase{"500: lines of the same chunk are still read",
                     {"HTTP/1.0 500 Server Error\r\nX-A: 1\r\nX-B: 2\r\n\r\nbody"}, "/", 500, "Server Error", "", -1,
                     "", 3, true, "document.htm"},
        ResponseCase{"<HTML> first line: no header", {"<hTmL><body>hi</body></html>\r\n"}, "/setup.exe", 0, "",
                     "text/html", -1, "<hTmL><body>hi</body></html>", 0, false, "setup.htm"},
        ResponseCase{"close in the middle of the header", {"HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n"}, "/p.gif",
                     404, "HTTP reply cut short", "image/gif", -1, "", 2, true, "p.gif"},
        ResponseCase{".exe named by a text/html answer becomes .htm",
                     {"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\nx"}, "/dl/Setup.EXE", 200, "OK", "text/html",
                     -1, "x", 2, false, "Setup.htm"}));

// From a server that never stops sending: the limit ends the request.
TEST_F(HttpCliTest, OverlongHeaderEndsTheRequest)
{
    QByteArray lines = "HTTP/1.0 200 OK\r\n";
    while (lines.size() <= HttpResponseParser::MaxHeaderSize)
        lines += "X-Filler: " + QByteArray(100, 'z') + "\r\n";
    const struct {
        QByteArray reply;
        const char *message;
        int error;
    } cases[] = {{"HTTP/1.0 200 OK\r\nX: " + QByteArray(20000, 'y'), "HTTP line too long", httperr::LineTooLong},
                 {lines, "HTTP header too long", httperr::HeaderTooLong}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedServer server;
        server.addConnection(ServerScript().readRequest().send(c.reply).hang());
        http.URL = server.url("/");
        const Outcome out = Fetch(http);
        EXPECT_TRUE(out.raised);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(http.RequestDoneError(), c.error);
    }
}

TEST_F(HttpCliTest, ReplyThatEndsByItselfEndsTheRequestThoughTheLineStaysOpen)
{
    struct Case {
        const char *description;
        QByteArray reply;
        QByteArray body;
        THttpRequest rq = httpGET;
        int status = 200;
    };
    const Case cases[] = {
        {"body of the announced length", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\njpeg", "jpeg"},
        {"last chunk of a chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\njpeg\r\n0\r\n\r\n",
         "jpeg"},
        {"HEAD, whatever its Content-Length", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n", "", httpHEAD},
        {"204 with a Content-Length", "HTTP/1.1 204 No Content\r\nContent-Length: 4\r\n\r\n", "", httpGET, 204},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.addConnection(ServerScript().readRequest().send(c.reply).hang());
        http.URL = server.url("/cam.jpg");
        body.buffer().clear();
        body.seek(0);
        const Outcome out = Fetch(http, c.rq);
        EXPECT_FALSE(out.raised) << out.message.toStdString();
        EXPECT_FALSE(out.watchdog) << c.description << ": the request must end by itself";
        EXPECT_EQ(http.StatusCode(), c.status);
        EXPECT_EQ(body.data(), c.body);
    }
}

TEST_F(HttpCliTest, StatesAndEventsOfAPlainGet)
{
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nbody"));
    QList<int> states;
    QStringList events;
    int doneCalls = 0;
    http.OnStateChange = [&](THttpCli *s) { states << s->State(); };
    http.OnHeaderBegin = [&](THttpCli *) { events << "HeaderBegin"; };
    http.OnHeaderEnd = [&](THttpCli *) { events << "HeaderEnd"; };
    http.OnDocBegin = [&](THttpCli *) { events << "DocBegin"; };
    http.OnDocEnd = [&](THttpCli *) { events << "DocEnd"; };
    http.OnRequestDone = [&](THttpCli *, THttpRequest rq, int error) {
        ++doneCalls;
        EXPECT_EQ(rq, httpGET);
        EXPECT_EQ(error, 0);
    };
    http.URL = server.url("/");
    Fetch(http);
    QCoreApplication::processEvents();
    EXPECT_EQ(states, (QList<int>{httpNotConnected, httpDnsLookup, httpDnsLookupDone, httpConnected,
                                  httpWaitingHeader, httpWaitingBody, httpReady}));
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd", "DocBegin", "DocEnd"}));
    EXPECT_EQ(doneCalls, 1);

    // The next request without a body has no document to end.
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\n"));
    events.clear();
    Fetch(http);
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd"}));
}

// ---------------------------------------------------------------- relocation

TEST_F(HttpCliTest, RelocationByPathKeepsBothHeadersAndOnlyTheLastBody)
{
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 302 Found\r\nLocation: /new.jpg\r\nContent-Type: text/html\r\n\r\nfirst body"));
    server.addConnection(Reply("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n\r\nsecond body"));
    http.URL = server.url("/old/cam.jpg");
    int locationChanges = 0;
    http.OnLocationChange = [&](THttpCli *) { ++locationChanges; };
    const Outcome out = Fetch(http);
    EXPECT_FALSE(out.raised);
    EXPECT_EQ(http.RcvdHeader(), (QStringList{"HTTP/1.0 302 Found", "Location: /new.jpg", "Content-Type: text/html",
                                              "HTTP/1.1 200 OK", "Content-Type: image/jpeg"}));
    EXPECT_EQ(body.data(), "second body");
    EXPECT_EQ(http.StatusCode(), 200);
    EXPECT_EQ(http.ContentType(), "image/jpeg");
    EXPECT_EQ(http.Location(), server.url("/new.jpg"));
    EXPECT_EQ(locationChanges, 1);
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].startsWith("GET /new.jpg HTTP/1.0\r\n"));
}

struct RelocationCase {
    const char *description;
    QString location;  // {port} is the second server's, {port1} the first's
    QString proxy;     // empty: direct
    QByteArray secondRequestLine;
    QString hostLine;
};

void PrintTo(const RelocationCase &c, std::ostream *os) { *os << c.description; }

class Relocations : public HttpCliTest, public ::testing::WithParamInterface<RelocationCase> {};

TEST_P(Relocations, SecondHop)
{
    const RelocationCase &c = GetParam();
    ScriptedServer first;
    ScriptedServer second;
    // Through a proxy both hops reach the first server.
    ScriptedServer &target = c.proxy.isEmpty() && c.location.contains("{port}") ? second : first;
    QString location = c.location;
    location.replace("{port1}", QString::number(first.port())).replace("{port}", QString::number(second.port()));
    first.addConnection(Reply("HTTP/1.0 301 Moved\r\nLocation: " + location.toLatin1() + "\r\n\r\n"));
    target.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nthere"));
    http.URL = QStringLiteral("http://cam.example:%1/cams/a.jpg?x=1").arg(first.port());
    if (!c.proxy.isEmpty()) {
        http.Proxy = "127.0.0.1";
        http.ProxyPort = QString::number(first.port());
        http.URL = "http://cam.example:8080/cams/a.jpg?x=1";
    }
    const Outcome out = Fetch(http);
    EXPECT_FALSE(out.raised) << out.message.toStdString();
    EXPECT_EQ(body.data(), "there");
    const QList<QByteArray> requests = target.requests();
    ASSERT_FALSE(requests.isEmpty());
    QByteArray expectedLine = c.secondRequestLine;
    expectedLine.replace("{port1}", QByteArray::number(first.port()));
    expectedLine.replace("{port}", QByteArray::number(second.port()));
    EXPECT_TRUE(requests.last().startsWith(expectedLine)) << requests.last().toStdString();
    EXPECT_TRUE(requests.last().contains("\r\nHost: " + c.hostLine.toLatin1() + "\r\n")) << requests.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Relocations,
    ::testing::Values(
        RelocationCase{"absolute URL with its own port", "http://other.example:{port}/b.jpg", "",
                       "GET /b.jpg HTTP/1.0\r\n", "other.example"},
        RelocationCase{"absolute URL without a port keeps the previous hop's port", "http://other.example/b.jpg", "",
                       "GET /b.jpg HTTP/1.0\r\n", "other.example"},
        RelocationCase{"relative name, folder of the current document", "next.jpg", "",
                       "GET /cams/next.jpg HTTP/1.0\r\n", "cam.example"},
        RelocationCase{"path through a proxy becomes an absolute URL that keeps the port it came from", "/b.jpg",
                       "proxy", "GET http://cam.example:8080/b.jpg HTTP/1.0\r\n", "cam.example"},
        RelocationCase{"absolute URL through a proxy", "http://other.example:81/c.jpg", "proxy",
                       "GET http://other.example:81/c.jpg HTTP/1.0\r\n", "other.example"}));

// ---------------------------------------------------------------- local failures

TEST_F(HttpCliTest, LocalFailuresRaiseWithStatus404)
{
    // A port that nothing listens on any more.
    quint16 closedPort = 0;
    {
        ScriptedServer gone;
        closedPort = gone.port();
    }
    struct Case { const char *description; QString url; bool systemResolver; QString reason; int error; };
    const Case cases[] = {
        {"unresolvable host", "http://nosuchhost.invalid/x.jpg", true, "can't resolve hostname to IP address",
         wsa::HostNotFound},
        {"unknown to the resolver", "http://unknown.example/x.jpg", false, "can't resolve hostname to IP address",
         wsa::HostNotFound},
        {"connection refused", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort), true,
         "Connection refused (Error #10061)", wsa::ConnRefused},
        {"port out of range", "http://cam.example:99999/", false, "can't connect:Address not available (Error #10049)",
         wsa::AddrNotAvail},
        {"port that is no number", "http://cam.example:http/", false,
         "can't connect:Address not available (Error #10049)", wsa::AddrNotAvail},
        {"bare path, no host", "/only/a/path", false, "can't resolve hostname to IP address", wsa::HostNotFound},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        THttpCli client;
        if (!c.systemResolver)
            client.setResolver(&resolver);
        client.URL = c.url;
        const Outcome out = Fetch(client);
        EXPECT_TRUE(out.raised);
        EXPECT_EQ(out.message, c.reason);
        EXPECT_EQ(out.code, 404);
        EXPECT_EQ(client.StatusCode(), 404);
        EXPECT_EQ(client.RequestDoneError(), c.error);
    }
}

// ---------------------------------------------------------------- abort and busy

struct AbortCase {
    const char *description;
    QString host;
    int releases;  // parts of the reply the server sends before the abort
    std::function<void(HttpCliTest &)> arm;  // makes the client abort itself at the chosen moment
};

void PrintTo(const AbortCase &c, std::ostream *os) { *os << c.description; }

class Aborts : public HttpCliTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(Aborts, EndWithAbortedAndLeaveTheClientUsable)
{
    const AbortCase &c = GetParam();
    ScriptedServer server;
    server.addConnection(ServerScript().readRequest().send("HTTP/1.0 200 OK\r\nX-A: 1\r\n").awaitRelease().send(
        "X-B: 2\r\n\r\nfirst part").awaitRelease().send("second part").hang());
    for (int i = 0; i < c.releases; ++i)
        server.release();
    http.URL = QStringLiteral("http://%1:%2/a.jpg").arg(c.host).arg(server.port());
    c.arm(*this);
    const Outcome out = Fetch(http);
    EXPECT_TRUE(out.raised);
    EXPECT_EQ(out.message, "Connection aborted on request");
    EXPECT_EQ(http.StatusCode(), 404);
    EXPECT_EQ(http.RequestDoneError(), httperr::Aborted);

    http.OnStateChange = nullptr;
    http.OnHeaderData = nullptr;
    http.OnDocData = nullptr;
    ScriptedServer next;
    next.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nagain"));
    http.URL = next.url("/again");
    body.buffer().clear();
    body.seek(0);
    const Outcome again = Fetch(http);
    EXPECT_FALSE(again.raised) << again.message.toStdString();
    EXPECT_EQ(body.data(), "again");
}

INSTANTIATE_TEST_SUITE_P(
    Moments, Aborts,
    ::testing::Values(
        AbortCase{"during the host lookup", "slow.example", 0,
                  [](HttpCliTest &t) {
                      t.http.OnStateChange = [&t](THttpCli *s) {
                          if (s->State() == httpDnsLookup)
                              t.abortAfter(50);
                      };
                  }},
        AbortCase{"while connecting", "cam.example", 0,
                  [](HttpCliTest &t) {
                      t.http.OnStateChange = [&t](THttpCli *s) {
                          if (s->State() == httpDnsLookupDone)
                              t.abortAfter(50);
                      };
                  }},
        AbortCase{"from a header handler", "cam.example", 0,
                  [](HttpCliTest &t) { t.http.OnHeaderData = [](THttpCli *s) { s->Abort(); }; }},
        AbortCase{"while waiting for the rest of the header", "cam.example", 0,
                  [](HttpCliTest &t) {
                      t.http.OnHeaderData = [&t](THttpCli *s) {
                          t.abortAfter(50);
                          s->OnHeaderData = nullptr;
                      };
                  }},
        AbortCase{"from a body handler", "cam.example", 1,
                  [](HttpCliTest &t) { t.http.OnDocData = [](THttpCli *s, const char *, qint64) { s->Abort(); }; }},
        AbortCase{"while the body trickles in", "cam.example", 1, [](HttpCliTest &t) {
                      t.http.OnDocData = [&t](THttpCli *s, const char *, qint64) {
                          t.abortAfter(50);
                          s->OnDocData = nullptr;
                      };
                  }}));

TEST_F(HttpCliTest, AbortWhenIdleIsHarmless)
{
    http.Abort();
    EXPECT_EQ(http.State(), httpReady);
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nok"));
    http.URL = server.url("/");
    EXPECT_FALSE(Fetch(http).raised);
    http.Abort();
    EXPECT_EQ(body.data(), "ok");
}

TEST_F(HttpCliTest, SecondRequestWhileBusyIsRefusedAndTheFirstGoesOn)
{
    ScriptedServer server;
    server.addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nfirst"));
    http.URL = server.url("/");
    std::optional<int> refusedCode;
    http.OnHeaderData = [&](THttpCli *s) {
        try {
            s->URL = "http://other.example/";  // what a second caller would do first
            s->Get();
        } catch (const EHttpException &e) {
            refusedCode = e.ErrorCode();
        }
    };
    const Outcome out = Fetch(http);
    EXPECT_FALSE(out.raised);
    ASSERT_TRUE(refusedCode.has_value());
    EXPECT_EQ(*refusedCode, httperr::Busy);
    EXPECT_EQ(body.data(), "first");
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(HttpCliTest, PostWithoutDataIsRefused)
{
    try {
        http.Post();
        FAIL() << "no error";
    } catch (const EHttpException &e) {
        EXPECT_EQ(e.message(), "HTTP component has nothing to post");
        EXPECT_EQ(e.ErrorCode(), httperr::NothingToPost);
    }
    EXPECT_EQ(http.State(), httpReady);
}

// ---------------------------------------------------------------- mended faults

TEST_F(HttpCliTest, UrlCredentialsNeverReachAnotherHost)
{
    struct Case {
        const char *description;
        QString location;  // {port}: the second server
        bool sameServer;
        bool credentialsOnSecondHop;
    };
    const Case cases[] = {
        {"path on the same host", "/next.jpg", true, true},
        {"another host", "http://other.example:{port}/next.jpg", false, false},
        {"same name, another port", "http://cam.example:{port}/next.jpg", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer first;
        ScriptedServer second;
        QString location = c.location;
        location.replace("{port}", QString::number(second.port()));
        first.addConnection(Reply("HTTP/1.0 302 Found\r\nLocation: " + location.toLatin1() + "\r\n\r\n"));
        (c.sameServer ? first : second).addConnection(Reply("HTTP/1.0 200 OK\r\n\r\nok"));
        THttpCli client;
        client.setResolver(&resolver);
        client.Username = "own";
        client.Password = "secret";
        client.URL = QStringLiteral("http://cam:pw@cam.example:%1/a.jpg").arg(first.port());
        EXPECT_FALSE(Fetch(client).raised);
        const QList<QByteArray> hop1 = first.requests();
        ASSERT_FALSE(hop1.isEmpty());
        EXPECT_TRUE(hop1.first().contains("Authorization: Basic Y2FtOnB3\r\n"));
        const QList<QByteArray> hop2 = (c.sameServer ? first : second).requests();
        ASSERT_FALSE(hop2.isEmpty());
        EXPECT_EQ(hop2.last().contains("Y2FtOnB3"), c.credentialsOnSecondHop);
        EXPECT_EQ(client.Username, "own");
        EXPECT_EQ(client.Password, "secret");
    }
}

TEST_F(HttpCliTest, RelocationLoopEndsAfterTwentyHops)
{
    ScriptedServer server;
    server.setDefaultScript(Reply("HTTP/1.0 302 Found\r\nLocation: /loop\r\n\r\n"));
    http.URL = server.url("/loop");
    const Outcome out = Fetch(http);
    EXPECT_TRUE(out.raised);
    EXPECT_EQ(out.message, "Too many relocations (more than 20)");
    EXPECT_EQ(http.StatusCode(), 404);
    EXPECT_EQ(http.RequestDoneError(), httperr::TooManyRelocations);
    EXPECT_EQ(server.connectionCount(), 1 + MaxRelocations);
}

TEST_F(HttpCliTest, ControlCharactersAreRefusedBeforeAnythingIsSent)
{
    struct Case {
        const char *description;
        QString url;
        QByteArray location;  // empty: the URL itself carries it
        int requestsSent;
    };
    const Case cases[] = {
        {"CR LF in the URL", "/a.jpg\r\nX-Evil: 1", "", 0},
        {"TAB in the URL", "/a\tb.jpg", "", 0},
        {"NUL in the URL", QStringLiteral("/a") + QChar(0) + "b", "", 0},
        {"DEL in the URL", QStringLiteral("/a") + QChar(0x7F), "", 0},
        {"TAB in a Location", "/a.jpg", "/b\tX-Evil: 1", 1},
        {"NUL in a Location", "/a.jpg", QByteArray("/b") + '\0' + "X", 1},
        {"bare CR in a Location", "/a.jpg", "/b\rX-Evil: 1", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        if (!c.location.isEmpty())
            server.addConnection(Reply("HTTP/1.0 302 Found\r\nLocation: " + c.location + "\r\n\r\n"));
        server.setDefaultScript(Reply("HTTP/1.0 200 OK\r\n\r\nok"));
        THttpCli client;
        client.URL = server.url(c.url);
        const Outcome out = Fetch(client);
        EXPECT_TRUE(out.raised);
        EXPECT_EQ(client.StatusCode(), 404);
        EXPECT_EQ(client.RequestDoneError(), httperr::ControlCharacter);
        EXPECT_EQ(server.requests().size(), c.requestsSent);
        EXPECT_EQ(server.connectionCount(), c.requestsSent);
    }
}

// ---------------------------------------------------------------- Digest and MJPEG

namespace {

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

// The answer a request carries is the one the password gives for its nonce.
bool AnswerIsRight(const QByteArray &request, const QByteArray &challenge, const QString &password)
{
    auto c = ChooseDigestChallenge({QString::fromLatin1(challenge.mid(challenge.indexOf("Digest ")).split('\r').first())});
    if (!c)
        return false;
    c->nonce = RequestParam(request, "nonce");
    const DigestRequest r{"cam", password, "GET", RequestParam(request, "uri"), RequestParam(request, "cnonce"),
                          RequestParam(request, "nc").toUInt(nullptr, 16)};
    return RequestParam(request, "response") == RequestParam(DigestAuthorization(*c, r).toLatin1(), "response");
}

} // namespace

TEST_F(HttpCliTest, DigestExchanges)
{
    const QByteArray md5 = Challenge("qop=\"auth\", nonce=\"n1\", opaque=\"op\"");
    const QByteArray sha = Challenge("qop=\"auth\", algorithm=SHA-256, nonce=\"n1\"");
    const QByteArray stale = Challenge("qop=\"auth\", nonce=\"n2\", stale=true");
    const QByteArray ok = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\npicture";
    struct Case {
        const char *description;
        QString userInfo;
        QList<QList<QByteArray>> replies;  // per connection, the chunks sent
        bool raises;
        QStringList nonces;  // of the Digest answers, in order
    };
    const Case cases[] = {
        {"MD5 answered once", "cam:pw@", {{md5}, {ok}}, false, {"n1"}},
        {"SHA-256", "cam:pw@", {{sha}, {ok}}, false, {"n1"}},
        {"challenge after the status line, in a later piece", "cam:pw@",
         {{"HTTP/1.0 401 Unauthorized\r\n", md5.mid(md5.indexOf('\n') + 1)}, {ok}}, false, {"n1"}},
        {"stale nonce retried once with the new one", "cam:pw@", {{md5}, {stale}, {ok}}, false, {"n1", "n2"}},
        {"stale again ends with the 401", "cam:pw@", {{md5}, {stale}, {stale}}, true, {"n1", "n2"}},
        {"wrong password ends with the 401, no loop", "cam:bad@", {{md5}, {md5}}, true, {"n1"}},
        {"no credentials: the 401 stands", "", {{md5}}, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        for (const QList<QByteArray> &chunks : c.replies) {
            ServerScript script;
            script.readRequest();
            for (const QByteArray &chunk : chunks)
                script.send(chunk).awaitRead();
            server.addConnection(script);
        }
        THttpCli client;
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        client.RcvdStream = &picture;
        client.URL = "http://" + c.userInfo + QStringLiteral("127.0.0.1:%1/cams/a.jpg?x=1").arg(server.port());
        const Outcome out = Fetch(client);
        EXPECT_EQ(out.raised, c.raises) << out.message.toStdString();
        EXPECT_EQ(client.StatusCode(), c.raises ? 401 : 200);
        if (c.raises) {
            EXPECT_EQ(out.message, "Unauthorized");
        }
        EXPECT_EQ(picture.data(), c.raises ? "" : "picture");
        if (!c.raises) {
            EXPECT_EQ(client.RcvdHeader(), (QStringList{"HTTP/1.0 200 OK", "Content-Type: image/jpeg"}));
        }
        const QList<QByteArray> requests = server.requests();
        ASSERT_EQ(requests.size(), 1 + c.nonces.size());
        EXPECT_EQ(requests[0].contains("Authorization: Basic"), !c.userInfo.isEmpty());
        for (qsizetype i = 1; i < requests.size(); ++i) {
            EXPECT_FALSE(requests[i].contains("Basic")) << requests[i].constData();
            EXPECT_EQ(RequestParam(requests[i], "nonce"), c.nonces[i - 1]);
            EXPECT_EQ(RequestParam(requests[i], "uri"), "/cams/a.jpg?x=1");
            EXPECT_TRUE(AnswerIsRight(requests[i], c.replies[i - 1].join(), c.userInfo.mid(4).chopped(1)))
                << requests[i].constData();
        }
        EXPECT_EQ(client.AskedForDigest(client.URL), true);
    }
}

TEST_F(HttpCliTest, ServerThatAskedForDigestNeverGetsBasicAgain)
{
    ScriptedServer server;
    server.addConnection(Reply(Challenge("qop=\"auth\", nonce=\"n1\"")));
    server.setDefaultScript(Reply("HTTP/1.0 200 OK\r\n\r\nok"));
    http.URL = QStringLiteral("http://cam:pw@127.0.0.1:%1/a.jpg").arg(server.port());
    EXPECT_FALSE(Fetch(http).raised);
    EXPECT_FALSE(Fetch(http).raised);
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_TRUE(requests[2].contains("Authorization: Digest ")) << requests[2].constData();
    EXPECT_EQ(RequestParam(requests[2], "nc"), "00000002");
    EXPECT_NE(RequestParam(requests[2], "cnonce"), RequestParam(requests[1], "cnonce"));
}

TEST_F(HttpCliTest, DigestCredentialsNeverReachAnotherHost)
{
    ScriptedServer first;
    ScriptedServer second;
    first.addConnection(Reply("HTTP/1.0 302 Found\r\nLocation: http://other.example:"
                              + QByteArray::number(second.port()) + "/b.jpg\r\n\r\n"));
    second.setDefaultScript(Reply(Challenge("nonce=\"n1\"")));
    http.URL = QStringLiteral("http://cam:pw@cam.example:%1/a.jpg").arg(first.port());
    const Outcome out = Fetch(http);
    EXPECT_TRUE(out.raised);
    EXPECT_EQ(http.StatusCode(), 401);
    ASSERT_EQ(second.requests().size(), 1);
    EXPECT_FALSE(second.requests().first().contains("Authorization")) << second.requests().first().constData();
}

TEST_F(HttpCliTest, MjpegStreamGivesItsFirstPicture)
{
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=Frame\r\n\r\n";
    const QByteArray part = "--Frame\r\nContent-Type: image/jpeg\r\nContent-Length: 5\r\n\r\nfirst\r\n";
    const QByteArray unsized = "--Frame\r\nContent-Type: image/jpeg\r\n\r\nfirst\r\n";
    struct Case {
        const char *description;
        QByteArray reply;
        bool hang;  // the server keeps streaming (here: keeps the line open)
        int error;
    };
    const Case cases[] = {
        {"part lengths, the stream goes on", head + part + "--Frame\r\n", true, 0},
        {"no part lengths, the stream goes on", head + unsized + "--Frame\r\nContent-Type: image/jpeg\r\n\r\nsec", true, 0},
        {"cut in the first part", head + "--Frame\r\nContent-Length: 9\r\n\r\nfir", false, httperr::StreamCut},
        {"no boundary named", "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace\r\n\r\n" + part, false,
         httperr::StreamNoBoundary},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        ServerScript script = Reply(c.reply);
        server.addConnection(c.hang ? script.hang() : script);
        THttpCli client;
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        client.RcvdStream = &picture;
        client.URL = server.url("/video.mjpg");
        const Outcome out = Fetch(client);
        EXPECT_EQ(out.raised, c.error != 0);
        EXPECT_EQ(client.RequestDoneError(), c.error);
        EXPECT_EQ(out.message, c.error ? HttpErrorText(c.error) : QString());
        EXPECT_EQ(picture.data(), c.error ? picture.data() : QByteArray("first"));
        EXPECT_EQ(client.TookStreamPart(), c.error == 0);
        EXPECT_EQ(client.PartContentType(), c.error ? "" : "image/jpeg");
    }
}

// ---------------------------------------------------------------- HTTPS

class Https : public HttpCliTest {
protected:
    void SetUp() override
    {
        HttpCliTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(lumetta::test::MakeTestCertificate(dir.path(), "lumetta.test", certificate, key));
    }
    ServerScript tlsReply(const QByteArray &bytes) { return ServerScript().startTls().readRequest().send(bytes); }

    QTemporaryDir dir;
    QByteArray certificate;
    QByteArray key;
};

TEST_F(Https, TrustedCertificate)
{
    ScriptedServer server;
    server.setTls(certificate, key);
    server.addConnection(tlsReply("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\nsecret picture"));
    http.ExtraCaCertificates = QSslCertificate::fromData(certificate);
    http.URL = QStringLiteral("https://lumetta.test:%1/cam.jpg").arg(server.port());
    const Outcome out = Fetch(http);
    EXPECT_FALSE(out.raised) << out.message.toStdString();
    EXPECT_EQ(body.data(), "secret picture");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().startsWith("GET /cam.jpg HTTP/1.0\r\n"));
}

TEST_F(Https, CertificateProblemsEndTheRequest)
{
    struct Case {
        const char *description;
        QString host;
        bool trust;
        QString named;  // part of the reason
    };
    const Case cases[] = {
        {"self-signed and not trusted", "lumetta.test", false, "self-signed"},
        {"trusted but for another name", "other.test", true, "host name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        ScriptedServer server;
        server.setTls(certificate, key);
        server.addConnection(tlsReply("HTTP/1.0 200 OK\r\n\r\nnever"));
        THttpCli client;
        client.setResolver(&resolver);
        if (c.trust)
            client.ExtraCaCertificates = QSslCertificate::fromData(certificate);
        client.URL = QStringLiteral("https://%1:%2/").arg(c.host).arg(server.port());
        const Outcome out = Fetch(client);
        EXPECT_TRUE(out.raised);
        EXPECT_EQ(client.StatusCode(), 404);
        EXPECT_TRUE(out.message.startsWith("TLS handshake failed: ")) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(c.named, Qt::CaseInsensitive)) << out.message.toStdString();
        EXPECT_EQ(client.RequestDoneError(), wsa::TlsFailed);
        EXPECT_TRUE(server.requests().isEmpty());
    }
}

TEST_F(Https, DefaultPortIs443)
{
    THttpCli client;
    client.setResolver(&resolver);
    client.URL = "https://unknown.example/x";
    Fetch(client);
    EXPECT_EQ(client.TargetPort(), "443");
}

TEST_F(Https, TunnelThroughAProxy)
{
    ScriptedServer proxy;
    proxy.setTls(certificate, key);
    proxy.addConnection(ServerScript()
                            .readRequest()
                            .send("HTTP/1.0 200 Connection established\r\n\r\n")
                            .startTls()
                            .readRequest()
                            .send("HTTP/1.0 200 OK\r\n\r\ntunnelled"));
    http.ExtraCaCertificates = QSslCertificate::fromData(certificate);
    http.Proxy = "127.0.0.1";
    http.ProxyPort = QString::number(proxy.port());
    http.ProxyUsername = "pu";
    http.ProxyPassword = "pp";
    http.URL = "https://lumetta.test/x.jpg";
    const Outcome out = Fetch(http);
    EXPECT_FALSE(out.raised) << out.message.toStdString();
    EXPECT_EQ(body.data(), "tunnelled");
    const QList<QByteArray> requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].startsWith("CONNECT lumetta.test:443 HTTP/1.0\r\n")) << requests[0].toStdString();
    EXPECT_TRUE(requests[0].contains("Proxy-Authorization: Basic cHU6cHA=\r\n"));
    EXPECT_TRUE(requests[1].startsWith("GET /x.jpg HTTP/1.0\r\n")) << requests[1].toStdString();
    EXPECT_TRUE(requests[1].contains("Host: lumetta.test\r\n"));
    EXPECT_FALSE(requests[1].contains("Proxy-Authorization"));
}

TEST_F(Https, RelocationToTheOtherSchemeTakesItsDefaultPort)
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
        THttpCli client;
        QBuffer received;
        received.open(QIODevice::WriteOnly);
        client.RcvdStream = &received;
        client.ExtraCaCertificates = QSslCertificate::fromData(certificate);
        client.Proxy = "127.0.0.1";
        client.ProxyPort = QString::number(proxy.port());
        client.URL = c.url;
        const Outcome out = Fetch(client);
        EXPECT_FALSE(out.raised) << out.message.toStdString();
        EXPECT_EQ(received.data(), c.body);
        const QList<QByteArray> requests = proxy.requests();
        ASSERT_EQ(requests.size(), 3);
        EXPECT_TRUE(requests[c.hop].startsWith(c.target)) << requests[c.hop].toStdString();
    }
}

TEST_F(Https, ProxyRefusingTheTunnel)
{
    const struct { ServerScript script; const char *message; int error; } cases[] = {
        {Reply("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n"),
         "Proxy refused the tunnel: 407 Proxy Authentication Required", httperr::ProxyRefused},
        {ServerScript().readRequest().close(), "Proxy closed the connection before the tunnel opened",
         httperr::ProxyClosed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedServer proxy;
        proxy.addConnection(c.script);
        http.Proxy = QStringLiteral("127.0.0.1:%1").arg(proxy.port());
        http.URL = "https://lumetta.test/x.jpg";
        const Outcome out = Fetch(http);
        EXPECT_TRUE(out.raised);
        EXPECT_TRUE(out.message.startsWith(c.message)) << out.message.toStdString();
        EXPECT_EQ(http.RequestDoneError(), c.error);
        EXPECT_EQ(http.StatusCode(), 404);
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
