// A scripted HTTP/1.0 server on 127.0.0.1 for tests of the update client: each
// path answers with the responses a test gives it, in order, and every request
// is recorded. Connections are served one at a time on the server's own thread;
// every wait inside it is bounded, and destroying the server ends them all.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace morva::test {

struct ScriptedResponse {
    enum class Ending : std::uint8_t {
        // Send the bytes, then close: the end of the body as HTTP/1.0 knows it.
        Close,
        // Send the bytes, then keep the connection open and silent until the
        // server is destroyed, so the client's read time-out has to end it.
        Stall,
    };
    std::string bytes; // everything sent: status line, headers and body
    Ending ending = Ending::Close;
};

// "HTTP/1.0 200 OK", a Content-Type header, a blank line and the body.
ScriptedResponse http_ok(std::string_view body);
// The same status line and headers, but only the first `sent_bytes` of the body
// before the connection closes: a download cut short.
ScriptedResponse http_ok_cut(std::string_view body, std::size_t sent_bytes);
// A status line such as "HTTP/1.1 404 Not Found", a blank line and the body.
ScriptedResponse http_status(std::string_view status_line, std::string_view body = {});
// Bytes sent as they are, then the connection closes.
ScriptedResponse http_raw(std::string_view bytes);
// Closes the connection at once without a byte of response.
ScriptedResponse http_hang_up();

class HttpTestServer {
public:
    // Listens on an ephemeral port of 127.0.0.1; check started().
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool started() const { return m_listen_fd >= 0; }
    std::uint16_t port() const { return m_port; }
    // "127.0.0.1:{port}", the form the update client's endpoint takes.
    std::string endpoint() const;

    // The responses for requests of `path`, used in order; the last one answers
    // every later request. A path without responses gets "HTTP/1.0 404 Not Found".
    void serve(const std::string& path, std::vector<ScriptedResponse> responses);
    void serve(const std::string& path, ScriptedResponse response);

    // Every request's full text (request line and headers), in arrival order.
    std::vector<std::string> requests() const;
    // The path of every request line, in arrival order.
    std::vector<std::string> request_paths() const;
    // Waits until at least `count` requests arrived; false after the time-out.
    bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    void run();
    void handle(int connection);
    ScriptedResponse next_response(const std::string& path);

    int m_listen_fd = -1;
    int m_stop_pipe[2] = {-1, -1};
    std::uint16_t m_port = 0;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::condition_variable m_request_arrived;
    std::map<std::string, std::vector<ScriptedResponse>> m_routes;
    std::map<std::string, std::size_t> m_served_count;
    std::vector<std::string> m_requests;
    // Stalled connections stay open here until the server goes away.
    std::vector<int> m_stalled;
};

} // namespace morva::test
