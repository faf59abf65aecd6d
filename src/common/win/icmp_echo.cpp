/*
 * Sends one ICMP echo at a time without blocking: send starts the request with an event, takeReply
 * polls that event, and cancel waits up to a second for an outstanding request. The request and
 * reply buffers are members because the system writes into them after send has returned, so a new
 * send or the destructor first calls cancel.
 */
#include "common/win/icmp_echo.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on
#ifdef _MSC_VER
#pragma comment(lib, "iphlpapi.lib")
#pragma comment(lib, "ws2_32.lib")
#endif

namespace kv::win {

IcmpEcho::IcmpEcho() : handle_(IcmpCreateFile()), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

IcmpEcho::~IcmpEcho() {
  cancel();
  if (handle_ != INVALID_HANDLE_VALUE) IcmpCloseHandle(handle_);
  if (event_) CloseHandle(event_);
}

bool IcmpEcho::send(uint32_t address, const std::vector<char>& data, std::string* error, bool* notPermitted) {
  cancel();
  if (handle_ == INVALID_HANDLE_VALUE || !event_) {
    *notPermitted = true;
    *error = "the system's ICMP service is not available";
    return false;
  }
  request_ = data;
  // Room for the reply structure and the echoed data, with spare bytes beyond them; the buffer is
  // zeroed for each request.
  reply_.assign(sizeof(ICMP_ECHO_REPLY) + data.size() + 8 + 1024, '\0');
  ResetEvent(event_);
  // The address goes out in network byte order; 400 is the timeout in milliseconds.
  const DWORD r = IcmpSendEcho2(handle_, event_, nullptr, nullptr, htonl(address), request_.data(),
                                WORD(request_.size()), nullptr, reply_.data(), DWORD(reply_.size()), 400);
  // With an event given, a started request returns 0 with ERROR_IO_PENDING; only another error is
  // a failure.
  if (r == 0 && GetLastError() != ERROR_IO_PENDING) {
    *notPermitted = false;
    *error = "error " + std::to_string(GetLastError());
    return false;
  }
  pending_ = true;
  return true;
}

std::optional<int> IcmpEcho::takeReply() {
  if (!pending_ || WaitForSingleObject(event_, 0) != WAIT_OBJECT_0) return std::nullopt;
  pending_ = false;
  // Zero parsed replies means no answer came, for example after the timeout.
  if (IcmpParseReplies(reply_.data(), DWORD(reply_.size())) == 0) return std::nullopt;
  const auto* echo = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply_.data());
  // A reply other than IP_SUCCESS, such as an unreachable host, counts as no reply.
  if (echo->Status != IP_SUCCESS) return std::nullopt;
  return int(echo->DataSize);
}

void IcmpEcho::cancel() {
  if (pending_) WaitForSingleObject(event_, 1000);
  pending_ = false;
}

}  // namespace kv::win
