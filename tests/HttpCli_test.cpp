#include "net/HttpCli.h"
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

ServerScript Reply(const QByteArray &bytes) { return ServerScript().readRequest().send(bytes); }

// A request with the default Accept and User-Agent lines.
QByteArray Plain(const QByteArray &requestLine, const QByteArray &host, const QByteArray &more = "")
{
    return requestLine + " HTTP/1.0\r\n" + AcceptLine + AgentLine + "Host: " + host + "\r\n" + more + "\r\n";
}

// One request of a fresh client to scripted servers, each playing its
// scripts one per connection, the last one for any more. {port} and {port2}
// in the URL, the proxy and the replies are the first and second server's.
struct Exchange {
    QString url;
    QList<ServerScript> first = {};
    QList<ServerScript> second = {};
    QString proxy = {};
    std::function<void(THttpCli &)> setup = {};
    THttpRequest rq = httpGET;
};

struct Outcome {
    bool raised = false;
    QString message;
    QList<QByteArray> requests = {};  // the first server's, then the second's
    int connections = 0;
    int relocations = 0;
};

class HttpCliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resolver.map("cam.example").map("other.example").map("lumetta.test").map("other.test");
        resolver.hangOn("slow.example");
        body.open(QIODevice::WriteOnly);
        abortTimer.OnTimer = [this] {
            abortTimer.setInterval(0);
            http->Abort();
        };
    }

    QString withPorts(QString text) const
    {
        return text.replace("{port}", QString::number(servers[0]->port()))
            .replace("{port2}", QString::number(servers[1]->port()));
    }

    Outcome run(const Exchange &x)
    {
        for (int i = 0; i < 2; ++i)
            servers[i].emplace();
        http.emplace();
        http->setResolver(&resolver);
        http->RcvdStream = &body;
        http->URL = x.url;
        relocations = 0;
        http->OnLocationChange = [this](THttpCli *) { ++relocations; };
        if (x.setup)
            x.setup(*http);
        http->Proxy = withPorts(x.proxy);
        http->ProxyPort = withPorts(http->ProxyPort);
        add(0, x.first);
        add(1, x.second);
        const QStringList credentials{http->Username, http->Password};
        Outcome out = again(x.url, {}, 0, x.rq);
        EXPECT_EQ(QStringList({http->Username, http->Password}), credentials) << "the properties stay";
        out.relocations = relocations;
        return out;
    }

    // Another request of the same client to the same servers; the one
    // numbered plays the scripts next.
    Outcome again(const QString &url, const QList<ServerScript> &scripts, int server = 0, THttpRequest rq = httpGET)
    {
        add(server, scripts);
        http->URL = withPorts(url);
        body.buffer().clear();
        body.seek(0);
        // The watchdog runs on real time but only guards against a hang; it
        // never decides an outcome.
        Outcome out;
        bool watchdog = false;
        const QObject guard;
        QTimer::singleShot(20000, &guard, [&] {
            watchdog = true;
            http->Abort();
        });
        try {
            rq == httpHEAD ? http->Head() : rq == httpPOST ? http->Post() : http->Get();
        } catch (const EHttpException &e) {
            out = {true, e.message()};
        }
        EXPECT_FALSE(watchdog) << "request never ended";
        EXPECT_EQ(http->State(), httpReady);
        out.requests = servers[0]->requests() + servers[1]->requests();
        out.connections = servers[0]->connectionCount() + servers[1]->connectionCount();
        return out;
    }

    TestResolver resolver;
    std::optional<ScriptedServer> servers[2];
    std::optional<THttpCli> http;
    int relocations = 0;
    QBuffer body;
    TestTimeSource time;
    Timer abortTimer{time};

