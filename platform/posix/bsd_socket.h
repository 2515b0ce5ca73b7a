// The few BSD socket calls the layer is built on, with plain types, so that the
// system's headers (whose macros share Winsock's names) stay in one file.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace wsock::bsd {

// Each gives -1 and leaves errno on failure. Addresses and ports are in network
// byte order.
int OpenUdp();
int BindIpv4(int fd, uint32_t address, uint16_t port);
int SetBroadcast(int fd, bool on);
int SetNonblocking(int fd, bool on);
// Takes one datagram and gives its full length, which exceeds `size` when the
// rest was dropped; `address` and `port` name its sender.
long Receive(int fd, void* buffer, size_t size, uint32_t& address, uint16_t& port);
int Close(int fd);
// Whether `address` is the broadcast address of one of this machine's
// interfaces, as the system lists them now.
bool IsInterfaceBroadcast(uint32_t address);

// The C library's inet_addr (null gives INADDR_NONE), htons and ntohs.
uint32_t ParseIpv4(const char* text);
uint16_t HostToNetwork(uint16_t value);
uint16_t NetworkToHost(uint16_t value);

}  // namespace wsock::bsd
