#include "http/HttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "http/Reply.h"
#include "vela/cim/Exception.h"
#include "vela/cim/URL.h"

namespace cim {
namespace http {

namespace {

// curl_global_init is not thread-safe before 7.84; call it once, first.
void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The largest reply buffer kept from one post to the next.
constexpr std::size_t kMostKept = 16u << 20;

struct Transfer {
  Reply reply;
  std::size_t cap;
};

// Counts the times curl is about to send the request. After a reused
// connection broke once the request had gone out with no reply, curl sends
// it again on a new connection. The server may have acted on the first one
// (a create made, a delete done), so a request is never sent twice: the
// second attempt is refused, the transfer fails with
// CURLE_ABORTED_BY_CALLBACK, and the caller decides. The body itself is
// handed over whole (CURLOPT_POSTFIELDS), so a small request leaves in one
// segment with its headers.
int onRequestStart(void* user, char*, char*, int, int) {
  int& attempts = *static_cast<int*>(user);
  return ++attempts == 1 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  return transfer.reply.onHeaderLine(data, bytes) ? bytes : 0;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  return transfer.reply.onBody(data, bytes, transfer.cap) ? bytes : 0;
}

// At most this many header lists are kept (a client uses a few methods on
// one namespace or two).
constexpr std::size_t kMostHeaderLists = 16;

bool isTlsFailure(CURLcode code) {
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return true;
    default:
      return false;
  }
}

}  // namespace

void HttpTransport::CurlDeleter::operator()(void* curl) const {
  curl_easy_cleanup(static_cast<CURL*>(curl));
}

HttpTransport::HttpTransport(const Url& url, const ClientOptions& options)
    : m_maxResponseBytes(options.maxResponseBytes),
      m_connectTimeoutMs(options.connectTimeoutMs),
      m_requestTimeoutMs(options.requestTimeoutMs),
      m_errorBuffer(new char[CURL_ERROR_SIZE]) {
  initCurlOnce();
  m_curl.reset(curl_easy_init());
  if (!m_curl) throw Exception("HttpTransport: curl_easy_init failed");
  m_https = url.https;
  m_user = options.user.empty() ? url.user : options.user.toStdString();
  m_password = options.password.empty() ? url.password : options.password.toStdString();
  Url shown = url;
  shown.user = m_user;
  m_where = shown.redacted();
  m_endpoint = url.origin() + "/cimom";
  configure(url, options);
}

HttpTransport::~HttpTransport() = default;

void HttpTransport::configure(const Url& url, const ClientOptions& options) {
  CURL* curl = m_curl.get();
  m_errorBuffer[0] = '\0';
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, m_errorBuffer.get());
  curl_easy_setopt(curl, CURLOPT_URL, m_endpoint.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, url.https ? "https" : "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  // Straight to the CIMOM: a proxy named by the environment (http_proxy)
  // would see the credentials of plain HTTP requests.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_NODELAY, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.requestTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "vela-cim/0.1");
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(options.maxResponseBytes));
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
  if (!m_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, m_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, m_password.c_str());
  }
  if (url.https) {
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, options.verifyPeer ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, options.verifyPeer ? 2L : 0L);
    if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
  }
}

const std::string& HttpTransport::post(const std::string& method, const std::string& nameSpace,
                                       const std::string& body) {
  CURL* curl = m_curl.get();
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headersFor(method, nameSpace));
  int attempts = 0;
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onRequestStart);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &attempts);

  Transfer transfer;
  transfer.cap = m_maxResponseBytes;
  if (m_body.capacity() > kMostKept) std::string().swap(m_body);
  transfer.reply.body = std::move(m_body);
  transfer.reply.body.clear();
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  m_errorBuffer[0] = '\0';
  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, nullptr);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, nullptr);

  long opened = 0;
  if (curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &opened) == CURLE_OK) {
    m_connectionsOpened += opened;
  }
  if (code != CURLE_OK && !transfer.reply.cutAtHeaders) {
    failTransfer(method, code, transfer.reply, attempts);
  }
  if (transfer.reply.status != 200) failStatus(method, transfer.reply);
  const std::string& type = transfer.reply.contentType;
  if (!type.empty() && type.find("xml") == std::string::npos) {
    throw TransportException(TransportException::PROTOCOL,
                             method + " at " + m_where + ": the reply is \"" + type + "\", not XML")
        .setHttpStatus(200);
  }
  failCimStatus(method, transfer.reply);
  m_body = std::move(transfer.reply.body);
  return m_body;
}

