/*
 * Listens on a loopback port with one acceptor thread, which hands each accepted connection to a
 * thread of its own. That thread reads one request head, records it, asks the handler for a reply,
 * waits out the reply's delay, sends it and closes the connection. The mutex covers the recorded
 * requests, the stop flag and, while the acceptor runs, the list of connection threads. The
 * handler is called without the mutex, possibly from several threads at once, so it must guard any
 * state of its own.
 */
#pragma once
// A stand-in for the network services on 127.0.0.1: a small HTTP/1.1
// server on a port of its own, answering each GET with what the test's
// handler gives (after a delay, cut short, or with a redirect), and keeping
// every request it saw. The look-up's tests talk only to it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct StandInRequest {
    std::string target;  // path and query, as sent
    std::map<std::string, std::string> headers;  // names in lower case
    std::chrono::steady_clock::time_point when;  // when it came
    std::string path() const { return target.substr(0, target.find('?')); }
    // The value of `name` in the query, %XX and + decoded; empty when absent.
    std::string query(const std::string& name) const {
        const size_t q = target.find('?');
        if (q == std::string::npos) return {};
        std::string rest = target.substr(q + 1);
        while (!rest.empty()) {
            const size_t amp = rest.find('&');
            std::string pair = rest.substr(0, amp);
            rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
            const size_t eq = pair.find('=');
            // Names are compared as sent, without decoding, and the first match wins.
            if (pair.substr(0, eq) != name) continue;
            std::string value, raw = eq == std::string::npos ? "" : pair.substr(eq + 1);
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '+') value += ' ';
                else if (raw[i] == '%' && i + 2 < raw.size()) {
                    // For "a%20b+c" the two digits after the percent sign give char 32, so the
                    // value is "a b c". A percent sign with fewer than two characters after it is
                    // kept as it stands.
                    value += char(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                    i += 2;
                } else value += raw[i];
            }
            return value;
        }
        return {};
    }
};

struct StandInReply {
    StandInReply() = default;
    StandInReply(int status_, std::string body_, std::vector<std::pair<std::string, std::string>> headers_ = {},
                 int delay_ms_ = 0, bool cut_ = false)
        : status(status_), body(std::move(body_)), headers(std::move(headers_)), delay_ms(delay_ms_), cut(cut_) {}
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    int delay_ms = 0;  // waits this long before answering
    bool cut = false;  // sends half the body, then closes
};

class StandInServer {
public:
    using Handler = std::function<StandInReply(const StandInRequest&)>;

    explicit StandInServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the kernel picks a free one, and getsockname below reads
        // back which. The acceptor starts only after that.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { accept_all(); });
    }
    ~StandInServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes replies still waiting out their delay, so the joins below need not last that long.
        stop_.notify_all();
        shutdown(listener_, SHUT_RDWR);
        // The acceptor goes first: it appends to connections_, and once it has ended the loop
        // below can walk the list without the mutex.
        acceptor_.join();
        for (std::thread& t : connections_) t.join();
        close(listener_);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<StandInRequest> requests() const {
        std::lock_guard lock(mutex_);
        // A copy, so the caller can read it while connections go on adding requests.
        return seen_;
    }
    // The requests whose path begins with `prefix`.
    std::vector<StandInRequest> requests_to(const std::string& prefix) const {
        std::vector<StandInRequest> found;
        for (const StandInRequest& r : requests())
            if (r.target.rfind(prefix, 0) == 0) found.push_back(r);
        return found;
    }

private:
    void accept_all() {
        for (;;) {
            // The 50 ms limit brings the loop back to the stop flag even when no client connects.
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 50) < 0) return;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
            }
            if (!(p.revents & POLLIN)) continue;
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }

    void serve(int fd) {
        std::string head;
        char chunk[4096];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                close(fd);
                return;
            }
            head.append(chunk, size_t(got));
        }
        StandInRequest request;
        request.when = std::chrono::steady_clock::now();
        const size_t first_space = head.find(' ');
        // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so this takes 6 characters from 4:
        // "/a?b=1".
        request.target = head.substr(first_space + 1, head.find(' ', first_space + 1) - first_space - 1);
        size_t at = head.find("\r\n") + 2;
        while (at < head.size()) {
            const size_t end = head.find("\r\n", at);
            const std::string line = head.substr(at, end - at);
            at = end + 2;
            if (line.empty()) break;
            const size_t colon = line.find(':');
            std::string name = line.substr(0, colon);
            // tolower needs a value in unsigned char's range, and a plain char may be negative.
            for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
            request.headers[name] = line.substr(line.find_first_not_of(' ', colon + 1));
        }
        {
            std::lock_guard lock(mutex_);
            // Recorded before the handler runs, so a client that has its reply finds its request
            // in the list, and delayed or cut replies are listed too.
            seen_.push_back(request);
        }
        const StandInReply reply = handler_(request);
        {
            std::unique_lock lock(mutex_);
            // True means the server is stopping: the connection closes without a reply. With a
            // delay of 0 the flag is checked and the reply goes out at once.
            if (stop_.wait_for(lock, std::chrono::milliseconds(reply.delay_ms), [this] { return stopping_; })) {
                close(fd);
                return;
            }
        }
        // The length is that of the whole body even for a cut reply: a body of 5 bytes announces 5
        // and sends 2, so the client can tell that it ended early.
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Stand-in\r\nContent-Length: " +
                          std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
        for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
        out += "\r\n" + (reply.cut ? reply.body.substr(0, reply.body.size() / 2) : reply.body);
        for (size_t sent = 0; sent < out.size();) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client
            // that hung up into an error return, where SIGPIPE would by default end the test
            // process.
            const ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        close(fd);
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::vector<StandInRequest> seen_;
};
