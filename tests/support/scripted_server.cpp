// The scripted test server: a thread that runs the steps against one listener,
// one connection at a time, and an optional UDP socket.
#include "tests/support/scripted_server.h"

#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace morva::test {

namespace {

using Clock = std::chrono::steady_clock;

// No test frame comes near this; a larger length means the stream is garbage.
constexpr u32 LARGEST_TEST_FRAME = 64u << 20;

// Reads errno when called, so it must be called straight after the failing call, before anything
// else can change errno.
std::string errno_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

} // namespace

// The server thread's side of a running script: the current connection and the
// bounded waits every step is built from.
class ScriptContext {
public:
    enum class Wait { Ready, TimedOut, Stopped };

    // The options are held by reference: they are the ScriptedServer's own, which outlive the
    // thread that owns this context, because the destructor joins it.
    ScriptContext(const ScriptedServerOptions& options, int listener, int udp, int stop,
                  std::shared_ptr<ScriptedServer::Record> record)
        : m_options(options), m_listener(listener), m_udp(udp), m_stop(stop), m_record(std::move(record))
    {
    }

    // Each step that asks gets a full step_timeout from that moment.
    Clock::time_point step_deadline() const { return Clock::now() + m_options.step_timeout; }

    // Waits until `fd` is readable (or, with fd -1, only for the deadline or a
    // stop). Datagrams that arrive meanwhile are recorded.
    Wait wait(int fd, Clock::time_point deadline)
    {
        for (;;) {
            // The time left is worked out afresh on every turn, and one poll lasts at most 1000
            // ms.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return Wait::TimedOut;
            // The stop eventfd and the UDP socket are always watched; with fd -1 the count of 2
            // leaves the third entry out. An m_udp of -1 is ignored by poll.
            pollfd fds[3] = {{m_stop, POLLIN, 0}, {m_udp, POLLIN, 0}, {fd, POLLIN, 0}};
            int ready = ::poll(fds, fd >= 0 ? 3 : 2, static_cast<int>(std::min<long long>(left, 1000)));
            // EINTR leaves ready at -1 and falls to the retry; any other poll error ends the wait
            // as a stop.
            if (ready < 0 && errno != EINTR)
                return Wait::Stopped;
            if (ready <= 0)
                continue;
            // A stop is checked before the awaited fd, so it wins when both are ready.
            if (fds[0].revents)
                return Wait::Stopped;
            // Datagrams are recorded and answered during any wait, whatever the step is waiting
            // for.
            if (fds[1].revents)
                drain_datagrams();
            if (fd >= 0 && fds[2].revents)
                return Wait::Ready;
        }
    }

    std::string accept_next()
    {
        // The previous connection is closed first, so the server holds at most one; a second
        // accept step ends the first connection.
        m_connection.reset();
        switch (wait(m_listener, step_deadline())) {
        case Wait::Ready:
            break;
        case Wait::TimedOut:
            return "no client connected";
        case Wait::Stopped:
            return "stopped";
        }
        UniqueFd fd(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!fd)
            return errno_text("accept");
        // A client that stops reading must not block the server for ever.
        timeval tv{};
        // step_timeout is split into seconds and microseconds: 2500 ms gives 2 s and 500000 µs.
        tv.tv_sec = static_cast<time_t>(m_options.step_timeout.count() / 1000);
        tv.tv_usec = static_cast<suseconds_t>((m_options.step_timeout.count() % 1000) * 1000);
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        m_connection = std::move(fd);
        // Counted under the mutex because the test thread reads it through connection_count().
        std::lock_guard lock(m_record->mutex);
        ++m_record->connections;
        return {};
    }

    // Steps that read or send accept a connection lazily, so a script need not begin with
    // accept_connection.
    std::string ensure_connection() { return m_connection ? std::string{} : accept_next(); }

    bool connected() const { return m_connection.valid(); }
    int connection() const { return m_connection.get(); }
    void close_connection() { m_connection.reset(); }