void HttpTransport::HeaderListDeleter::operator()(curl_slist* list) const {
  curl_slist_free_all(list);
}

curl_slist* HttpTransport::headersFor(const std::string& method, const std::string& nameSpace) {
  for (const RequestHeaders& kept : m_headerLists) {
    if (kept.method == method && kept.nameSpace == nameSpace) return kept.list.get();
  }
  if (m_headerLists.size() == kMostHeaderLists) m_headerLists.erase(m_headerLists.begin());
  RequestHeaders headers{method, nameSpace, nullptr};
  for (const std::string& line :
       {std::string("Content-Type: application/xml; charset=\"utf-8\""),
        std::string("CIMOperation: MethodCall"), "CIMMethod: " + percentEncode(method),
        "CIMObject: " + percentEncode(nameSpace),
        // Waiting for "100 Continue" costs a round trip, and some servers
        // never send it.
        std::string("Expect:")}) {
    curl_slist* next = curl_slist_append(headers.list.get(), line.c_str());
    if (next == nullptr) throw Exception("HttpTransport: out of memory for headers");
    headers.list.release();
    headers.list.reset(next);
  }
  m_headerLists.push_back(std::move(headers));
  return m_headerLists.back().list.get();
}

void HttpTransport::failCimStatus(const std::string& method, const Reply& reply) const {
  if (reply.cimStatusCode.empty()) return;
  int code = 0;
  for (char c : reply.cimStatusCode) {
    if (c < '0' || c > '9' || code > 1000) {
      throw TransportException(TransportException::PROTOCOL,
                               method + " at " + m_where + ": the reply's CIMStatusCode \"" +
                                   reply.cimStatusCode + "\" is not a number")
          .setHttpStatus(200);
    }
    code = code * 10 + (c - '0');
  }
  if (code == 0) return;
  const std::optional<std::string> description = percentDecode(reply.cimStatusDescription);
  throw CIMException(code, String(description ? *description : reply.cimStatusDescription));
}

