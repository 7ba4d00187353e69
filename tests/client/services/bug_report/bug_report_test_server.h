// A one-shot HTTP server on loopback for the bug-report tests: it takes one
// request and answers it as told.
#pragma once

#include "client/platform/unique_fd.h"
#include "model/record.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace morva::test {

// Accepts one connection, reads one request (head and Content-Length body),
// answers with `reply` (nothing at all when it is empty, holding the
// connection until the client gives up) and closes. Every wait is bounded.
class OneShotHttpServer {
public:
    explicit OneShotHttpServer(std::string reply, const char* host = "127.0.0.1", u16 port = 0)
        : m_reply(std::move(reply))
    {
        if (port != 0)
            require_fixed_port_suite();
        m_listener = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ::inet_pton(AF_INET, host, &address.sin_addr);
        int reuse = 1;
        ::setsockopt(m_listener.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        socklen_t length = sizeof address;
        if (::bind(m_listener.get(), reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listener.get(), 4) != 0
            || ::getsockname(m_listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~OneShotHttpServer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

    u16 port() const { return m_port; }
    // The request bytes as received; complete once the client's call returned.
    std::string request()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_request;
    }

private:
    static bool wait_readable(int fd, int milliseconds)
    {
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, milliseconds) == 1;
    }

    void serve()
    {
        if (!wait_readable(m_listener.get(), 5000))
            return;
        UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client)
            return;
        std::size_t expected = std::string::npos;
        char buffer[65536];
        while (m_request.size() < expected && wait_readable(client.get(), 5000)) {
            ssize_t got = ::recv(client.get(), buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            m_request.append(buffer, static_cast<std::size_t>(got));
            std::size_t head_end = m_request.find("\r\n\r\n");
            std::size_t length_at = m_request.find("Content-Length: ");
            if (expected == std::string::npos && head_end != std::string::npos && length_at < head_end)
                expected = head_end + 4 + std::stoul(m_request.substr(length_at + 16));
        }
        if (m_reply.empty()) {
            // Silent: keep the connection until the client closes it.
            while (wait_readable(client.get(), 5000) && ::recv(client.get(), buffer, sizeof buffer, 0) > 0) {
            }
            return;
        }
        (void)::send(client.get(), m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
    }

    std::string m_reply;
    UniqueFd m_listener;
    u16 m_port = 0;
    std::thread m_thread;
    std::string m_request;
};

} // namespace morva::test
