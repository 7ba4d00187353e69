// The scripted loopback HTTP/1.0 server for the update client's tests.
#include "tests/support/http_test_server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace morva::test {

namespace {

// How long one connection may take to send its request before it is dropped.
constexpr int REQUEST_WAIT_MS = 2000;
// Caps what read_request collects from a client whose headers never reach a blank line; the cap is
// checked before each read, so a request can run up to one 1,024-byte chunk past it.
constexpr std::size_t MAX_REQUEST_BYTES = 16 * 1024;

// No Content-Length is sent, so the client can find the body's end only by the connection closing,
// which is what lets http_ok_cut pass for a download cut short.
std::string ok_head()
{
    return "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n";
}

// Loops because send may take only part of the bytes; MSG_NOSIGNAL keeps a peer that already
// closed from raising SIGPIPE, and the send time-out set in handle ends a stuck send here after 2
// s.
void send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return; // The client went away (a capped read); nothing more to say.
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// The request line and headers, up to the blank line; empty when the client
// sends nothing within the wait.
std::string read_request(int fd)
{
    std::string request;
    char chunk[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < MAX_REQUEST_BYTES) {
        pollfd waiting{fd, POLLIN, 0};
        // The wait is bounded per read, not in total: a client that sends a byte more often than
        // every 2 s is read until the blank line or the size cap.
        if (::poll(&waiting, 1, REQUEST_WAIT_MS) <= 0)
            break;
        ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            break;
        request.append(chunk, static_cast<std::size_t>(got));
    }
    return request;
}

// The second word of the request line.
std::string request_path(const std::string& request)
{
    std::size_t first_space = request.find(' ');
    if (first_space == std::string::npos)
        return {};
    std::size_t second_space = request.find(' ', first_space + 1);
    std::size_t line_end = request.find("\r\n");
    // A request line with one space, such as "GET /a\r\n", has no second space, so the line end
    // bounds the path; "GET /a HTTP/1.0\r\n" gives first_space 3, end 6 and the path "/a".
    std::size_t end = std::min(second_space, line_end);
    // Also empty when the first space lies past the first line, as in "X\r\nHost: a b", where the
    // line end comes before it.
    if (end == std::string::npos || end <= first_space)
        return {};
    return request.substr(first_space + 1, end - first_space - 1);
}

} // namespace

ScriptedResponse http_ok(std::string_view body)
{
    return {ok_head() + std::string(body), ScriptedResponse::Ending::Close};
}

ScriptedResponse http_ok_cut(std::string_view body, std::size_t sent_bytes)
{
    // substr stops at the body's end, so a sent_bytes past it sends the whole body.
    return {ok_head() + std::string(body.substr(0, sent_bytes)), ScriptedResponse::Ending::Close};
}

ScriptedResponse http_status(std::string_view status_line, std::string_view body)
{
    return {std::string(status_line) + "\r\n\r\n" + std::string(body), ScriptedResponse::Ending::Close};
}

ScriptedResponse http_raw(std::string_view bytes)
{
    return {std::string(bytes), ScriptedResponse::Ending::Close};
}

ScriptedResponse http_hang_up()
{
    return {std::string(), ScriptedResponse::Ending::Close};
}

HttpTestServer::HttpTestServer()
{
    // The pipe is made first so the destructor can always wake run's poll; any failure here leaves
    // m_listen_fd at -1, started() false and no thread.
    if (::pipe2(m_stop_pipe, O_CLOEXEC) != 0)
        return;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    m_port = ntohs(address.sin_port);
    m_listen_fd = fd;
    m_thread = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer()
{
    if (m_stop_pipe[1] >= 0) {
        char stop = 1;
        [[maybe_unused]] ssize_t written = ::write(m_stop_pipe[1], &stop, 1);
    }
    // Joined before the stalled sockets are closed, so handle can no longer add to m_stalled;
    // until this point a stalled client sees only silence.
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : m_stalled)
        ::close(fd);
    if (m_listen_fd >= 0)
        ::close(m_listen_fd);
    for (int fd : m_stop_pipe)
        if (fd >= 0)
            ::close(fd);
}

std::string HttpTestServer::endpoint() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

void HttpTestServer::serve(const std::string& path, std::vector<ScriptedResponse> responses)
{
    std::lock_guard lock(m_mutex);
    // Replacing a path's script also restarts its count, so the new script starts from its first
    // response.
    m_routes[path] = std::move(responses);
    m_served_count[path] = 0;
}

void HttpTestServer::serve(const std::string& path, ScriptedResponse response)
{
    serve(path, std::vector<ScriptedResponse>{std::move(response)});
}

std::vector<std::string> HttpTestServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<std::string> HttpTestServer::request_paths() const
{
    std::vector<std::string> paths;
    for (const std::string& request : requests())
        paths.push_back(request_path(request));
    return paths;
}

bool HttpTestServer::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    // The predicate is checked first and after each wake-up, so a count already reached returns
    // true at once.
    return m_request_arrived.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

void HttpTestServer::run()
{
    for (;;) {
        pollfd waiting[2] = {{m_listen_fd, POLLIN, 0}, {m_stop_pipe[0], POLLIN, 0}};
        int ready = ::poll(waiting, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        // The stop byte wins over a waiting connection, which is then never served.
        if (ready < 0 || (waiting[1].revents & POLLIN))
            return;
        if (!(waiting[0].revents & POLLIN))
            continue;
        int connection = ::accept4(m_listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // Served on this thread, so a second connection waits in the backlog until this one is
        // answered and closed or parked as stalled.
        handle(connection);
    }
}

void HttpTestServer::handle(int connection)
{
    // A client that stops reading must not hold the server thread for long.
    timeval send_wait{2, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &send_wait, sizeof send_wait);

    std::string request = read_request(connection);
    std::string path = request_path(request);
    {
        std::lock_guard lock(m_mutex);
        // An empty request is recorded too; its path is "" and it gets the 404 unless a test
        // served that path.
        m_requests.push_back(request);
    }
    m_request_arrived.notify_all();

    ScriptedResponse response = next_response(path);
    send_all(connection, response.bytes);
    if (response.ending == ScriptedResponse::Ending::Stall) {
        std::lock_guard lock(m_mutex);
        m_stalled.push_back(connection);
        return;
    }
    ::shutdown(connection, SHUT_WR);
    ::close(connection);
}

ScriptedResponse HttpTestServer::next_response(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto route = m_routes.find(path);
    if (route == m_routes.end() || route->second.empty())
        return http_status("HTTP/1.0 404 Not Found", "not found");
    std::size_t& served = m_served_count[path];
    // With three responses, successive requests take indexes 0, 1, 2, 2, 2: the last repeats. The
    // emptiness check above keeps size() - 1 from wrapping.
    std::size_t index = std::min(served, route->second.size() - 1);
    ++served;
    return route->second[index];
}

} // namespace morva::test
