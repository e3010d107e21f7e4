// The HTTP client's reply reading: the input is what the server sends
// before it closes the connection.
#include "FuzzSupport.h"

#include "common/HttpClient.h"

#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The whole reply must fit the socket buffer: it is written before the
  // client reads.
  if (size > 200000)
    return 0;
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
    std::abort();
  const int buffer = 512 * 1024;
  ::setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  ::setsockopt(fds[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::send(fds[1], data + done, size - done, MSG_NOSIGNAL);
    if (n <= 0)
      std::abort();
    done += static_cast<size_t>(n);
  }
  ::shutdown(fds[1], SHUT_WR);
  HTTP_REQ reply;
  // A small cap, so that the cap's paths are reached as well.
  ReceiveHttpReply(fds[0], reply, 4096);
  if (reply.http_body != nullptr && reply.body_length > 4096)
    std::abort();
  HttpFreeBody(reply.http_body);
  ::close(fds[0]);
  ::close(fds[1]);
  return 0;
}
