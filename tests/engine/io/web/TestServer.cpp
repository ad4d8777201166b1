/*
 * A small HTTP or HTTPS server on the loopback address for tests, with a throwaway certificate for
 * the TLS case. The constructor binds a port and starts one thread; Run accepts connections and
 * Serve handles them one at a time: handshake, read the request, record it, ask the handler, send
 * its reply. The request list is shared with the test's thread under mMutex, and mStop ends both
 * the accept loop and a reply that is being withheld.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_web {

SelfSignedCertificate::SelfSignedCertificate() {
  char tmpl[] = "/tmp/sunward-cert-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  mDir = tmpl;
  mCertPath = mDir + "/cert.pem";
  mKeyPath = mDir + "/key.pem";

  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  // Versions are stored from zero, so 2 means X.509 v3, which the extension added below needs.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
  // Valid from an hour ago until a day from now, so a small clock difference does no harm.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                             -1, 0);
  // Issuer and subject are the same name, and the key signs its own certificate: a client accepts
  // it only if told to trust it.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  // Clients that check the host compare an IP address with this extension, so the common name
  // alone would not be enough.
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
  X509_add_ext(x, san, -1);
  // X509_add_ext stored a copy, so this one is still ours to free.
  X509_EXTENSION_free(san);
  // Signing comes last because the signature covers every field set above.
  X509_sign(x, key, EVP_sha256());

  FILE* f = std::fopen(mCertPath.c_str(), "w");
  PEM_write_X509(f, x);
  std::fclose(f);
  f = std::fopen(mKeyPath.c_str(), "w");
  // No cipher is given, so the key is written unencrypted and the server can load it without a
  // password.
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(x);
  EVP_PKEY_free(key);
}

SelfSignedCertificate::~SelfSignedCertificate() {
  std::error_code ec;
  std::filesystem::remove_all(mDir, ec);
}

TestServer::TestServer(Handler handler, const SelfSignedCertificate* tls) : mHandler(std::move(handler)) {
  // A client that hangs up mid-handshake must not kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  if (tls) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (SSL_CTX_use_certificate_file(ctx, tls->certPath().c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, tls->keyPath().c_str(), SSL_FILETYPE_PEM) != 1)
      throw std::runtime_error("test certificate not usable");
    mTls = ctx;
  }
  mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(mListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so servers can run side by side. getsockname below
  // finds out which one it was.
  addr.sin_port = 0;
  if (bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(mListen, 16) != 0)
    throw std::runtime_error("test server cannot listen");
  socklen_t len = sizeof addr;
  getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
  mPort = ntohs(addr.sin_port);
  // Started last, when the socket, port and TLS context are ready. The socket is already
  // listening, so a client may connect as soon as the constructor returns.
  mThread = std::thread([this] { Run(); });
}

TestServer::~TestServer() {
  // The order matters: the thread must see the flag and finish before the socket and TLS context
  // it uses are released.
  mStop = true;
  mThread.join();
  close(mListen);
  if (mTls) SSL_CTX_free(static_cast<SSL_CTX*>(mTls));
}

std::string TestServer::Url(const std::string& path) const {
  return std::string(mTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) + path;
}

// Returns a copy made under the lock, so the caller can look through it while the server goes on
// adding requests.
std::vector<std::string> TestServer::Requests() {
  std::lock_guard lock(mMutex);
  return mRequests;
}

// The length is counted in bytes of the body. Each extra header must bring its own "\r\n", because
// the next "\r\n" is the blank line that ends the headers.
std::string TestServer::Response(int code, const std::string& body, const std::string& extraHeaders) {
  return "HTTP/1.1 " + std::to_string(code) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void TestServer::Run() {
  while (!mStop) {
    pollfd p{mListen, POLLIN, 0};
    // Waits at most 20 ms at a time so that mStop is noticed even when nobody connects.
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Serve(fd);
    close(fd);
  }
}

void TestServer::Serve(int fd) {
  // Each receive gives up after 5 seconds, so a silent client can't hold the only thread for good.
  timeval tv{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = nullptr;
  if (mTls) {
    ssl = SSL_new(static_cast<SSL_CTX*>(mTls));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {  // the client refused our certificate
      ERR_clear_error();
      SSL_free(ssl);
      return;
    }
  }
  auto readSome = [&](char* buf, int n) -> int {
    return ssl ? SSL_read(ssl, buf, n) : static_cast<int>(recv(fd, buf, static_cast<size_t>(n), 0));
  };
  auto writeAll = [&](const std::string& s) {
    size_t off = 0;
    // A write may take only part of the data, so it goes on from the offset until all is sent or
    // the connection fails.
    while (off < s.size()) {
      const int n = ssl ? SSL_write(ssl, s.data() + off, static_cast<int>(s.size() - off))
                        : static_cast<int>(send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL));
      if (n <= 0) return;
      off += static_cast<size_t>(n);
    }
  };

  std::string request;
  char buf[4096];
  for (;;) {
    const size_t head = request.find("\r\n\r\n");
    if (head != std::string::npos) {
      size_t length = 0;
      const size_t cl = request.find("Content-Length: ");
      if (cl != std::string::npos && cl < head) length = std::strtoul(request.c_str() + cl + 16, nullptr, 10);
      // Complete means headers, the 4-byte blank line and the announced body: with the blank line
      // at 100 and a length of 5, that is 109 bytes. Without a length the body counts as empty.
      if (request.size() >= head + 4 + length) break;
    }
    const int n = readSome(buf, sizeof buf);
    // The client closed, failed or timed out. What has arrived is still recorded and given to the
    // handler.
    if (n <= 0) break;
    request.append(buf, static_cast<size_t>(n));
  }
  {
    // Recorded before any reply is sent, so a test that has its answer will find the request in
    // the list.
    std::lock_guard lock(mMutex);
    mRequests.push_back(request);
  }
  // No reply means the connection is held open in silence until the server is destroyed, which
  // lets a test try out a client's timeout. No other client is served meanwhile.
  const std::optional<std::string> reply = mHandler(request);
  if (reply) {
    writeAll(*reply);
  } else {
    while (!mStop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ssl) {
    // Must happen before Run closes the descriptor, as the closing TLS message is sent over it.
    SSL_shutdown(ssl);
    SSL_free(ssl);
  }
}

}  // namespace testing_web
