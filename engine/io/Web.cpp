/*
 * Runs HTTP GET and POST transfers on libcurl's multi interface without blocking the caller. Start
 * configures an easy handle, adds it to the multi handle and keeps the request in mActive; Poll
 * then moves all transfers forward, and Drain settles those that have ended. A request ends
 * through Finish, which records the outcome, and Remove, which releases the handle and the
 * client's share of ownership. Data arrives only during Poll, so it has to be called regularly
 * while requests are active.
 */
#include "engine/io/Web.h"

#include <curl/curl.h>

#include <signal.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <mutex>

#include "engine/io/Log.h"

namespace engine {

namespace {

// Runs its body once per process, however many clients are created, and before the first of them
// makes a handle.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A peer that closes its end while we write must not end the game: with signals off (below), libcurl
    // leaves SIGPIPE to us. Only the default action is replaced; a handler someone installed stays.
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      Log::Error("libcurl could not be initialised; web requests will fail");
      return;
    }
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && !(info->features & CURL_VERSION_ASYNCHDNS)) {
      // Name look-ups then happen inside Poll and can stall a frame.
      Log::Warning("libcurl has no asynchronous name resolver: a slow DNS server will stall frames");
    }
  });
}

// Only these two ever: anything else an address (or a redirect) asks for is refused.
constexpr const char* kProtocols = "http,https";

// An address without a scheme fails to parse, since no flag asks for a default one, and so counts
// as not http.
bool SchemeIsHttp(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = false;
  // CURLU_NON_SUPPORT_SCHEME lets the parse succeed for any scheme, so we can say which one was refused.
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    char* scheme = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
      ok = std::string_view(scheme) == "http" || std::string_view(scheme) == "https";
      // curl_url_get hands over a string that the caller must free with curl_free.
      curl_free(scheme);
    }
  }
  curl_url_cleanup(u);
  return ok;
}

WebError ErrorKind(CURLcode code, bool tooLarge) {
  // Comes first because a transfer stopped by the write callback ends with libcurl's write error,
  // which would otherwise be filed under Other.
  if (tooLarge) return WebError::TooLarge;
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return WebError::BadAddress;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return WebError::Resolve;
    case CURLE_COULDNT_CONNECT:
      return WebError::Connect;
    case CURLE_OPERATION_TIMEDOUT:
      return WebError::Timeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
      return WebError::Certificate;
    case CURLE_FILESIZE_EXCEEDED:
      return WebError::TooLarge;
    default:
      return WebError::Other;
  }
}

}  // namespace

const char* WebErrorName(WebError error) {
  switch (error) {
    case WebError::None: return "no error";
    case WebError::BadAddress: return "bad address";
    case WebError::Resolve: return "host not found";
    case WebError::Connect: return "could not connect";
    case WebError::Timeout: return "timed out";
    case WebError::Certificate: return "certificate not trusted";
    case WebError::TooLarge: return "reply too large";
    case WebError::Cancelled: return "cancelled";
    case WebError::Other: return "failed";
  }
  // The switch has no default, so a compiler can warn when a new kind lacks a name; this line
  // answers for values outside the enum.
  return "failed";
}

// Fields keep their order and are percent-escaped on both sides of the "=": name "a b" with value
// "1&2" becomes "a%20b=1%262". No fields give an empty text.
std::string WebForm::Encode() const {
  std::string out;
  auto append = [&out](const std::string& text) {
    // Since libcurl 7.82 the handle argument is unused, so escaping needs no transfer.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped) {
      out += escaped;
      curl_free(escaped);
    }
  };
  for (const auto& [name, value] : mFields) {
    if (!out.empty()) out += '&';
    append(name);
    out += '=';
    append(value);
  }
  return out;
}