    // Reads one frame body within the step time-out. On failure, the text says why;
    // "closed" means the client closed its end at a frame boundary.
    Expected<std::vector<u8>, std::string> read_frame()
    {
        if (auto problem = ensure_connection(); !problem.empty())
            return unexpected(problem);
        auto deadline = step_deadline();
        std::array<u8, 4> prefix;
        if (auto problem = receive_exact(prefix.data(), prefix.size(), deadline, true); !problem.empty())
            return unexpected(problem);
        // Big-endian length prefix: bytes 00 00 01 02 give 258.
        u32 length = (u32{prefix[0]} << 24) | (u32{prefix[1]} << 16) | (u32{prefix[2]} << 8) | u32{prefix[3]};
        // 64 << 20 is 67108864 bytes; a larger length fails the step before any allocation.
        if (length > LARGEST_TEST_FRAME)
            return unexpected("frame length " + std::to_string(length) + " is not plausible");
        std::vector<u8> body(length);
        // The same deadline covers prefix and body, so one frame gets one step_timeout; a close
        // after the prefix is reported as inside a frame.
        if (auto problem = receive_exact(body.data(), body.size(), deadline, false); !problem.empty())
            return unexpected(problem == "closed" ? std::string("connection closed inside a frame") : problem);
        return body;
    }

    // Reads one frame and records the message in it.
    Expected<ClientMessage, std::string> read_message()
    {
        auto body = read_frame();
        if (!body)
            return unexpected(body.error());
        auto message = decode_client_message(*body);
        // An undecodable frame fails the step and is not recorded.
        if (!message)
            return unexpected("undecodable frame of " + std::to_string(body->size()) +
                              " bytes: " + message.error().text);
        {
            std::lock_guard lock(m_record->mutex);
            m_record->messages.push_back(*message);
        }
        // Notified after the lock is released, waking finished() and wait_for_messages().
        m_record->changed.notify_all();
        return std::move(*message);
    }