void HttpTransport::failTransfer(const std::string& method, int codeNumber, const Reply& reply,
                                 int attempts) const {
  const CURLcode code = static_cast<CURLcode>(codeNumber);
  const std::string where = method + " at " + m_where + ": ";
  // The pre-request callback counts the attempts to send: with none, no
  // byte of the request left this process.
  const bool sent = attempts > 0;
  const std::string detail =
      scrubbed(m_errorBuffer[0] != '\0' ? std::string(m_errorBuffer.get())
                                        : std::string(curl_easy_strerror(code)));
  if (reply.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    throw TransportException(TransportException::TOO_LARGE,
                             where + "the reply is larger than the limit of " +
                                 std::to_string(m_maxResponseBytes) + " bytes")
        .setHttpStatus(static_cast<int>(reply.status));
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // A reused connection has no connect time: what tells the two apart is
    // whether any of the request went out.
    const std::string what =
        attempts > 0 ? "no complete reply within " + std::to_string(m_requestTimeoutMs) + " ms"
                     : "no connection within " +
                           std::to_string(std::min(m_connectTimeoutMs, m_requestTimeoutMs)) + " ms";
    throw TransportException(TransportException::TIMEOUT, where + what + " (" + detail + ")")
        .setRequestMayHaveArrived(sent);
  }
  // The usual cause of these failures is a URL whose scheme is not the
  // port's: say so, since the library's own words ("wrong version number",
  // "connection reset") do not.
  const char kPlainPort[] = "; the port does not seem to speak TLS: for plain HTTP use http://";
  const char kTlsPort[] = "; if the port serves HTTPS, use https://";
  if (isTlsFailure(code)) {
    const bool notTls = detail.find("wrong version number") != std::string::npos ||
                        detail.find("packet length too long") != std::string::npos;
    throw TransportException(TransportException::TLS,
                             where + "TLS failed: " + detail + (notTls ? kPlainPort : ""))
        .setRequestMayHaveArrived(sent);
  }
  if (code == CURLE_WEIRD_SERVER_REPLY || code == CURLE_UNSUPPORTED_PROTOCOL ||
      code == CURLE_BAD_CONTENT_ENCODING || code == CURLE_HTTP2 ||
      code == CURLE_TOO_MANY_REDIRECTS) {
    throw TransportException(TransportException::PROTOCOL,
                             where + "bad HTTP reply: " + detail + (m_https ? "" : kTlsPort));
  }
  // With no status line the server may still have acted on the request:
  // the caller must know it is in doubt.
  const char kNoneArrived[] =
      "the reply was cut short (none of it arrived; the server may have acted on the request)";
  if (code == CURLE_ABORTED_BY_CALLBACK && attempts > 1) {
    throw TransportException(TransportException::CONNECTION,
                             where + kNoneArrived +
                                 ": the connection broke after the request was sent, and it is "
                                 "not sent twice");
  }
  std::string what = "connection failed";
  if (code == CURLE_COULDNT_CONNECT) what = "could not connect";
  if (code == CURLE_COULDNT_RESOLVE_HOST) what = "host name not resolved";
  bool maybeTlsPort = false;
  if (code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR) {
    what = reply.status == 0 ? kNoneArrived : "the reply was cut short";
    maybeTlsPort = reply.status == 0 && !m_https;
  }
  throw TransportException(TransportException::CONNECTION,
                           where + what + ": " + detail + (maybeTlsPort ? kTlsPort : ""))
      .setRequestMayHaveArrived(sent);
}

void HttpTransport::failStatus(const std::string& method, const Reply& reply) const {
  const int status = static_cast<int>(reply.status);
  // A 4xx answer is the server's refusal to act on the request.
  const bool refused = status >= 400 && status < 500;
  std::string head = method + " at " + m_where + ": HTTP " + std::to_string(status);
  if (!reply.reason.empty()) head += " " + reply.reason;
  if (status == 401) {
    const std::string why = m_user.empty()
                                ? "the server requires credentials and none were given"
                                : "the server refused the credentials of user \"" + m_user + "\"";
    throw TransportException(TransportException::AUTHENTICATION, scrubbed(head + ": " + why))
        .setHttpStatus(status)
        .setRequestMayHaveArrived(false);
  }
  if (status == 403) {
    throw TransportException(
        TransportException::FORBIDDEN,
        scrubbed(head + ": the server refuses this request to " +
                 (m_user.empty() ? "anonymous clients" : "user \"" + m_user + "\"")))
        .setHttpStatus(status)
        .setRequestMayHaveArrived(false);
  }
  if (!reply.cimError.empty()) {
    throw TransportException(
        TransportException::PROTOCOL,
        scrubbed(head + ": the server rejected the request (CIMError: " + reply.cimError + ")"))
        .setHttpStatus(status)
        .setRequestMayHaveArrived(!refused);
  }
  throw TransportException(TransportException::HTTP_STATUS, scrubbed(head))
      .setHttpStatus(status)
      .setRequestMayHaveArrived(!refused);
}

// Removes the password from `text` should it ever hold it (curl's texts are
// built from the URL, which never carries it, and from server replies).
std::string HttpTransport::scrubbed(std::string text) const {
  if (m_password.empty()) return text;
  for (std::size_t at = text.find(m_password); at != std::string::npos;
       at = text.find(m_password, at)) {
    text.replace(at, m_password.size(), "***");
    at += 3;
  }
  return text;
}

}  // namespace http
}  // namespace cim
