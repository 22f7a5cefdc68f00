#pragma once
// HTTP GET for the look-up services, on the look-up's worker thread: HTTPS
// with the system's certificates, redirects followed (http and https only,
// at most 5), answers capped at 4 MiB, a time-out for the connection and
// one for the whole answer. A transfer can be interrupted from any thread
// and then ends at once.
#include <atomic>
#include <string>

struct CurlLibrary;

struct HttpAnswer {
    int status = 0;     // the HTTP status of the last answer; 0 when there was none
    std::string body;   // the answer's bytes (after the last redirect)
    std::string failure;  // why there is no answer ("timed out", ...); empty when there is one
};

// The HTTP library is loaded at the first get(); where it cannot be, every
// get() fails saying why.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Fetches `url` with the given User-Agent. Returns when the answer is
    // complete, a limit is reached, or `abandon` is set (checked whenever
    // interrupt() is called, and at least every 100 ms): failure "cancelled".
    HttpAnswer get(const std::string& url, const std::string& user_agent, const std::atomic<bool>& abandon);

    // Any thread: the transfer running now looks at its `abandon` at once.
    void interrupt();

    // Limits; tests shorten the time-outs.
    static constexpr size_t kMostBytes = 4u << 20;
    long connect_seconds = 10;
    long total_seconds = 30;

private:
    // Made at the first get, on the worker's thread; interrupt reads it from another.
    const CurlLibrary* curl_ = nullptr;
    std::atomic<void*> multi_ = nullptr;
};