    std::string send_bytes(std::span<const u8> bytes)
    {
        if (auto problem = ensure_connection(); !problem.empty())
            return problem;
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // MSG_NOSIGNAL makes a closed peer an EPIPE error rather than a SIGPIPE; the
            // SO_SNDTIMEO set at accept bounds a blocked send, which then returns an error.
            ssize_t n = ::send(m_connection.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                count_sent(n);
            } else if (n < 0 && errno == EINTR)
                continue;
            else
                return errno_text("send");
        }
        return {};
    }

    // Sends the bytes over and over until `end`, each copy whole, waiting for
    // room as the client reads; a stop ends it.
    std::string send_repeatedly(std::span<const u8> bytes, Clock::time_point end)
    {
        if (auto problem = ensure_connection(); !problem.empty())
            return problem;
        const int fd = m_connection.get();
        // `end` is checked only between copies, so a copy begun before it is finished whole.
        while (Clock::now() < end) {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                // Non-blocking, so a full buffer gives EAGAIN; the poll below then waits up to 1 s
                // for room or a stop.
                ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    sent += static_cast<std::size_t>(n);
                    count_sent(n);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                    pollfd fds[2] = {{m_stop, POLLIN, 0}, {fd, POLLOUT, 0}};
                    if (::poll(fds, 2, 1000) < 0 && errno != EINTR)
                        return errno_text("poll");
                    if (fds[0].revents)
                        return "stopped";
                    continue;
                }
                return errno_text("send");
            }
        }
        return {};
    }

    void count_sent(ssize_t bytes)
    {
        std::lock_guard lock(m_record->mutex);
        // A running total over every connection and every send step.
        m_record->sent_bytes += static_cast<u64>(bytes);
    }

    std::string wait_for_release()
    {
        // Holds are numbered: the nth hold passes once releases reach n, so a release() called
        // before the hold is reached still counts.
        const std::size_t wanted = ++m_holds;
        const auto deadline = step_deadline();
        for (;;) {
            {
                std::lock_guard lock(m_record->mutex);
                if (m_record->stopping)
                    return "stopped";
                if (m_record->releases >= wanted)
                    return {};
            }
            if (Clock::now() >= deadline)
                return "the test never called release()";
            // Short turns, so datagrams are recorded and answered meanwhile.
            if (wait(-1, std::min(deadline, Clock::now() + std::chrono::milliseconds(20))) == Wait::Stopped)
                return "stopped";
        }
    }

    // Waits for a datagram that no earlier expect_datagram took.
    std::string take_datagram()
    {
        // m_udp is -1 when the options asked for no UDP socket.
        if (m_udp < 0)
            return "the server has no UDP port (ScriptedServerOptions::udp)";
        auto deadline = step_deadline();
        for (;;) {
            {
                std::lock_guard lock(m_record->mutex);
                // drain_datagrams records every datagram; each expect_datagram takes the next
                // untaken one in arrival order, so one that arrived earlier satisfies it at once.
                if (m_record->datagrams.size() > m_datagrams_taken) {
                    ++m_datagrams_taken;
                    return {};
                }
            }
            switch (wait(m_udp, deadline)) {
            // wait has already drained the socket, so the loop goes back and counts again.
            case Wait::Ready:
                break;
            case Wait::TimedOut:
                return "no datagram arrived";
            case Wait::Stopped:
                return "stopped";
            }
        }
    }

    std::string send_datagram(std::span<const u8> bytes)
    {
        if (m_udp < 0)
            return "the server has no UDP port (ScriptedServerOptions::udp)";
        // The peer is the source of the latest datagram drained; until one arrives there is none.
        if (m_peer_length == 0)
            return "no datagram has arrived yet, so there is nobody to answer";
        if (::sendto(m_udp, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&m_peer), m_peer_length) < 0)
            return errno_text("sendto");
        return {};
    }

    // After the last step: record what still arrives until the server stops.
    void record_until_stopped()
    {
        for (;;) {
            // The hour is only there to keep the loop going; a time-out simply starts another
            // wait.
            auto deadline = Clock::now() + std::chrono::hours(1);
            // The connection is watched only while one is open; the listener is not watched, so no
            // new connection is accepted here.
            switch (wait(m_connection ? m_connection.get() : -1, deadline)) {
            case Wait::Stopped:
                return;
            case Wait::TimedOut:
                continue;
            case Wait::Ready:
                break;
            }
            auto message = read_message();
            if (message)
                continue;
            // A clean close is not a problem; other failures are kept for finished() to report.
            // Either way the connection is dropped.
            if (message.error() != "closed") {
                std::lock_guard lock(m_record->mutex);
                m_record->late_problems.push_back(message.error());
            }
            m_connection.reset();
        }
    }

private:
    // at_boundary is true only for the length prefix, where an end of stream before any byte is a
    // clean "closed" rather than a cut frame.
    std::string receive_exact(u8* out, std::size_t size, Clock::time_point deadline, bool at_boundary)
    {
        std::size_t got = 0;
        while (got < size) {
            // Non-blocking reads, with waits through wait(), so datagrams and a stop are handled
            // while a frame is incomplete.
            ssize_t n = ::recv(m_connection.get(), out + got, size - got, MSG_DONTWAIT);
            if (n > 0) {
                got += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0)
                return at_boundary && got == 0 ? "closed" : "connection closed inside a frame";
            if (errno == EINTR)
                continue;
            // A client that closes before reading what the server sent it is
            // answered by its kernel with a reset instead of an end of stream.
            if (errno == ECONNRESET && at_boundary && got == 0)
                return "closed";
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return errno_text("recv");
            switch (wait(m_connection.get(), deadline)) {
            case Wait::Ready:
                break;
            case Wait::TimedOut:
                // At a boundary with nothing read, this text is what expect_close takes as "kept
                // open".
                return got == 0 && at_boundary ? "no message arrived" : "a frame stopped part-way";
            case Wait::Stopped:
                return "stopped";
            }
        }
        return {};
    }

    void drain_datagrams()
    {
        std::array<u8, 65536> buffer;
        // Reads until the socket has nothing more (recvfrom fails), so one wake-up records every
        // datagram queued.
        for (;;) {
            sockaddr_storage from{};
            socklen_t from_length = sizeof from;
            ssize_t n = ::recvfrom(m_udp, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &from_length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return;
            // Replaced by each datagram's source, so send_datagram answers whoever sent the latest
            // one.
            m_peer = from;
            m_peer_length = from_length;
            const std::span<const u8> datagram(buffer.data(), static_cast<std::size_t>(n));
            {
                std::lock_guard lock(m_record->mutex);
                m_record->datagrams.emplace_back(datagram.begin(), datagram.end());
            }
            m_record->changed.notify_all();
            // Answers from answer_datagram go back to this datagram's own sender.
            if (m_options.answer_datagram)
                for (const auto& answer : m_options.answer_datagram(datagram))
                    ::sendto(m_udp, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), from_length);
        }
    }

    const ScriptedServerOptions& m_options;
    int m_listener;
    int m_udp;
    int m_stop;
    std::shared_ptr<ScriptedServer::Record> m_record;
    UniqueFd m_connection;
    // How many hold steps have been reached, compared against Record::releases.
    std::size_t m_holds = 0;
    // How many recorded datagrams expect_datagram steps have consumed.
    std::size_t m_datagrams_taken = 0;
    sockaddr_storage m_peer{};
    socklen_t m_peer_length = 0;
};

