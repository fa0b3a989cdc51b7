/*
 * Sends window messages between processes by window title and provides named mutexes across
 * processes. Each title maps to a socket and a lock file in a private runtime folder, named by a
 * hash of the title. A sender connects, writes one request and waits for one reply of fixed size;
 * the server's socket notifiers lead through Accept to Read, which runs the handler and answers. A
 * process-wide map of servers lets a sender on the server's own thread call the handler directly,
 * since waiting there would block the event loop that answers. Mutexes are flock locks on files in
 * the same folder.
 */
#include "platform/ipc.h"

#include "platform/fs.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace ipc {
namespace {

// ---- names and folders ----

std::uint64_t Hash(const std::string& s) {
    // File names are built from this value, so each process must compute the same one for the same
    // text; changing it would keep programs built before and after from finding each other.
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(std::uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Different names can come out alike ("a b" and "a_b" both give "a_b", and long names are cut at
// 32), so MutexPath adds the hash of the full name.
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += safe ? c : '_';
        if (out.size() == 32) break;
    }
    return out;
}

int OpenLockFile(const std::string& path) {
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor and with it the
    // lock. O_NOFOLLOW makes the open fail when the name is a symbolic link.
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

bool FlockRetry(int fd, int op) {
    while (flock(fd, op) != 0)
        if (errno != EINTR) return false;
    return true;
}

// Serialises binding, probing and removing the socket of one title.
class TitleLock {
public:
    // Waits until the present holder lets go, in this process or another. Each object opens the
    // file for itself, so a thread that takes the lock of one title twice would wait for itself.
    explicit TitleLock(const std::string& path) : fd_(OpenLockFile(path)) {
        if (fd_ >= 0 && !FlockRetry(fd_, LOCK_EX)) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~TitleLock() {
        // Closing releases the lock. The file stays, because after a removal two processes could
        // hold locks on different files of the same name.
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_;
};

struct WindowPaths {
    std::string socket;
    std::string lock;
};

bool PathsFor(const std::string& title, WindowPaths& p, std::string* error) {
    std::string folder = RuntimeFolder(error);
    if (folder.empty()) return false;
    std::string base = folder + "/win-" + Hex(Hash(title));
    p.socket = base + ".sock";
    p.lock = base + ".lock";
    // The terminating zero must fit too, hence >=. The name adds 26 characters to the folder
    // whatever the title ("/win-", 16 digits, ".sock"), so with Linux's 108-byte sun_path the
    // folder may have up to 81.
    if (p.socket.size() >= sizeof(sockaddr_un::sun_path)) {
        if (error) *error = "the runtime folder path is too long for a local socket: " + folder;
        return false;
    }
    return true;
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un a {};
    a.sun_family = AF_UNIX;
    // Copies the terminating zero as well; the length check in PathsFor is what keeps this within
    // sun_path.
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    return a;
}

// Connects to a socket path; returns the descriptor, or -1 with errno set.
int Connect(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un a = Address(path);
    while (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (errno == EINTR) continue;
        // close may change errno, and callers tell a stale socket (ECONNREFUSED) from a missing
        // one by it.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

// Removes the socket when nobody listens on it any more.
void RemoveIfStale(const WindowPaths& p) {
    // The caller's failed connect happened without the lock, and a new server may have bound the
    // path since. So the socket is tried again under the lock before anything is removed.
    TitleLock lock(p.lock);
    int fd = Connect(p.socket);
    if (fd >= 0) {
        close(fd);
        return;
    }
    if (errno == ECONNREFUSED) unlink(p.socket.c_str());
}

// ---- wire form ----
// Request: "MWM1", message (u32), wParam (u64), lParam (i64), title length (u32), title.
// Reply:   "MWR1", status (u32: 0 handled, 1 no window of that title), result (i64).

constexpr char kRequestMagic[4] = {'M', 'W', 'M', '1'};
constexpr char kReplyMagic[4] = {'M', 'W', 'R', '1'};
// 28 bytes: the title length is at offset 24 and the title follows the header.
constexpr std::size_t kRequestHeader = 4 + 4 + 8 + 8 + 4;
constexpr std::size_t kReplySize = 4 + 4 + 8;
// Limits what a connection can make the server buffer: 28 + 4096 = 4124 bytes, plus at most one
// more receive.
constexpr std::uint32_t kMaxTitle = 4096;

// Values go out in native byte order, since both ends of a local socket are on one machine.
// Callers name T explicitly so that the width on the wire does not follow the argument's type.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T>
T Get(const char* p) {
    T v;
    // Copied rather than read through a cast pointer, as the position in the buffer need not be
    // aligned for T.
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool SendAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        // Without MSG_NOSIGNAL, writing to a peer that has already closed would raise SIGPIPE and
        // by default end the process.
        ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Accepted sockets are non-blocking, so a full send buffer shows up here; poll waits
            // for room instead of spinning.
            if (errno == EAGAIN) {
                pollfd pfd{fd, POLLOUT, 0};
                poll(&pfd, 1, 1000);
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// ---- servers of this process ----

struct LocalServer {
    // Not owned. Stop takes the entry out of the map, and the destructor calls Stop.
    WindowMessageServer* server;
    // The thread that called Listen, on which the handler is to run.
    QThread* thread;
    // A copy, so that a sender can call it after releasing the map's mutex.
    WindowMessageServer::Handler handler;
};
std::mutex g_localMutex;
std::map<std::string, LocalServer> g_local;

}  // namespace

// ---- runtime folder ----

std::string RuntimeFolder(std::string* error) {
    std::string folder;
    if (const char* v = std::getenv("MALVORA_RUNTIME_DIR"); v && *v) folder = v;
    else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && x[0] == '/') folder = std::string(x) + "/malvora";
    else folder = "/tmp/malvora-" + std::to_string(getuid());
    if (!files::IsFolder(folder)) {
        if (!files::MakeFolders(folder)) {
            if (error) *error = "cannot create the runtime folder " + folder;
            return {};
        }
        // MakeFolders creates with the usual permissions, so a new folder is narrowed to the user
        // here. An existing folder keeps its mode and has to pass the check below.
        chmod(folder.c_str(), 0700);
    }
    struct stat st {};
    // lstat makes a symbolic link in the folder's place fail the S_ISDIR test. The folder must
    // belong to this user and be writable by nobody else: mode 0755 passes, 0775 is refused.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH))) {
        if (error) *error = "the runtime folder " + folder + " is not a private folder of this user";
        return {};
    }
    return folder;
}

// ---- named mutex ----

namespace {

std::string MutexPath(const std::string& name, std::string* error) {
    std::string folder = RuntimeFolder(error);
    if (folder.empty()) return {};
    return folder + "/mutex-" + SafeName(name) + "-" + Hex(Hash(name)) + ".lock";
}

}  // namespace

// Whether the mutex "already exists" is judged by the lock being held at this moment, not by the
// file, which stays behind after use. In that case the caller still gets an object, not owned, and
// can Wait on it.
std::unique_ptr<NamedMutex> NamedMutex::Create(const std::string& name, bool initialOwner, LONG* lastError) {
    std::string path = MutexPath(name, nullptr);
    if (path.empty()) {
        if (lastError) *lastError = ERROR_PATH_NOT_FOUND;
        return nullptr;
    }
    int fd = OpenLockFile(path);
    if (fd < 0) {
        if (lastError) *lastError = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    // From here on the object owns the descriptor, and its destructor closes it.
    std::unique_ptr<NamedMutex> m(new NamedMutex(fd));
    bool free = false;
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            free = true;
            break;
        }
        if (errno != EINTR) break;
    }
    if (!free) {
        if (lastError) *lastError = ERROR_ALREADY_EXISTS;
        return m;
    }
    // The probe above took the lock; it becomes the first ownership or is given back.
    if (initialOwner) m->ownCount_ = 1;
    else flock(fd, LOCK_UN);
    if (lastError) *lastError = ERROR_SUCCESS;
    return m;
}

NamedMutex::~NamedMutex() { close(fd_); }  // closing drops a held lock

DWORD NamedMutex::Wait(DWORD timeoutMs) {
    // A further Wait on an object that already owns the mutex succeeds at once and only counts, so
    // each one needs its own Release.
    if (ownCount_ > 0) {
        ++ownCount_;
        return WAIT_OBJECT_0;
    }
    if (timeoutMs == INFINITE) {
        if (!FlockRetry(fd_, LOCK_EX)) return WAIT_FAILED;
        ownCount_ = 1;
        return WAIT_OBJECT_0;
    }
    // flock has no timeout, so the lock is tried about every 10 ms. The attempt comes before the
    // deadline check, so a timeout of 0 still tries once; 25 ms tries at roughly 0, 10, 20 and 30
    // ms before giving up.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            ownCount_ = 1;
            return WAIT_OBJECT_0;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return WAIT_FAILED;
        if (std::chrono::steady_clock::now() >= deadline) return WAIT_TIMEOUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool NamedMutex::Release() {
    // Releasing a mutex this object does not own changes nothing and reports false.
    if (ownCount_ == 0) return false;
    if (--ownCount_ == 0) flock(fd_, LOCK_UN);
    return true;
}

bool NamedMutex::IsHeld(const std::string& name) {
    std::string path = MutexPath(name, nullptr);
    if (path.empty()) return false;
    // Opened without O_CREAT, so that asking leaves no file behind. The separate descriptor also
    // sees a lock held by this same process.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;  // never created: nobody holds it
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Also drops the lock if the attempt above obtained it.
    close(fd);
    return held;
}

// ---- window message server ----

struct WindowMessageServer::Connection {
    // Set to -1 once Read has taken the descriptor over, so that Drop does not close it.
    int fd = -1;
    // The request received so far; it may arrive in several pieces.
    std::string buffer;
    QSocketNotifier* notifier = nullptr;
};

WindowMessageServer::WindowMessageServer(Handler handler) : handler_(std::move(handler)) {}

// Stop closes the listening socket first, so no connection can be added while the remaining ones
// are dropped. Drop erases its entry from the map, which is why the first is taken each time.
WindowMessageServer::~WindowMessageServer() {
    Stop();
    while (!connections_.empty()) Drop(connections_.begin()->first);
}

void WindowMessageServer::Drop(Connection* c) {
    c->notifier->setEnabled(false);
    c->notifier->deleteLater();  // it may be the one whose signal is running
    if (c->fd >= 0) close(c->fd);
    // Destroys the connection, so c must not be used after Drop returns.
    connections_.erase(c);
}

// The new socket is completely set up before the old title is given up, so on failure the server
// goes on listening under its previous title.
bool WindowMessageServer::Listen(const std::string& title, std::string* error) {
    if (listening() && title == title_) return true;
    WindowPaths p;
    if (!PathsFor(title, p, error)) return false;

    // Held over both bind and listen: a process probing between the two would be refused and take
    // the new socket for a stale one.
    TitleLock lock(p.lock);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (error) *error = std::string("cannot create a socket: ") + std::strerror(errno);
        return false;
    }
    sockaddr_un a = Address(p.socket);
    int rc = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc != 0 && errno == EADDRINUSE) {
        // The socket file exists; only connecting tells a live server from a file that was left
        // over.
        int probe = Connect(p.socket);
        if (probe >= 0) {
            close(probe);
            close(fd);
            if (error) *error = "a window titled \"" + title + "\" already listens";
            return false;
        }
        unlink(p.socket.c_str());  // left behind by a process that died
        rc = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || listen(fd, 16) != 0) {
        if (error) *error = "cannot listen on " + p.socket + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    struct stat st {};
    // The inode lets Stop recognise its own socket file later.
    stat(p.socket.c_str(), &st);

    // Takes the lock of the previous title while the new one is still held. The two differ,
    // because the same title returned at the top.
    Stop();  // the previous title, if any
    listenFd_ = fd;
    title_ = title;
    socketPath_ = p.socket;
    socketInode_ = st.st_ino;
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [this] { Accept(); });
    {
        std::lock_guard g(g_localMutex);
        g_local[title_] = LocalServer{this, QThread::currentThread(), handler_};
    }
    return true;
}

// Does nothing when not listening. Connections already accepted stay open; the destructor drops
// them.
void WindowMessageServer::Stop() {
    if (listenFd_ < 0) return;
    {
        std::lock_guard g(g_localMutex);
        auto it = g_local.find(title_);
        // Another server of this process may have registered the title since, and its entry must
        // stay.
        if (it != g_local.end() && it->second.server == this) g_local.erase(it);
    }
    notifier_->setEnabled(false);
    notifier_->deleteLater();
    notifier_ = nullptr;
    WindowPaths p;
    if (PathsFor(title_, p, nullptr)) {
        TitleLock lock(p.lock);
        struct stat st {};
        // The path may by now belong to another server's socket, which has a different inode and
        // is left alone.
        if (stat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_) unlink(socketPath_.c_str());
        close(listenFd_);
    } else {
        close(listenFd_);
    }
    listenFd_ = -1;
    title_.clear();
}

void WindowMessageServer::Accept() {
    for (;;) {
        // On Linux an accepted socket does not inherit the non-blocking flag, so it is asked for
        // here; Read relies on it to stop at EAGAIN.
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // EAGAIN: nothing more waiting
        }
        auto owned = std::make_unique<Connection>();
        Connection* c = owned.get();
        c->fd = fd;
        c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        // The map owns the connection under its own address as key, so the raw pointer captured
        // below stays valid until Drop.
        connections_.emplace(c, std::move(owned));
        QObject::connect(c->notifier, &QSocketNotifier::activated, [this, c] { Read(c); });
    }
}

// Runs each time bytes arrive and returns early while the request is incomplete, leaving the bytes
// in the connection's buffer. A sender has to keep its end open until the reply: an end of stream
// drops the connection even if a full request came before it.
void WindowMessageServer::Read(Connection* c) {
    auto drop = [this](Connection* conn) { Drop(conn); };
    char buf[4096];
    for (;;) {
        ssize_t n = recv(c->fd, buf, sizeof buf, 0);
        if (n > 0) {
            c->buffer.append(buf, static_cast<std::size_t>(n));
            if (c->buffer.size() > kRequestHeader + kMaxTitle) return drop(c);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        return drop(c);  // closed (a probe) or failed before a whole request
    }
    if (c->buffer.size() < kRequestHeader) return;
    const char* b = c->buffer.data();
    if (std::memcmp(b, kRequestMagic, 4) != 0) return drop(c);
    auto titleLength = Get<std::uint32_t>(b + 24);
    if (titleLength > kMaxTitle) return drop(c);
    if (c->buffer.size() < kRequestHeader + titleLength) return;
    // A connection carries exactly one request, so extra bytes make it invalid.
    if (c->buffer.size() > kRequestHeader + titleLength) return drop(c);

    UINT message = Get<std::uint32_t>(b + 4);
    WPARAM wParam = static_cast<WPARAM>(Get<std::uint64_t>(b + 8));
    LPARAM lParam = static_cast<LPARAM>(Get<std::int64_t>(b + 16));
    std::string title(b + kRequestHeader, titleLength);

    // The handler may run a nested event loop or even destroy this server (a
    // window closing on WM_CLOSE): take the connection out of the server's
    // hands first and touch nothing of the server afterwards.
    int fd = c->fd;
    c->fd = -1;  // the answer goes out on fd after the handler
    Drop(c);

    std::uint32_t status = 1;
    LRESULT result = 0;
    // Compared in full, because the socket name holds only a hash and the server may have changed
    // its title since the sender connected.
    if (title == title_) {
        // The handler runs from a copy, since destroying the server during the call would destroy
        // handler_ too.
        Handler handler = handler_;
        status = 0;
        result = handler(message, wParam, lParam);
    }
    std::string reply(kReplyMagic, 4);
    Put<std::uint32_t>(reply, status);
    Put<std::int64_t>(reply, static_cast<std::int64_t>(result));
    // The result is not needed: the sender may have timed out and gone.
    SendAll(fd, reply);
    close(fd);
}

// ---- senders ----

bool FindWindowByTitle(const std::string& title) {
    WindowPaths p;
    if (!PathsFor(title, p, nullptr)) return false;
    int fd = Connect(p.socket);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno == ECONNREFUSED) RemoveIfStale(p);
    return false;
}

// True means that the handler ran and its answer arrived; *result is written only then. After a
// timeout the result is false although the message may still be handled. The timeout covers the
// wait for the reply, not connecting or sending, and a negative one waits without limit.
bool SendMessageToWindow(const std::string& title, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result,
                         int timeoutMs) {
    {
        std::unique_lock g(g_localMutex);
        auto it = g_local.find(title);
        // A server on another thread of this process is reached through its socket like any other,
        // so its handler runs on its own thread.
        if (it != g_local.end() && it->second.thread == QThread::currentThread()) {
            WindowMessageServer::Handler handler = it->second.handler;
            // Unlocked before the call, as the handler may itself send, Listen or Stop, and these
            // lock the same mutex.
            g.unlock();
            LRESULT r = handler(message, wParam, lParam);
            if (result) *result = r;
            return true;
        }
    }
    WindowPaths p;
    if (!PathsFor(title, p, nullptr)) return false;
    int fd = Connect(p.socket);
    if (fd < 0) {
        if (errno == ECONNREFUSED) RemoveIfStale(p);
        return false;
    }
    std::string request(kRequestMagic, 4);
    Put<std::uint32_t>(request, message);
    Put<std::uint64_t>(request, static_cast<std::uint64_t>(wParam));
    Put<std::int64_t>(request, static_cast<std::int64_t>(lParam));
    Put<std::uint32_t>(request, static_cast<std::uint32_t>(title.size()));
    request += title;
    if (!SendAll(fd, request)) {
        close(fd);
        return false;
    }
    std::string reply;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (reply.size() < kReplySize) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // Worked out anew on each round, so that interruptions and partial replies do not
            // extend the total wait.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            wait = static_cast<int>(left.count());
        }
        pollfd pfd{fd, POLLIN, 0};
        int r = poll(&pfd, 1, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        char buf[64];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the receiver ended without answering
        reply.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    // The size must be exactly 16 bytes: fewer means a timeout or a receiver that closed early.
    if (reply.size() != kReplySize || std::memcmp(reply.data(), kReplyMagic, 4) != 0) return false;
    // Any status but 0 says that the receiver has no window of this title, and counts as not
    // delivered.
    if (Get<std::uint32_t>(reply.data() + 4) != 0) return false;
    if (result) *result = static_cast<LRESULT>(Get<std::int64_t>(reply.data() + 8));
    return true;
}

}  // namespace ipc
