// Address text and byte order, as Winsock gives them.
#include <cstring>

#include "wsock.h"

namespace wsock {
namespace {

int digit_value(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// One part of an address: decimal, octal after a 0, hexadecimal after 0x. False
// when there is no digit or the value passes 32 bits.
bool read_part(const char*& p, std::uint32_t& part) {
  unsigned base = 10;
  if (*p == '0') {
    base = 8;
    if (p[1] == 'x' || p[1] == 'X') {
      base = 16;
      p += 2;
      if (digit_value(*p, base) < 0) return false;
    }
  }
  if (digit_value(*p, base) < 0) return false;
  std::uint64_t value = 0;
  for (int digit; (digit = digit_value(*p, base)) >= 0; ++p) {
    value = value * base + static_cast<unsigned>(digit);
    if (value > 0xffffffffu) return false;
  }
  part = static_cast<std::uint32_t>(value);
  return true;
}

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Writes `value` in decimal, without leading zeros; the end of the digits.
char* append_decimal(char* p, unsigned char value) {
  if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
  if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
  *p++ = static_cast<char>('0' + value % 10);
  return p;
}

}  // namespace

std::uint32_t inet_addr(const char* text) {
  if (text == nullptr) return INADDR_NONE;
  std::uint32_t parts[4];
  int count = 0;
  const char* p = text;
  for (;;) {
    if (count == 4 || !read_part(p, parts[count])) return INADDR_NONE;
    ++count;
    if (*p != '.') break;
    ++p;
  }
  if (*p != '\0' && !is_blank(*p)) return INADDR_NONE;

  // Every part but the last is one byte; the last fills the bytes left.
  for (int i = 0; i + 1 < count; ++i) {
    if (parts[i] > 0xffu) return INADDR_NONE;
  }
  const int last_bytes = 4 - (count - 1);
  if (last_bytes < 4 && parts[count - 1] >> (8 * last_bytes) != 0) return INADDR_NONE;

  unsigned char bytes[4];
  for (int i = 0; i + 1 < count; ++i) bytes[i] = static_cast<unsigned char>(parts[i]);
  for (int i = 0; i < last_bytes; ++i) {
    bytes[count - 1 + i] = static_cast<unsigned char>(parts[count - 1] >> (8 * (last_bytes - 1 - i)));
  }
  std::uint32_t address;
  std::memcpy(&address, bytes, sizeof address);
  return address;
}

char* inet_ntoa(in_addr address) {
  // At most "255.255.255.255" and its terminator. Written by hand: snprintf
  // costs more than the receive it follows.
  thread_local char text[16];
  unsigned char bytes[4];
  std::memcpy(bytes, &address.s_addr, sizeof bytes);
  char* p = text;
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *p++ = '.';
    p = append_decimal(p, bytes[i]);
  }
  *p = '\0';
  return text;
}

std::uint16_t htons(std::uint16_t host) {
  const unsigned char bytes[2] = {static_cast<unsigned char>(host >> 8),
                                  static_cast<unsigned char>(host)};
  std::uint16_t network;
  std::memcpy(&network, bytes, sizeof network);
  return network;
}

std::uint16_t ntohs(std::uint16_t network) {
  unsigned char bytes[2];
  std::memcpy(bytes, &network, sizeof bytes);
  return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

}  // namespace wsock