// libcurl writes into errorBuffer for as long as the handle lives, so the two are kept together
// behind one pointer and don't move.
struct WebRequest::Transfer {
  CURL* easy = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

WebRequest::WebRequest(WebClient* client, std::string url, WebRequestOptions options)
    : mClient(client), mUrl(std::move(url)), mOptions(std::move(options)) {}

// Remove normally frees the handle first and nulls it. What is left for here is a handle that
// Start could not add to the multi handle.
WebRequest::~WebRequest() {
  if (mTransfer && mTransfer->easy) curl_easy_cleanup(mTransfer->easy);
}

// With 250 of 1000 announced bytes this gives 0.25. If the server announced no length, it stays at
// 0 until the request is done.
float WebRequest::Progress() const {
  if (IsDone()) return 1.0f;
  if (!mTransfer || !mTransfer->easy) return 0.0f;
  curl_off_t expected = -1;
  if (curl_easy_getinfo(mTransfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK ||
      expected <= 0)
    return 0.0f;
  return std::min(1.0f, static_cast<float>(mBody.size()) / static_cast<float>(expected));
}

void WebRequest::Cancel() {
  if (IsDone()) return;
  // Saved first because Finish clears mClient.
  WebClient* client = mClient;
  Finish(WebStatus::Failed, WebError::Cancelled, "cancelled");
  if (client) client->Remove(this);
}

// Only records the outcome and touches no handle; for a request in mActive the caller must also
// call Remove. Clearing mClient means a request that outlives its client holds no dangling pointer
// to it.
void WebRequest::Finish(WebStatus status, WebError kind, std::string error) {
  mStatus = status;
  mErrorKind = kind;
  mError = std::move(error);
  mClient = nullptr;
}

WebClient::WebClient() {
  GlobalInit();
  mMulti = curl_multi_init();
  if (!mMulti) Log::Error("libcurl could not create a transfer set; web requests will fail");
}

// Each Cancel takes its request out of mActive through Remove, which is what ends the loop. The
// multi handle is freed last, once no easy handle is left in it. Requests that callers still hold
// read as cancelled.
WebClient::~WebClient() {
  while (!mActive.empty()) mActive.back()->Cancel();
  if (mMulti) curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

WebClient& WebClient::Shared() {
  static WebClient client;
  return client;
}

std::shared_ptr<WebRequest> WebClient::Get(std::string url, WebRequestOptions options) {
  return Start(std::move(url), nullptr, std::move(options));
}

std::shared_ptr<WebRequest> WebClient::Post(std::string url, const WebForm& form, WebRequestOptions options) {
  const std::string body = form.Encode();
  return Start(std::move(url), &body, std::move(options));
}

// The result is never null: a request that can't start comes back already finished with its error,
// so callers have one way to learn of failure. A null postBody means GET.
std::shared_ptr<WebRequest> WebClient::Start(std::string url, const std::string* postBody,
                                             WebRequestOptions options) {
  std::shared_ptr<WebRequest> request(new WebRequest(this, std::move(url), std::move(options)));
  if (!SchemeIsHttp(request->mUrl)) {
    request->Finish(WebStatus::Failed, WebError::BadAddress, "only http and https addresses can be fetched");
    return request;
  }
  CURL* easy = mMulti ? curl_easy_init() : nullptr;
  if (!easy) {
    request->Finish(WebStatus::Failed, WebError::Other, "libcurl could not start a transfer");
    return request;
  }
  request->mTransfer = std::make_unique<WebRequest::Transfer>();
  request->mTransfer->easy = easy;
  WebRequest* r = request.get();
  const WebRequestOptions& o = r->mOptions;

  // Lets Drain get from a finished handle back to its request. The raw pointer stays valid because
  // mActive shares ownership while the transfer runs.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, r);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->mTransfer->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_URL, r->mUrl.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  // libcurl reads 0 as its own default here and as no limit at all for the total time, so 0 and
  // negative options become 1 ms.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, o.connectTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, std::max(1L, o.totalTimeoutMs));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to name the host we asked for, on top of the chain check
  // above.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty path leaves libcurl's default set of authorities in use.
  if (!o.caBundlePath.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, o.caBundlePath.c_str());
  // Time-outs must not use signals: we share the process with SDL and audio threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Sunward/0.1");
  // A reply that announces its length is refused before any of it arrives; one that doesn't is cut off by
  // the write callback.
  curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxReplyBytes));
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, r);
  // The leading + turns the lambda into a plain function pointer, which a variadic call like
  // curl_easy_setopt needs. With a limit of 1000 and 900 bytes held, a piece of 100 still fits and
  // one of 101 stops the transfer; mTooLarge records why.
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
    auto* req = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    if (req->mBody.size() + n > req->mOptions.maxReplyBytes) {
      req->mTooLarge = true;
      return CURL_WRITEFUNC_ERROR;
    }
    req->mBody.append(data, n);
    return n;
  });
  if (postBody) {
    // The size must be set before the copy, because it tells libcurl how many bytes to take.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(postBody->size()));
    // Copied: the form's text need not outlive this call.
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, postBody->c_str());
  }
  // On failure the request never enters mActive, and its handle is freed when the request is
  // destroyed.
  if (curl_multi_add_handle(static_cast<CURLM*>(mMulti), easy) != CURLM_OK) {
    request->Finish(WebStatus::Failed, WebError::Other, "libcurl could not start a transfer");
    return request;
  }
  // From here the client is an owner too, so the transfer carries on even if the caller drops its
  // pointer.
  mActive.push_back(request);
  return request;
}