private:
    void add(int server, const QList<ServerScript> &scripts)
    {
        for (ServerScript script : scripts) {
            for (ServerScript::Step &step : script.steps) {
                step.data = withPorts(QString::fromLatin1(step.data)).toLatin1();
                if (step.kind != ServerScript::Step::StartTls)
                    continue;
                // A certificate for lumetta.test, made once, that the client trusts.
                static QByteArray certificate, key;
                static const bool made =
                    test::MakeTestCertificate(QTemporaryDir().path(), "lumetta.test", certificate, key);
                ASSERT_TRUE(made);
                servers[server]->setTls(certificate, key);
                http->ExtraCaCertificates = QSslCertificate::fromData(certificate);
            }
            servers[server]->addConnection(script);
            servers[server]->setDefaultScript(script);
        }
    }
};

// What goes on the wire, what the client makes of a reply (reading it is the
// parser's own test), where a relocation leads, and how a failure ends a
// request: raised with status 404.
TEST_F(HttpCliTest, Requests)
{
    const QByteArray mjpeg = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=Frame\r\n\r\n";
    const QString mjpegType = "multipart/x-mixed-replace; boundary=frame";
    const ServerScript ok = Reply("HTTP/1.0 200 OK\r\n\r\n");
    const QByteArray part = "--Frame\r\nContent-Type: image/jpeg\r\nContent-Length: 5\r\n\r\nfirst\r\n--Frame\r\n";
    // A port that nothing listens on any more.
    const quint16 closedPort = ScriptedServer().port();
    const QString here = "http://127.0.0.1:{port}";
    const QString control = "URL holds a control character";
    const auto moved = [](const QByteArray &to) { return Reply("HTTP/1.0 301 Moved\r\nLocation: " + to + "\r\n\r\n"); };
    const ServerScript there = Reply("HTTP/1.0 200 OK\r\n\r\nthere");
    // The credentials of the URL go to their own origin only, the
    // properties' to any; the proxy's go to the proxy, never through a tunnel.
    const auto own = [](THttpCli &h) {
        h.Username = "own";
        h.Password = "secret";
        h.ProxyUsername = "pu";
        h.ProxyPassword = "pp";
    };
    const QString start = "http://cam:pw@cam.example:{port}/cams/a.jpg?x=1";
    const QByteArray cam = "Authorization: Basic Y2FtOnB3\r\n";
    const QByteArray prop = "Authorization: Basic b3duOnNlY3JldA==\r\n";
    const QByteArray pu = "Proxy-Authorization: Basic cHU6cHA=\r\n";
    const QByteArray hop1 = Plain("GET /cams/a.jpg?x=1", "cam.example:{port}", cam);
    const ServerScript tunnel =
        ServerScript().readRequest().send("HTTP/1.0 200 Connection established\r\n\r\n").startTls().readRequest();
    const auto connect = [&](const QByteArray &to) {
        return "CONNECT " + to + " HTTP/1.0\r\nHost: " + to + "\r\n" + AgentLine + pu + "\r\n";
    };
    struct Case {
        const char *description;
        Exchange x;
        QList<QByteArray> sent = {};  // every request, whole; empty: only counted
        int relocations = 0, status = 200;
        QString reason = "OK";  // also the message of the raised error
        int error = 0;
        QByteArray body = {};
        int requests = 1;  // when not given whole
        QString docName = {}, contentType = {};  // an empty docName is not checked
        qint64 length = -1;
        int connections = -1;  // -1: one per request
    };
    const Case cases[] = {
        {"user without password, no path asks for /; empty Agent and Accept send no lines",
         {"http://user@cam.example:{port}", {ok}, {}, {},
          [](THttpCli &h) {
              h.Agent.clear();
              h.Accept.clear();
          }},
         {"GET / HTTP/1.0\r\nHost: cam.example:{port}\r\nAuthorization: Basic dXNlcjo=\r\n\r\n"}},
        {"proxy without a port goes to ProxyPort with the whole URL, port included; URL without protocol; "
         "an escaped '@' in the password",
         {"user:p%40w@far.example:8080/a/b.jpg?x=1", {ok}, {}, "127.0.0.1", [](THttpCli &h) { h.ProxyPort = "{port}"; }},
         {Plain("GET http://far.example:8080/a/b.jpg?x=1", "far.example:8080", "Authorization: Basic dXNlcjpwQHc=\r\n")}},
        {"every optional line, in order; a Referer without the user information it was given",
         {"http://cam.example:{port}/f", {ok}, {}, {},
          [](THttpCli &h) {
              h.Sender = "me@example.org";
              h.Reference = "http://cam:secret@cam.example:81/cams/";
              h.Cookie = "a=1";
              h.NoCache = true;
              h.Username = "prop";
              h.Password = "pw";
              h.ModifiedSince = 46086 + (14 * 3600 + 7 * 60 + 9) / 86400.0;  // 2026-03-05 14:07:09
              h.ContentRangeBegin = "100";
          }},
         {"GET /f HTTP/1.0\r\nFrom: me@example.org\r\n" + AcceptLine + "Referer: http://cam.example:81/cams/\r\n"
          + AgentLine + "Host: cam.example:{port}\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n"
            "If-Modified-Since: Thu, 05 Mar 2026 14:07:09 GMT\r\nAuthorization: Basic cHJvcDpwdw==\r\n"
            "Cookie: a=1\r\nRange: bytes=100-\r\n\r\n"}},
        {"HEAD, whatever its Content-Length, ends the request though the line stays open",
         {.url = here + "/a/", .first = {Reply("HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n").hang()},
          .rq = httpHEAD},
         {Plain("HEAD /a/", "127.0.0.1:{port}")}, 0, 200, "OK", 0, "", 1, "a", "", 1000},
        {"<HTML> first line: no header; .exe named by a text/html answer becomes .htm",
         {here + "/dl/Setup.EXE?v=2", {Reply("<hTmL><body>hi</body></html>\r\n")}}, {}, 0, 0, "", 0,
         "<hTmL><body>hi</body></html>", 1, "Setup.htm", "text/html"},
        {"close in the middle of the header",
         {here + "/p.gif", {Reply("HTTP/1.0 200 OK\r\nContent-Type: image/gif\r\n")}}, {}, 0, 404,
         "HTTP reply cut short", httperr::CutShort, "", 1, "p.gif", "image/gif"},
        {"a server that never stops sending a line",
         {here + "/", {Reply("HTTP/1.0 200 OK\r\nX: " + QByteArray(20000, 'y')).hang()}}, {}, 0, 404,
         "HTTP line too long", httperr::LineTooLong, "", 1, "document.htm"},
        {"an MJPEG stream that goes on gives its first picture",
         {here + "/video.mjpg", {Reply(mjpeg + part).hang()}}, {}, 0, 200, "OK", 0, "first", 1, "video.mjpg",
         mjpegType},
        {"an MJPEG stream cut in its first part",
         {here + "/video.mjpg", {Reply(mjpeg + "--Frame\r\nContent-Length: 9\r\n\r\nfir")}}, {}, 0, 404,
         HttpErrorText(httperr::StreamCut), httperr::StreamCut, "fir", 1, "video.mjpg", mjpegType},
        {"relocation to a relative name, in the folder of the current document",
         {start, {moved("next.jpg"), there}, {}, {}, own}, {hop1, Plain("GET /cams/next.jpg", "cam.example:{port}", cam)}, 1,
         200, "OK", 0, "there"},
        {"relocation to the same name, another port",
         {start, {moved("http://cam.example:{port2}/b.jpg")}, {there}, {}, own},
         {hop1, Plain("GET /b.jpg", "cam.example:{port2}", prop)}, 1, 200, "OK", 0, "there"},
        {"relocation to an absolute URL without a port: the scheme's own, another origin",
         {"http://cam:pw@cam.example:8080/a.jpg", {moved("http://cam.example/b.jpg"), there}, {}, "127.0.0.1:{port}",
          own},
         {Plain("GET http://cam.example:8080/a.jpg", "cam.example:8080", cam + pu),
          Plain("GET http://cam.example/b.jpg", "cam.example", prop + pu)},
         1, 200, "OK", 0, "there"},
        {"blanks in the URL's path and in a Location are escaped, not sent as they stand",
         {here + "/a b.jpg", {moved("/x/target.jpg HTTP/1.1 X-Injected: 1"), there}},
         {Plain("GET /a%20b.jpg", "127.0.0.1:{port}"), Plain("GET /x/target.jpg%20HTTP/1.1%20X-Injected:%201",
                                                            "127.0.0.1:{port}")},
         1, 200, "OK", 0, "there"},
        {"relocation to another scheme, its name cut short",
         {here + "/a.jpg", {moved("gopher.gopher.gopher://cam.example/x")}}, {}, 0, 404,
         "Relocation leads to gopher.gopher.go://, not http or https", httperr::OtherScheme},
        {"a URL of another scheme", {"ftp://cam.example/a.jpg"}, {}, 0, 404, "URL names ftp://, not http or https",
         httperr::OtherScheme, "", 0},
        {"relocation to a path through a proxy: an absolute URL that keeps the port it came from",
         {"http://cam:pw@cam.example:8080/cams/a.jpg?x=1", {moved("/b.jpg"), there}, {}, "127.0.0.1:{port}", own},
         {Plain("GET http://cam.example:8080/cams/a.jpg?x=1", "cam.example:8080", cam + pu),
          Plain("GET http://cam.example:8080/b.jpg", "cam.example:8080", cam + pu)},
         1, 200, "OK", 0, "there"},
        {"relocation from http to https through a proxy tunnels to 443",
         {"http://cam.example:8080/a.jpg",
          {moved("https://lumetta.test:443/x.jpg"), ServerScript(tunnel).send("HTTP/1.0 200 OK\r\n\r\nsecure")}, {},
          "127.0.0.1:{port}", own},
         {Plain("GET http://cam.example:8080/a.jpg", "cam.example:8080", prop + pu), connect("lumetta.test:443"),
          Plain("GET /x.jpg", "lumetta.test", prop)},
         1, 200, "OK", 0, "secure", 0, "", "", -1, 2},
        {"relocation from https to http through a proxy",
         {"https://lumetta.test:8443/x.jpg",
          {ServerScript(tunnel).send("HTTP/1.0 302 Found\r\nLocation: http://cam.example/y.jpg\r\n\r\n"),
           Reply("HTTP/1.0 200 OK\r\n\r\nplain")},
          {}, "127.0.0.1:{port}", own},
         {connect("lumetta.test:8443"), Plain("GET /x.jpg", "lumetta.test:8443", prop),
          Plain("GET http://cam.example/y.jpg", "cam.example", prop + pu)},
         1, 200, "OK", 0, "plain", 0, "", "", -1, 2},
        {"unknown to the resolver", {"http://unknown.example/x.jpg"}, {}, 0, 404,
         "can't resolve hostname to IP address", wsa::HostNotFound, "", 0},
        {"connection refused", {QStringLiteral("http://127.0.0.1:%1/").arg(closedPort)}, {}, 0, 404,
         "Connection refused (Error #10061)", wsa::ConnRefused, "", 0},
        {"port out of range", {"http://cam.example:99999/"}, {}, 0, 404,
         "can't connect:Address not available (Error #10049)", wsa::AddrNotAvail, "", 0},
        {"a relocation loop ends after twenty hops", {here + "/loop", {moved("/loop")}}, {}, MaxRelocations, 404,
         "Too many relocations (more than 20)", httperr::TooManyRelocations, "", 1 + MaxRelocations},
        {"CR LF in the URL", {here + "/a.jpg\r\nX-Evil: 1"}, {}, 0, 404, control, httperr::ControlCharacter, "", 0},
        {"CR LF escaped in the URL's user name", {"http://a%0D%0AX-Evil:1@cam.example/"}, {}, 0, 404,
         "User name holds a control character", httperr::ControlCharacter, "", 0},
        {"DEL in the URL", {here + "/a" + QChar(0x7F)}, {}, 0, 404, control, httperr::ControlCharacter, "", 0},
        {"TAB in a Location", {here + "/a.jpg", {moved("/b\tX-Evil: 1")}}, {}, 0, 404,
         "Relocation target holds a control character", httperr::ControlCharacter},
        {"proxy refusing the tunnel",
         {"https://lumetta.test/x.jpg", {Reply("HTTP/1.0 407 Proxy Authentication Required\r\n\r\n")}, {},
          "127.0.0.1:{port}"},
         {}, 0, 404, "Proxy refused the tunnel: 407 Proxy Authentication Required", httperr::ProxyRefused},
        {"proxy closing before the tunnel opens", {"https://lumetta.test/x.jpg", {Reply("")}, {}, "127.0.0.1:{port}"},
         {}, 0, 404, "Proxy closed the connection before the tunnel opened", httperr::ProxyClosed},
        {"certificate for another name",
         {"https://other.test:{port}/cam.jpg",
          {ServerScript().startTls().readRequest().send("HTTP/1.0 200 OK\r\n\r\nsecret")}},
         {}, 0, 404,
         "TLS handshake failed: The host name did not match any of the valid hosts for this certificate "
         "(Error #12001)",
         wsa::TlsFailed, "", 0, "", "", -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const Outcome out = run(c.x);
        EXPECT_EQ(out.raised, c.status >= 400) << out.message.toStdString();
        EXPECT_EQ(out.relocations, c.relocations);
        EXPECT_EQ(http->StatusCode(), c.status);
        EXPECT_EQ(http->ReasonPhrase(), c.reason);
        EXPECT_EQ(http->RequestDoneError(), c.error);
        EXPECT_EQ(http->ContentType(), c.contentType);
        EXPECT_EQ(http->ContentLength(), c.length);
        EXPECT_EQ(body.data(), c.body);
        EXPECT_EQ(http->RcvdCount(), c.body.size());
        EXPECT_TRUE(c.docName.isEmpty() || http->DocName() == c.docName) << http->DocName().toStdString();
        const qsizetype requests = c.sent.isEmpty() ? c.requests : c.sent.size();
        EXPECT_EQ(out.requests.size(), requests);
        EXPECT_EQ(out.connections, c.connections < 0 ? requests : c.connections);
        QList<QByteArray> sent;
        for (const QByteArray &request : c.sent)
            sent << withPorts(QString::fromLatin1(request)).toLatin1();
        EXPECT_TRUE(c.sent.isEmpty() || out.requests == sent) << out.requests.join("|").toStdString();
        EXPECT_TRUE(http->ContentRangeBegin.isEmpty() && http->ContentRangeEnd.isEmpty());
        EXPECT_EQ(http->TookStreamPart(), c.contentType == mjpegType && !out.raised);
        EXPECT_EQ(http->PartContentType(), http->TookStreamPart() ? "image/jpeg" : "");
        if (c.relocations == 1) {  // both replies' headers stay, only the last body; a target fit to send
            EXPECT_FALSE(http->Location().contains(' ')) << http->Location().toStdString();
            const QString first = withPorts(QString::fromLatin1(c.x.first[0].steps.last().data));
            EXPECT_EQ(http->RcvdHeader(), first.split("\r\n", Qt::SkipEmptyParts) << "HTTP/1.0 200 OK");
        }
    }
}

// A second request while the first runs, and a POST with nothing to post,
// are refused; the first request goes on.
TEST_F(HttpCliTest, StatesAndEventsOfAPlainGetAndWhatItRefuses)
{
    QList<int> states;
    QStringList events;
    int doneCalls = 0;
    int busy = 0;
    const auto handlers = [&](THttpCli &h) {
        h.OnStateChange = [&](THttpCli *s) { states << s->State(); };
        h.OnHeaderBegin = [&](THttpCli *) { events << "HeaderBegin"; };
        h.OnHeaderData = [&](THttpCli *s) {
            s->URL = "http://other.example/";  // what a second caller would do first
            try {
                s->Get();
            } catch (const EHttpException &e) {
                busy = e.ErrorCode();
            }
        };
        h.OnHeaderEnd = [&](THttpCli *) { events << "HeaderEnd"; };
        h.OnDocBegin = [&](THttpCli *) { events << "DocBegin"; };
        h.OnDocEnd = [&](THttpCli *) { events << "DocEnd"; };
        h.OnRequestDone = [&](THttpCli *, THttpRequest rq, int error) {
            ++doneCalls;
            EXPECT_EQ(rq, httpGET);
            EXPECT_EQ(error, 0);
        };
    };
    EXPECT_FALSE(run({"http://127.0.0.1:{port}/", {Reply("HTTP/1.0 200 OK\r\n\r\nbody")}, {}, {}, handlers}).raised);
    QCoreApplication::processEvents();
    EXPECT_EQ(states, (QList<int>{httpNotConnected, httpDnsLookup, httpDnsLookupDone, httpConnected,
                                  httpWaitingHeader, httpWaitingBody, httpReady}));
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd", "DocBegin", "DocEnd"}));
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(busy, httperr::Busy);

    // The next request without a body has no document to end.
    events.clear();
    EXPECT_EQ(again("http://127.0.0.1:{port}/", {Reply("HTTP/1.0 200 OK\r\n\r\n")}).requests.size(), 2);
    EXPECT_EQ(events, (QStringList{"HeaderBegin", "HeaderEnd"}));

    EXPECT_EQ(again("http://127.0.0.1:{port}/", {}, 0, httpPOST).message, "HTTP component has nothing to post");
}

TEST_F(HttpCliTest, AbortsEndWithAbortedAndLeaveTheClientUsable)
{
    const QByteArray header = "HTTP/1.0 200 OK\r\nX-A: 1\r\n";
    // The server hangs after the reply; the abort comes some test time after the client enters the state,
    // or with 0 at once, from a header handler.
    struct Case { const char *description; QString host; QByteArray reply; int state; };
    const Case cases[] = {
        {"during the host lookup", "slow.example", header, httpDnsLookup},
        {"while connecting", "cam.example", header, httpDnsLookupDone},
        {"from a header handler", "cam.example", header, 0},
        {"while the body trickles in", "cam.example", header + "\r\nfirst part", httpWaitingBody},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const auto abort = [&](THttpCli &h) {
            // The test time moves on the next turn of the wait's loop, after this handler.
            h.OnStateChange = [&](THttpCli *s) {
                if (c.state && s->State() == c.state) {
                    abortTimer.setInterval(50);
                    QMetaObject::invokeMethod(s, [this] { time.advance(50); }, Qt::QueuedConnection);
                }
            };
            h.OnHeaderData = [&](THttpCli *s) {
                if (!c.state)
                    s->Abort();
            };
        };
        const Outcome out = run({"http://" + c.host + ":{port}/a.jpg", {Reply(c.reply).hang()}, {}, {}, abort});
        EXPECT_EQ(out.message, "Connection aborted on request");
        EXPECT_EQ(http->RequestDoneError(), httperr::Aborted);

        http->OnStateChange = nullptr;
        http->OnHeaderData = nullptr;
        http->Abort();  // when idle: harmless
        // On the second server: the first may hold the script of a connection that never came.
        EXPECT_FALSE(again("http://127.0.0.1:{port2}/again", {Reply("HTTP/1.0 200 OK\r\n\r\nagain")}, 1).raised);
        EXPECT_EQ(body.data(), "again");
    }
}

ServerScript Challenge(const QByteArray &params)
{
    return Reply("HTTP/1.0 401 Unauthorized\r\nContent-Type: text/html\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n"
           "WWW-Authenticate: Digest realm=\"cam\", " + params + "\r\n\r\n<html>denied</html>");
}

QString RequestParam(const QByteArray &request, const char *name)
{
    const QRegularExpression re(QStringLiteral("[ ,]%1=\"?([^\",\r]*)").arg(QLatin1String(name)));
    return re.match(QString::fromLatin1(request)).captured(1);
}

// The request answers the reply's challenge as the password gives it, with
// the request's own cnonce and count.
void ExpectAnswer(const QByteArray &request, const ServerScript &reply, const QString &password)
{
    const QByteArray bytes = reply.steps.last().data;
    const QByteArray line = bytes.mid(bytes.indexOf("Digest ")).split('\r').first();
    const auto c = ChooseDigestChallenge({QString::fromLatin1(line)});
    ASSERT_TRUE(c);
    const DigestRequest r{"cam", password, "GET", "/cams/a.jpg?x=1", RequestParam(request, "cnonce"),
                          RequestParam(request, "nc").toUInt(nullptr, 16)};
    EXPECT_TRUE(request.contains("\r\nAuthorization: " + DigestAuthorization(*c, r).toLatin1() + "\r\n"))
        << request.constData();
}

TEST_F(HttpCliTest, DigestExchanges)
{
    const ServerScript md5 = Challenge("qop=\"auth\", nonce=\"n1\", opaque=\"op\"");
    const ServerScript stale = Challenge("qop=\"auth\", nonce=\"n2\", stale=true");
    const ServerScript ok = Reply("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\npicture");
    // Replies one per connection; answers: the requests with a Digest answer; message: when it raises.
    struct Case { const char *description; QString userInfo; QList<ServerScript> replies; bool raises; int answers;
                  QString message = "Unauthorized"; };
    const Case cases[] = {
        {"answered once", "cam:pw@", {md5, ok}, false, 1},
        {"stale nonce retried once with the new one", "cam:pw@", {md5, stale, ok}, false, 2},
        {"stale again ends with the 401", "cam:pw@", {md5, stale, stale}, true, 2},
        {"wrong password ends with the 401, no loop", "cam:bad@", {md5, md5}, true, 1},
        {"no credentials: the 401 stands", "", {md5}, true, 0},
        {"an algorithm Lumetta cannot answer: no Basic either", "cam:pw@",
         {Challenge("algorithm=SHA-512-256, nonce=\"n\"")}, true, 0,
         HttpErrorText(httperr::DigestUnanswerable).arg("algorithm SHA-512-256")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description);
        const Outcome out = run({"http://" + c.userInfo + "127.0.0.1:{port}/cams/a.jpg?x=1", c.replies});
        EXPECT_EQ(out.message, c.raises ? c.message : "");
        EXPECT_EQ(body.data(), c.raises ? "" : "picture");
        EXPECT_EQ(http->DocName(), "a.jpg");  // a text/html 401 renames only an .exe
        EXPECT_TRUE(c.raises || http->RcvdHeader() == QStringList({"HTTP/1.0 200 OK", "Content-Type: image/jpeg"}));
        ASSERT_EQ(out.requests.size(), 1 + c.answers);
        EXPECT_EQ(out.requests[0].contains("Authorization: Basic"), !c.userInfo.isEmpty());
        for (qsizetype i = 1; i < out.requests.size(); ++i) {
            EXPECT_FALSE(out.requests[i].contains("Basic")) << out.requests[i].constData();
            ExpectAnswer(out.requests[i], c.replies[i - 1], c.userInfo.mid(4).chopped(1));
        }
        EXPECT_EQ(http->AskedForDigest(http->URL), true);
        // The next request never sends Basic; it answers the challenge at once.
        const QByteArray next = again(http->URL, {c.raises ? c.replies.last() : ok}).requests.last();
        EXPECT_FALSE(next.contains("Basic")) << next.constData();
        if (c.raises)
            continue;
        ExpectAnswer(next, c.replies[c.answers - 1], "pw");
        EXPECT_EQ(RequestParam(next, "nc"), "00000002");
        EXPECT_NE(RequestParam(next, "cnonce"), RequestParam(out.requests.last(), "cnonce"));
    }
}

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
        {"http://u%3A%39:p%40ss%3Aw%2Frd@host/x", {"http", "u:9", "p@ss:w/rd", "host", "", "/x"}, "http://host/x"},
        {"http://%c3%A4:%E4%zz%4@host", {"http", "ä", "ä%zz%4", "host", "", ""}, "http://host"},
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

TEST(RequestTarget, EscapesWhatARequestLineCannotHold)
{
    const QString kept = "/a-._~:/?#[]@!$&'()*+,;=%41%zz";
    EXPECT_EQ(RequestTarget(kept), kept);
    EXPECT_EQ(RequestTarget("/a b\"<>\\^`{|}ä\x7f"), "/a%20b%22%3C%3E%5C%5E%60%7B%7C%7D%C3%A4%7F");
}

} // namespace
