/*
 * Runs engine::WebClient against a TestServer on this machine and checks how each request ends:
 * its status, HTTP code, error kind and body. Get and Post hand back a shared request at once, and
 * the test then calls Poll on its own thread until the request is done, while the server answers
 * from another thread. Where a server uses a certificate or a captured string, that object is
 * declared first, because locals are destroyed in reverse order and the server must go before what
 * it refers to.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "TestServer.h"
#include "engine/io/Web.h"

namespace {

using engine::WebClient;
using engine::WebError;
using engine::WebRequest;
using engine::WebStatus;
using testing_web::SelfSignedCertificate;
using testing_web::TestServer;

// Polls the way the frame loop does, with a short sleep standing in for the rest of a frame. Answers how
// many polls it took; the cap only keeps a broken test from hanging.
int PollUntilDone(WebClient& client, const WebRequest& request) {
  // The cap of 3000 polls with 5 ms of sleep after each gives at least 15 seconds, far more than
  // the 300 ms time-out tested below. A request that is already done costs no polls and yields 0.
  int polls = 0;
  while (!request.IsDone() && polls < 3000) {
    client.Poll();
    ++polls;
    // Checked again after Poll so that the poll that finishes the request is not followed by a
    // needless sleep.
    if (!request.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return polls;
}

TEST(WebRequests, GetAnsweredByLocalServer) {
  TestServer server([](const std::string&) { return TestServer::Response(200, "hello"); });
  WebClient client;
  auto request = client.Get(server.Url("/news?x=1"));
  // No Poll has run yet, so this holds only if Get returns without waiting for the reply.
  EXPECT_FALSE(request->IsDone());
  PollUntilDone(client, *request);
  ASSERT_EQ(request->status(), WebStatus::Succeeded) << request->error();
  EXPECT_EQ(request->httpCode(), 200);
  EXPECT_EQ(request->body(), "hello");
  EXPECT_TRUE(request->error().empty());
  EXPECT_FLOAT_EQ(request->Progress(), 1.0f);
  EXPECT_EQ(client.activeCount(), 0u);
  ASSERT_EQ(server.Requests().size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a "starts with" check. It
  // pins the request line, with the query passed through unchanged.
  EXPECT_EQ(server.Requests()[0].rfind("GET /news?x=1 HTTP/1.1\r\n", 0), 0u);
}

TEST(WebRequests, FormPostSendsFieldsInOrderEncoded) {
  TestServer server([](const std::string&) { return TestServer::Response(200, "ok"); });
  WebClient client;
  engine::WebForm form;
  form.Add("zeta", "1");
  // The space, & and = would split or alter the form if sent raw. The expected body has them as
  // %20, %26 and %3D, so a space is not sent as a plus sign.
  form.Add("alpha", "a b&c=d");
  form.Add("email", "player+news@example.org");
  form.Add("empty", "");
  form.Add("utf8", "\xC3\xA9");
  auto request = client.Post(server.Url("/LatestNews/News.php"), form);
  PollUntilDone(client, *request);
  ASSERT_TRUE(request->Succeeded()) << request->error();
  const std::string sent = server.Requests().at(0);
  EXPECT_EQ(sent.rfind("POST /LatestNews/News.php HTTP/1.1\r\n", 0), 0u);
  EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  // The head ends at the first blank line; adding 4 steps over its two CR LF pairs to the first
  // byte of the body.
  const std::string body = sent.substr(sent.find("\r\n\r\n") + 4);
  EXPECT_EQ(body, "zeta=1&alpha=a%20b%26c%3Dd&email=player%2Bnews%40example.org&empty=&utf8=%C3%A9");
}

// A 404 is a reply that arrived, so it ends as HttpError with code and body kept, unlike Failed,
// where the tests expect an empty body.
TEST(WebRequests, HttpErrorStatusKeepsTheBody) {
  TestServer server([](const std::string&) { return TestServer::Response(404, "not here"); });
  WebClient client;
  auto request = client.Get(server.Url());
  PollUntilDone(client, *request);
  EXPECT_EQ(request->status(), WebStatus::HttpError);
  EXPECT_EQ(request->httpCode(), 404);
  EXPECT_EQ(request->body(), "not here");
  EXPECT_NE(request->error().find("404"), std::string::npos);
}

TEST(WebRequests, SilentServerTimesOutWithoutBlockingTheFrame) {
  TestServer server([](const std::string&) { return std::nullopt; });
  WebClient client;
  engine::WebRequestOptions options;
  // At 5 ms a poll, 300 ms is about 60 polls at most, so the time-out ends the loop long before
  // the cap of 3000 does.
  options.totalTimeoutMs = 300;
  auto request = client.Get(server.Url(), options);
  client.Poll();
  EXPECT_FALSE(request->IsDone());  // Poll came back while the server was still silent
  const int polls = PollUntilDone(client, *request);
  // Several polls show that the wait was spread over frames rather than spent inside one blocking
  // call.
  EXPECT_GT(polls, 1);
  EXPECT_EQ(request->status(), WebStatus::Failed);
  EXPECT_EQ(request->errorKind(), WebError::Timeout) << request->error();
  EXPECT_TRUE(request->body().empty());
}

TEST(WebRequests, SelfSignedCertificateIsRefused) {
  SelfSignedCertificate cert;
  TestServer server([](const std::string&) { return TestServer::Response(200, "secret"); }, &cert);
  WebClient client;
  auto request = client.Get(server.Url());
  PollUntilDone(client, *request);
  EXPECT_EQ(request->status(), WebStatus::Failed);
  EXPECT_EQ(request->errorKind(), WebError::Certificate) << request->error();
  EXPECT_TRUE(request->body().empty());
  EXPECT_TRUE(server.Requests().empty());  // nothing was sent over the untrusted connection
}

TEST(WebRequests, TrustedCertificateIsAcceptedButOnlyForItsHost) {
  SelfSignedCertificate cert;
  TestServer server([](const std::string&) { return TestServer::Response(200, "secret"); }, &cert);
  WebClient client;
  engine::WebRequestOptions trust;
  // A self-signed certificate is its own issuer, so naming it as the bundle is enough for its
  // chain to verify.
  trust.caBundlePath = cert.certPath();

  auto good = client.Get(server.Url(), trust);
  PollUntilDone(client, *good);
  ASSERT_TRUE(good->Succeeded()) << good->error();
  EXPECT_EQ(good->body(), "secret");

  // Same certificate, reached under a name it was not issued for.
  auto wrongHost = client.Get("https://localhost:" + std::to_string(server.port()) + "/", trust);
  PollUntilDone(client, *wrongHost);
  EXPECT_EQ(wrongHost->errorKind(), WebError::Certificate) << wrongHost->error();
}

TEST(WebRequests, ReplyLargerThanTheCapIsAbandoned) {
  // 5000 bytes is over the cap of 4096 and equal to the second cap used in the loop. It is also
  // 1388 in hexadecimal, the chunk size written in the chunked reply, so the two must change
  // together.
  const std::string big(5000, 'x');
  struct Case {
    const char* name;
    std::string reply;
  };
  // Each reply marks the end of its body differently. Without an announced length the client
  // cannot know the total beforehand, so the cap has to be applied while the bytes come in.
  const Case cases[] = {
      {"announced length", TestServer::Response(200, big)},
      {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n1388\r\n" + big +
                      "\r\n0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    TestServer server([&c](const std::string&) { return c.reply; });
    WebClient client;
    engine::WebRequestOptions options;
    options.maxReplyBytes = 4096;
    auto request = client.Get(server.Url(), options);
    PollUntilDone(client, *request);
    EXPECT_EQ(request->status(), WebStatus::Failed) << c.name;
    EXPECT_EQ(request->errorKind(), WebError::TooLarge) << c.name << ": " << request->error();
    EXPECT_TRUE(request->body().empty()) << c.name;

    // Exactly at the cap is fine.
    options.maxReplyBytes = big.size();
    // 5000 bytes under a cap of 5000 succeeds, so the cap itself is still allowed.
    auto fits = client.Get(server.Url(), options);
    PollUntilDone(client, *fits);
    EXPECT_TRUE(fits->Succeeded()) << c.name << ": " << fits->error();
    EXPECT_EQ(fits->body().size(), big.size()) << c.name;
  }
}

TEST(WebRequests, OnlyHttpAndHttpsAreFetched) {
  WebClient client;
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "not a url",
                          "", "javascript:alert(1)", "dict://127.0.0.1:11211/stat"}) {
    auto request = client.Get(url);
    EXPECT_TRUE(request->IsDone()) << url;  // refused before anything starts
    EXPECT_EQ(request->errorKind(), WebError::BadAddress) << url;
  }
  EXPECT_EQ(client.activeCount(), 0u);
}

TEST(WebRequests, RedirectToAnotherSchemeIsRefused) {
  TestServer target([](const std::string&) { return TestServer::Response(200, "followed"); });
  const std::string next = target.Url("/next");
  TestServer server([&next](const std::string& request) -> std::optional<std::string> {
    // The path picks the redirect: /file is sent to a file address, and every other path to the
    // target server's http address.
    if (request.rfind("GET /file", 0) == 0) return TestServer::Response(302, "", "Location: file:///etc/passwd\r\n");
    return TestServer::Response(302, "", "Location: " + next + "\r\n");
  });
  WebClient client;
  auto http = client.Get(server.Url("/http"));
  PollUntilDone(client, *http);
  ASSERT_TRUE(http->Succeeded()) << http->error();
  EXPECT_EQ(http->body(), "followed");

  auto file = client.Get(server.Url("/file"));
  PollUntilDone(client, *file);
  EXPECT_EQ(file->status(), WebStatus::Failed);
  // The first address was plain http, so this refusal can come only when the Location is followed,
  // not when Get checks its argument.
  EXPECT_EQ(file->errorKind(), WebError::BadAddress) << file->error();
}

TEST(WebRequests, RefusedConnectionAndCancelEndTheRequest) {
  int closedPort;
  {
    // This server exists just to obtain a port number. It is destroyed at the end of the block,
    // which leaves a port where nothing is listening.
    TestServer gone([](const std::string&) { return std::nullopt; });
    closedPort = gone.port();
  }
  WebClient client;
  auto refused = client.Get("http://127.0.0.1:" + std::to_string(closedPort) + "/");
  PollUntilDone(client, *refused);
  EXPECT_EQ(refused->errorKind(), WebError::Connect) << refused->error();

  TestServer silent([](const std::string&) { return std::nullopt; });
  auto cancelled = client.Get(silent.Url());
  client.Poll();
  // Cancel takes effect at once: the request is done and the client's count is back to 0 before
  // another Poll runs.
  cancelled->Cancel();
  EXPECT_TRUE(cancelled->IsDone());
  EXPECT_EQ(cancelled->errorKind(), WebError::Cancelled);
  EXPECT_EQ(client.activeCount(), 0u);
  client.Poll();  // nothing left to finish
  EXPECT_EQ(cancelled->errorKind(), WebError::Cancelled);
}

TEST(WebRequests, ClientGoingAwayEndsItsRequests) {
  TestServer silent([](const std::string&) { return std::nullopt; });
  std::shared_ptr<WebRequest> request;
  {
    WebClient client;
    request = client.Get(silent.Url());
    client.Poll();
  }
  // The test's own shared pointer keeps the request alive after the client's destructor has run,
  // and a caller still holding it must see it ended rather than pending.
  EXPECT_TRUE(request->IsDone());
  EXPECT_EQ(request->errorKind(), WebError::Cancelled);
  request->Cancel();  // harmless after the client is gone
}

TEST(WebRequests, RequestIsAnAsyncOperation) {
  TestServer server([](const std::string&) { return TestServer::Response(200, "x"); });
  WebClient client;
  // Held through the base type, so the loop relies on nothing but IsDone and Progress, as code
  // waiting on any other kind of operation would.
  std::shared_ptr<engine::AsyncOperation> op = client.Get(server.Url());
  EXPECT_FALSE(op->IsDone());
  EXPECT_LT(op->Progress(), 1.0f);
  while (!op->IsDone()) {
    client.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
}

}  // namespace