// Does nothing for a request that is not active.
void WebClient::Remove(WebRequest* request) {
  auto it = std::find_if(mActive.begin(), mActive.end(), [request](const auto& p) { return p.get() == request; });
  if (it == mActive.end()) return;
  std::shared_ptr<WebRequest> keep = *it;  // the erase below may drop the last owner
  mActive.erase(it);
  if (keep->mTransfer && keep->mTransfer->easy) {
    // libcurl wants a handle taken out of the multi handle before it is cleaned up. Nulling it
    // afterwards keeps the destructor from freeing it twice.
    curl_multi_remove_handle(static_cast<CURLM*>(mMulti), keep->mTransfer->easy);
    curl_easy_cleanup(keep->mTransfer->easy);
    keep->mTransfer->easy = nullptr;
  }
}

void WebClient::Poll() {
  if (!mMulti || mActive.empty()) return;
  int running = 0;
  // Does what can be done at this moment and returns without waiting for the network.
  curl_multi_perform(static_cast<CURLM*>(mMulti), &running);
  Drain();
}

void WebClient::Drain() {
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(mMulti), &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    WebRequest* r = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&r));
    if (!r) continue;
    const CURLcode code = msg->data.result;
    long http = 0;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &http);
    r->mHttpCode = http;
    std::shared_ptr<WebRequest> keep;
    for (const auto& p : mActive)
      if (p.get() == r) keep = p;
    if (code == CURLE_OK) {
      // The transfer itself worked, so the status code decides: 204 succeeds, 404 becomes
      // HttpError. The error kind stays None and the body is kept, so the caller can read what the
      // server said.
      if (http >= 200 && http <= 299) {
        r->Finish(WebStatus::Succeeded, WebError::None, "");
      } else {
        r->Finish(WebStatus::HttpError, WebError::None, "the server answered HTTP " + std::to_string(http));
      }
    } else {
      const WebError kind = ErrorKind(code, r->mTooLarge);
      // The buffer holds the more specific message, but libcurl does not fill it for every error.
      std::string detail = r->mTransfer->errorBuffer[0] ? r->mTransfer->errorBuffer : curl_easy_strerror(code);
      if (kind == WebError::TooLarge)
        detail = "more than " + std::to_string(r->mOptions.maxReplyBytes) + " bytes";
      r->Finish(WebStatus::Failed, kind, std::string(WebErrorName(kind)) + ": " + detail);
      // What arrived of a failed reply is not the reply.
      r->mBody.clear();
    }
    // The message points into the handle, so it is read completely before the handle goes.
    if (keep) Remove(r);
  }
}

}  // namespace engine