ScriptStep accept_connection()
{
    return {"accept a connection", [](ScriptContext& c) { return c.accept_next(); }};
}

ScriptStep expect_message(u32 index)
{
    return {"expect " + std::string(client_message_name(index)), [index](ScriptContext& c) -> std::string {
                auto message = c.read_message();
                if (!message)
                    return message.error() == "closed" ? "the client closed the connection" : message.error();
                // The variant index identifies the message kind; a different kind fails the step
                // and names what came.
                if (message->index() != index)
                    return "received " + std::string(message->name());
                return {};
            }};
}

ScriptStep expect_any_message()
{
    return {"expect any message", [](ScriptContext& c) -> std::string {
                auto message = c.read_message();
                if (!message)
                    return message.error() == "closed" ? "the client closed the connection" : message.error();
                return {};
            }};
}

ScriptStep expect_eventually(u32 index)
{
    return {"expect " + std::string(client_message_name(index)) + " at last",
            [index](ScriptContext& c) -> std::string {
                const auto deadline = c.step_deadline();
                std::string passed_over;
                // Messages of other kinds are read, recorded and passed over until the one wanted
                // comes or the step's deadline passes.
                while (Clock::now() < deadline) {
                    auto message = c.read_message();
                    if (!message)
                        return message.error() == "closed" ? "the client closed the connection" : message.error();
                    if (message->index() == index)
                        return {};
                    passed_over = message->name();
                }
                return "only other messages arrived, the last " + passed_over;
            }};
}

ScriptStep send(ServerMessage message)
{
    // Reuses send_frame and only replaces its description with the message's name.
    auto step = send_frame(encode_server_message(message));
    step.description = "send " + std::string(message.name());
    return step;
}

