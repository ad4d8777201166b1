// Web requests on libcurl's multi interface. Nothing here blocks: a request is started at once and moved
// on by WebClient::Poll, which the frame loop calls once per frame. A request is an AsyncOperation, so a
// routine can wait for it.
//
//   engine::WebForm form;
//   form.Add("email", address);                    // fields are sent in the order they were added
//   auto request = engine::WebClient::Shared().Post("https://example.org/subscribe", form);
//   co_await engine::WaitForAsync{request};
//   if (request->Succeeded()) Use(request->body());
//   else engine::Log::Warning("Subscribe failed: " + request->error());
//
// Only http and https addresses are fetched (redirects included), TLS certificates and host names are
// always verified, every request has a connect and a total time-out, and a reply larger than its cap is
// abandoned with an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/AsyncOperation.h"

namespace engine {

class WebClient;

// Form fields for an application/x-www-form-urlencoded body.
class WebForm {
public:
  void Add(std::string name, std::string value) { mFields.emplace_back(std::move(name), std::move(value)); }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return mFields; }
  // "name=value&name=value", each part percent-encoded, in the order added.
  std::string Encode() const;

private:
  std::vector<std::pair<std::string, std::string>> mFields;
};

struct WebRequestOptions {
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  size_t maxReplyBytes = 4 * 1024 * 1024;
  // Certificates to trust instead of the system's (a PEM file); empty for the system store. Verification
  // stays on either way.
  std::string caBundlePath;
};

enum class WebStatus {
  InProgress,
  Succeeded,  // a reply with an HTTP status of 200 to 299
  HttpError,  // a reply with any other status; body() holds what the server sent
  Failed,     // no usable reply; errorKind() says why
};

enum class WebError { None, BadAddress, Resolve, Connect, Timeout, Certificate, TooLarge, Cancelled, Other };

const char* WebErrorName(WebError error);

class WebRequest final : public AsyncOperation {
public:
  ~WebRequest() override;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  bool IsDone() const override { return mStatus != WebStatus::InProgress; }
  // Bytes received over the announced length, when the server announced one.
  float Progress() const override;

  WebStatus status() const { return mStatus; }
  bool Succeeded() const { return mStatus == WebStatus::Succeeded; }
  // The HTTP status of the reply, or 0 when none arrived.
  long httpCode() const { return mHttpCode; }
  const std::string& body() const { return mBody; }
  // Empty while in progress and on success; otherwise a sentence for a log line or a dialog.
  const std::string& error() const { return mError; }
  WebError errorKind() const { return mErrorKind; }
  const std::string& url() const { return mUrl; }

  // Abandons the request: it ends as Failed with WebError::Cancelled. Nothing happens once it is done.
  void Cancel();

private:
  friend class WebClient;
  struct Transfer;
  WebRequest(WebClient* client, std::string url, WebRequestOptions options);
  void Finish(WebStatus status, WebError kind, std::string error);

  WebClient* mClient;
  std::string mUrl;
  WebRequestOptions mOptions;
  std::unique_ptr<Transfer> mTransfer;
  WebStatus mStatus = WebStatus::InProgress;
  WebError mErrorKind = WebError::None;
  long mHttpCode = 0;
  std::string mBody;
  std::string mError;
  bool mTooLarge = false;
};

class WebClient {
public:
  WebClient();
  // Requests still running end as Cancelled.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // The program's client; the frame loop polls it.
  static WebClient& Shared();

  // A request that fails before it starts (a bad address) comes back already done.
  std::shared_ptr<WebRequest> Get(std::string url, WebRequestOptions options = {});
  std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form, WebRequestOptions options = {});

  // Moves every request on without waiting and finishes the ones that are over. Call once per frame.
  void Poll();
  size_t activeCount() const { return mActive.size(); }

private:
  friend class WebRequest;
  std::shared_ptr<WebRequest> Start(std::string url, const std::string* postBody, WebRequestOptions options);
  void Remove(WebRequest* request);
  void Drain();

  void* mMulti = nullptr;  // CURLM*
  std::vector<std::shared_ptr<WebRequest>> mActive;
};

}  // namespace engine
