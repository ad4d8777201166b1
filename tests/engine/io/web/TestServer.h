// A small HTTP(S) server on 127.0.0.1 for the web tests. It runs on its own thread and answers each
// connection with what the handler returns; a handler that returns nothing keeps the connection open and
// silent until the server stops (for time-outs). With a certificate it speaks TLS.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_web {

// A self-signed certificate for 127.0.0.1 (subject and alternative name), with its key. Files in a
// temporary folder; removed by the destructor.
class SelfSignedCertificate {
public:
  SelfSignedCertificate();
  ~SelfSignedCertificate();
  const std::string& certPath() const { return mCertPath; }
  const std::string& keyPath() const { return mKeyPath; }

private:
  std::string mDir, mCertPath, mKeyPath;
};

class TestServer {
public:
  using Handler = std::function<std::optional<std::string>(const std::string& request)>;
  explicit TestServer(Handler handler, const SelfSignedCertificate* tls = nullptr);
  ~TestServer();

  int port() const { return mPort; }
  std::string Url(const std::string& path = "/") const;
  // Every request received so far (head and body, as sent).
  std::vector<std::string> Requests();

  static std::string Response(int code, const std::string& body, const std::string& extraHeaders = "");

private:
  void Run();
  void Serve(int fd);

  Handler mHandler;
  void* mTls = nullptr;  // SSL_CTX*
  int mListen = -1;
  int mPort = 0;
  std::atomic<bool> mStop{false};
  std::mutex mMutex;
  std::vector<std::string> mRequests;
  std::thread mThread;
};

}  // namespace testing_web