std::vector<u8> framed(std::vector<u8> body)
{
    const auto length = static_cast<u32>(body.size());
    // Four-byte big-endian length, then the body: a 3-byte body gives 00 00 00 03 followed by its
    // bytes.
    std::vector<u8> frame{static_cast<u8>(length >> 24), static_cast<u8>(length >> 16), static_cast<u8>(length >> 8),
                          static_cast<u8>(length)};
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

std::vector<u8> server_frame_of(const ServerMessage& message) { return framed(encode_server_message(message)); }

ScriptStep send_frame(std::vector<u8> body)
{
    std::string description = "send a frame of " + std::to_string(body.size()) + " bytes";
    // The frame is built once, when the script is made, and the step sends those bytes each time.
    return {std::move(description), [frame = framed(std::move(body))](ScriptContext& c) { return c.send_bytes(frame); }};
}

ScriptStep send_raw(std::vector<u8> bytes)
{
    // Sends the bytes exactly as given, with no length prefix added.
    return {"send " + std::to_string(bytes.size()) + " raw bytes",
            [bytes](ScriptContext& c) { return c.send_bytes(bytes); }};
}

ScriptStep send_repeatedly(std::vector<u8> bytes, std::chrono::milliseconds duration)
{
    return {"send " + std::to_string(bytes.size()) + " raw bytes over and over for " +
                std::to_string(duration.count()) + " ms",
            [bytes, duration](ScriptContext& c) { return c.send_repeatedly(bytes, Clock::now() + duration); }};
}

ScriptStep stall(std::chrono::milliseconds duration)
{
    return {"stall for " + std::to_string(duration.count()) + " ms", [duration](ScriptContext& c) -> std::string {
                // Datagrams are still recorded during the stall; reaching the end counts as
                // success.
                auto result = c.wait(-1, Clock::now() + duration);
                return result == ScriptContext::Wait::Stopped ? "stopped" : "";
            }};
}

ScriptStep hold()
{
    return {"hold until released", [](ScriptContext& c) { return c.wait_for_release(); }};
}

ScriptStep close_connection()
{
    return {"close the connection", [](ScriptContext& c) -> std::string {
                if (!c.connected())
                    return "no connection to close";
                c.close_connection();
                return {};
            }};
}

ScriptStep expect_close()
{
    return {"expect the client to close", [](ScriptContext& c) -> std::string {
                for (;;) {
                    auto message = c.read_message();
                    // Messages still arriving are recorded and read past; a client that keeps
                    // sending keeps the step going, because each read gets its own step_timeout.
                    if (message)
                        continue;
                    if (message.error() == "closed") {
                        c.close_connection();
                        return {};
                    }
                    if (message.error() == "no message arrived")
                        return "the client kept the connection open";
                    return message.error();
                }
            }};
}

ScriptStep expect_datagram()
{
    return {"expect a datagram", [](ScriptContext& c) { return c.take_datagram(); }};
}

ScriptStep send_datagram(std::vector<u8> bytes)
{
    return {"send a datagram of " + std::to_string(bytes.size()) + " bytes",
            [bytes](ScriptContext& c) { return c.send_datagram(bytes); }};
}

ScriptedServer::ScriptedServer(Script script, ScriptedServerOptions options)
    : m_options(options), m_record(std::make_shared<Record>())
{
    // Port 0 gives an ephemeral listener; a fixed port goes through listen_on, which fails a test
    // whose suite name lacks "FixedPort".
    auto listener = options.tcp_port == 0 ? listen_loopback(16) : listen_on(options.tcp_host, options.tcp_port, 16);
    // Failures are reported with ADD_FAILURE and construction goes on; the thread still starts and
    // its steps then fail.
    if (!listener.fd)
        ADD_FAILURE() << errno_text(("listening on " + listener.address()).c_str());
    m_listener = std::move(listener.fd);
    m_port = listener.port;
    m_host = listener.host;
    // Written once by the destructor and never read, so after a stop it stays readable and every
    // later poll returns at once.
    m_stop = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (options.udp) {
        m_udp = UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(options.udp_port);
        socklen_t length = sizeof a;
        // A fixed UDP port needs a FixedPort suite just as a fixed TCP port does.
        if (options.udp_port != 0)
            require_fixed_port_suite();
        const char* host = options.udp_host.c_str();
        if (!is_loopback_ipv4(host) || ::inet_pton(AF_INET, host, &a.sin_addr) != 1)
            ADD_FAILURE() << "the UDP host must be an IPv4 loopback address: " << options.udp_host;
        else if (!m_udp || ::bind(m_udp.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                 ::getsockname(m_udp.get(), reinterpret_cast<sockaddr*>(&a), &length) != 0)
            ADD_FAILURE() << errno_text(("UDP socket on " + options.udp_host).c_str());
        // Reads back the port actually bound, the kernel's choice when udp_port is 0.
        m_udp_port = ntohs(a.sin_port);
    }
    // The descriptions are copied before the script moves into the thread, for finished() to
    // report.
    for (const auto& step : script)
        m_descriptions.push_back(step.description);
    // Started last, once every fd the thread uses is set.
    m_thread = std::thread([this, script = std::move(script)]() mutable { run(std::move(script)); });
}

ScriptedServer::~ScriptedServer()
{
    // The eventfd wakes every poll of the server thread; the flag ends a hold().
    {
        // The flag ends a hold() at its next check; the eventfd write below ends any poll.
        std::lock_guard lock(m_record->mutex);
        m_record->stopping = true;
    }
    m_record->changed.notify_all();
    u64 one = 1;
    [[maybe_unused]] auto written = ::write(m_stop.get(), &one, sizeof one);
    // Joined before the members go, since the thread uses the sockets and m_options.
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedServer::run(Script script)
{
    ScriptContext context(m_options, m_listener.get(), m_udp.get(), m_stop.get(), m_record);
    for (std::size_t i = 0; i < script.size(); ++i) {
        {
            std::lock_guard lock(m_record->mutex);
            // Published before each step, so finished() can say where a stuck script waits.
            m_record->step = i;
        }
        auto problem = script[i].run(context);
        if (!problem.empty()) {
            std::lock_guard lock(m_record->mutex);
            // The first failing step ends the script, e.g. "step 3 of 5 (expect X): no message
            // arrived".
            m_record->failure = "step " + std::to_string(i + 1) + " of " + std::to_string(script.size()) + " (" +
                                script[i].description + "): " + problem;
            break;
        }
    }
    {
        std::lock_guard lock(m_record->mutex);
        m_record->step = script.size();
        // done is set whether the script passed or failed.
        m_record->done = true;
    }
    m_record->changed.notify_all();
    // Keeps recording until the destructor stops the thread.
    context.record_until_stopped();
}

std::string ScriptedServer::address() const { return m_host + ":" + std::to_string(m_port); }

::testing::AssertionResult ScriptedServer::finished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_record->mutex);
    // Waits up to `timeout` for done; the received list is built under the same lock.
    bool done = m_record->changed.wait_for(lock, timeout, [&] { return m_record->done; });
    std::string received;
    for (const auto& message : m_record->messages)
        received += (received.empty() ? "" : ", ") + std::string(message.name());
    // While not done, step is below the script's size, so it indexes m_descriptions.
    if (!done) {
        return ::testing::AssertionFailure()
               << "the script is still at step " << m_record->step + 1 << " of " << m_descriptions.size() << " ("
               << m_descriptions[m_record->step] << ") after " << timeout.count() << " ms; received: [" << received
               << "]";
    }
    if (!m_record->failure.empty())
        return ::testing::AssertionFailure() << m_record->failure << "; received: [" << received << "]";
    // Problems after the script are reported only when every step passed.
    if (!m_record->late_problems.empty())
        return ::testing::AssertionFailure() << "after the script: " << m_record->late_problems.front();
    return ::testing::AssertionSuccess();
}

bool ScriptedServer::wait_for_messages(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_record->mutex);
    // Counts every recorded message, including those read after the last step.
    return m_record->changed.wait_for(lock, timeout, [&] { return m_record->messages.size() >= count; });
}

std::vector<ClientMessage> ScriptedServer::received() const
{
    std::lock_guard lock(m_record->mutex);
    // Copied under the lock, so the caller gets a list the server thread does not change.
    return m_record->messages;
}

std::vector<std::string> ScriptedServer::received_names() const
{
    std::lock_guard lock(m_record->mutex);
    std::vector<std::string> names;
    for (const auto& message : m_record->messages)
        names.emplace_back(message.name());
    return names;
}

std::vector<std::vector<u8>> ScriptedServer::datagrams() const
{
    std::lock_guard lock(m_record->mutex);
    return m_record->datagrams;
}

std::size_t ScriptedServer::connection_count() const
{
    std::lock_guard lock(m_record->mutex);
    return m_record->connections;
}

u64 ScriptedServer::sent_bytes() const
{
    std::lock_guard lock(m_record->mutex);
    return m_record->sent_bytes;
}

void ScriptedServer::release()
{
    {
        std::lock_guard lock(m_record->mutex);
        // A release counts even when no hold has been reached yet.
        ++m_record->releases;
    }
    m_record->changed.notify_all();
}

} // namespace morva::test
