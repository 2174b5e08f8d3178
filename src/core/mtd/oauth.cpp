#include "core/mtd/oauth.h"

#include "core/mtd/fraud_headers.h"
#include "core/mtd/http_transport.h"

#include <openssl/evp.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mtd {

namespace {

// The query parameters of a request target ("/callback?code=..&state=..").
std::map<std::string, std::string> QueryOf(const std::string& target) {
    std::map<std::string, std::string> out;
    const auto q = target.find('?');
    if (q == std::string::npos) return out;
    std::string rest = target.substr(q + 1);
    std::size_t start = 0;
    while (start <= rest.size()) {
        const auto amp = rest.find('&', start);
        const std::string part = rest.substr(start, amp == std::string::npos ? std::string::npos
                                                                              : amp - start);
        const auto eq = part.find('=');
        std::string k = part.substr(0, eq), v = eq == std::string::npos ? "" : part.substr(eq + 1);
        for (std::string* s : {&k, &v})
            for (char& c : *s)
                if (c == '+') c = ' ';
        if (!k.empty()) out[PercentDecode(k)] = PercentDecode(v);
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    return out;
}

void Answer(int fd, int status, const std::string& title, const std::string& text) {
    const std::string body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                             title + "</title></head><body style=\"font-family:sans-serif\"><h1>" +
                             title + "</h1><p>" + text + "</p></body></html>\n";
    const std::string head = "HTTP/1.1 " + std::to_string(status) +
                             (status == 200 ? " OK" : status == 404 ? " Not Found" : " Bad Request") +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             std::to_string(body.size()) +
                             "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    const std::string all = head + body;
    std::size_t done = 0;
    while (done < all.size()) {
        const ssize_t n = ::send(fd, all.data() + done, all.size() - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

// The request line's target, read within a few seconds; empty when none came.
std::string ReadTarget(int fd) {
    std::string request;
    char buffer[2048];
    pollfd p{fd, POLLIN, 0};
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        if (::poll(&p, 1, 5000) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const auto end = request.find("\r\n");
    const std::string line = request.substr(0, end);
    if (line.rfind("GET ", 0) != 0) return "";
    const auto space = line.find(' ', 4);
    return line.substr(4, space == std::string::npos ? std::string::npos : space - 4);
}

int OpenListener(int family, int port, std::string* error) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    int rc;
    if (family == AF_INET) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(static_cast<uint16_t>(port));
        a.sin6_addr = in6addr_loopback;
        rc = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0 || ::listen(fd, 8) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string Base64Url(const std::string& bytes) {
    static const char kTable[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (b(i) << 16) | (b(i + 1) << 8) | b(i + 2);
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
        out += kTable[v & 63];
    }
    if (bytes.size() - i == 1) {
        const unsigned v = b(i) << 16;
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
    } else if (bytes.size() - i == 2) {
        const unsigned v = (b(i) << 16) | (b(i + 1) << 8);
        out += kTable[(v >> 18) & 63];
        out += kTable[(v >> 12) & 63];
        out += kTable[(v >> 6) & 63];
    }
    return out;
}

std::string CodeChallengeS256(const std::string& verifier) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(verifier.data(), verifier.size(), digest, &size, EVP_sha256(), nullptr);
    return Base64Url(std::string(reinterpret_cast<char*>(digest), size));
}

std::string NewCodeVerifier() {
    return Base64Url(RandomBytes(32)); // 43 characters
}

std::string AuthorizeAddress(const SignInRequest& r) {
    return r.signInUrl + "?response_type=code&client_id=" + PercentEncode(r.clientId) +
           "&scope=" + PercentEncode("read:vat write:vat") + "&state=" + PercentEncode(r.state) +
           "&redirect_uri=" + PercentEncode(r.redirectUri) +
           "&code_challenge=" + PercentEncode(r.codeChallenge) + "&code_challenge_method=S256";
}

LoopbackReceiver::~LoopbackReceiver() {
    for (int& fd : fds_)
        if (fd >= 0) ::close(fd);
}

bool LoopbackReceiver::Listen(int port, std::string* error) {
    std::string why;
    fds_[0] = OpenListener(AF_INET, port, &why);
    if (fds_[0] < 0) {
        if (error)
            *error = "cannot listen on port " + std::to_string(port) +
                     " of this machine for HMRC's answer (" + why + ")";
        return false;
    }
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    ::getsockname(fds_[0], reinterpret_cast<sockaddr*>(&bound), &len);
    port_ = ntohs(bound.sin_port);
    // "localhost" may be ::1 to the browser; without IPv6 the IPv4 listener serves alone.
    fds_[1] = OpenListener(AF_INET6, port_, nullptr);
    return true;
}

RedirectResult LoopbackReceiver::Wait(const std::string& expectedState,
                                      std::chrono::seconds timeout,
                                      const std::atomic<bool>* cancel) {
    RedirectResult result;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (cancel && cancel->load()) {
            result.cancelled = true;
            result.error = "The sign-in was cancelled.";
            return result;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.error = "No answer came from HMRC's sign-in page in time. Sign in again.";
            return result;
        }
        pollfd p[2];
        int count = 0;
        for (int fd : fds_)
            if (fd >= 0) p[count++] = {fd, POLLIN, 0};
        if (::poll(p, static_cast<nfds_t>(count), 200) <= 0) continue;
        for (int i = 0; i < count; ++i) {
            if (!(p[i].revents & POLLIN)) continue;
            const int client = ::accept4(p[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            const std::string target = ReadTarget(client);
            if (target != "/callback" && target.rfind("/callback?", 0) != 0) {
                Answer(client, 404, "Not found", "This address is not part of the sign-in.");
                ::close(client);
                continue;
            }
            auto query = QueryOf(target);
            if (query["state"] != expectedState) {
                Answer(client, 400, "Sign-in refused",
                       "This answer does not belong to the sign-in that Plain Ledger Bookkeeper "
                       "started, so it was not used.");
                ::close(client);
                continue;
            }
            if (!query["error"].empty() || query["code"].empty()) {
                Answer(client, 200, "Not signed in",
                       "HMRC did not give Plain Ledger Bookkeeper the authority. You can close "
                       "this page.");
                ::close(client);
                result.error = "HMRC did not give the authority (" +
                               (query["error_description"].empty() ? query["error"]
                                                                   : query["error_description"]) +
                               ").";
                return result;
            }
            Answer(client, 200, "Signed in",
                   "Plain Ledger Bookkeeper may now file your VAT returns. You can close this "
                   "page and go back to the program.");
            ::close(client);
            result.code = query["code"];
            return result;
        }
    }
}

} // namespace mtd
