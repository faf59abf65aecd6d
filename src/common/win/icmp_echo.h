#pragma once
// Windows: ICMP echo through the system's ICMP helper (IcmpSendEcho2 with an event, so the caller
// polls). It needs no privilege. Standard types only, so that this piece compiles with the
// Windows headers alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::win {

class IcmpEcho {
 public:
  IcmpEcho();
  ~IcmpEcho();
  IcmpEcho(const IcmpEcho&) = delete;
  IcmpEcho& operator=(const IcmpEcho&) = delete;

  // Sends one request to `address` (IPv4, host byte order) carrying `data`; an earlier request is
  // given up first. False with `error` (and `notPermitted` when the service itself is missing).
  bool send(uint32_t address, const std::vector<char>& data, std::string* error, bool* notPermitted);
  // Does not block: the number of data bytes of the reply once it has come.
  std::optional<int> takeReply();
  // Gives up the request; an outstanding one completes into the reply buffer first.
  void cancel();

 private:
  void* handle_;
  void* event_;
  std::vector<char> request_, reply_;
  bool pending_ = false;
};

}  // namespace kv::win
