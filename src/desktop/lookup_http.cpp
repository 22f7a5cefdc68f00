/*
 * Fetches one URL at a time through libcurl's multi interface, which is used even for a single
 * transfer because another thread can wake its wait. The first get loads the library and makes the
 * multi handle, kept until the destructor; each get adds an easy handle of its own and removes it
 * again. The caller sets its abandon flag before it calls interrupt, as the wake-up only makes the
 * loop look at the flag.
 */
#include "desktop/lookup_http.h"

#include "desktop/curl_library.h"

namespace {

struct Received {
    std::string* body;
    bool too_large = false;
};

size_t receive(char* data, size_t size, size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    const size_t bytes = size * count;
    // Tested before the append, so the body never grows past the limit, even when the server
    // announced no length. Returning fewer bytes than were given makes curl fail the transfer.
    if (received->body->size() + bytes > HttpClient::kMostBytes) {
        received->too_large = true;
        return 0;  // ends the transfer
    }
    received->body->append(data, bytes);
    return bytes;
}

std::string failure_of(const CurlLibrary& curl, CURLcode code, const Received& received) {
    // Comes first because curl itself reports only a write error when receive refuses the data.
    if (received.too_large) return "the answer is larger than 4 MiB";
    if (code == CURLE_OPERATION_TIMEDOUT) return "timed out";
    return curl.easy_strerror(code);
}

}  // namespace

HttpClient::HttpClient() = default;

HttpClient::~HttpClient() {
    if (multi_ != nullptr) curl_->multi_cleanup(static_cast<CURLM*>(multi_.load()));
}

void HttpClient::interrupt() {
    // The handle is null until the first get, and then there is nothing to wake. get sets curl_
    // before it stores multi_, so a thread that sees the handle also sees the library.
    if (void* multi = multi_.load(); multi != nullptr) curl_->multi_wakeup(static_cast<CURLM*>(multi));
}

HttpAnswer HttpClient::get(const std::string& url, const std::string& user_agent, const std::atomic<bool>& abandon) {
    HttpAnswer answer;
    if (multi_ == nullptr) {
        std::string why;
        curl_ = curl_library(&why);
        if (curl_ == nullptr) {
            answer.failure = "no HTTP client: " + why;
            return answer;
        }
        multi_ = curl_->multi_init();
    }
    const CurlLibrary& curl = *curl_;
    CURLM* multi = static_cast<CURLM*>(multi_.load());
    CURL* easy = curl.easy_init();
    if (multi == nullptr || easy == nullptr) {
        if (easy != nullptr) curl.easy_cleanup(easy);
        answer.failure = "no HTTP client";
        return answer;
    }
    Received received{&answer.body};
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str());
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, receive);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMostBytes));
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connect_seconds);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT, total_seconds);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A name still being resolved is left to its resolver thread when the
    // transfer is cut: a cancel or the program's end does not wait for DNS.
    curl.easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl.multi_add_handle(multi, easy);
    CURLcode result = CURLE_OK;
    bool done = false;
    while (!done) {
        if (abandon.load()) {
            answer.failure = "cancelled";
            break;
        }
        int running = 0;
        if (curl.multi_perform(multi, &running) != CURLM_OK) {
            answer.failure = "the HTTP client failed";
            break;
        }
        int queued = 0;
        while (CURLMsg* message = curl.multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                result = message->data.result;
                done = true;
            }
        }
        // Waits for network activity, a wake-up or 100 ms. A wake-up sent between the check of
        // abandon and this call is not lost: curl then returns from the poll at once.
        if (!done) curl.multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    if (done) {
        long status = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // A 404 or 503 is a completed transfer and arrives as a status. When the transfer itself
        // fails, status stays 0 and the partial body is dropped below.
        if (result == CURLE_OK) {
            answer.status = int(status);
        } else {
            answer.failure = result == CURLE_FILESIZE_EXCEEDED ? "the answer is larger than 4 MiB"
                                                                : failure_of(curl, result, received);
        }
    }
    if (!answer.failure.empty()) answer.body.clear();
    // curl wants the easy handle out of the multi handle before its cleanup. Both must happen
    // before the return, as the handle points at the local received.
    curl.multi_remove_handle(multi, easy);
    curl.easy_cleanup(easy);
    return answer;
}
