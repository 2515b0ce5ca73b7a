/*
 * Sends OSC over UDP through liblo, from a server socket of its own, so that each packet comes
 * from the port that Port() gives. Message() builds what Send() and SendBundle() then use up: both
 * free it whether or not the send worked.
 */
#include "osc_peer.h"

#include <cstdarg>
#include <string>

namespace vantrel::test {

OscPeer::OscPeer(int toPort)
    : server(lo_server_new_with_proto(nullptr, LO_UDP, nullptr)),
      target(lo_address_new("127.0.0.1", std::to_string(toPort).c_str()))
{
}

OscPeer::~OscPeer()
{
    lo_address_free(target);
    lo_server_free(server);
}

bool OscPeer::Send(const char* path, lo_message message)
{
    int sent = lo_send_message_from(target, server, path, message);
    lo_message_free(message);
    return sent > 0;
}

bool OscPeer::SendBundle(const std::vector<std::pair<const char*, lo_message>>& elements)
{
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    for (const auto& [path, message] : elements) lo_bundle_add_message(bundle, path, message);
    int sent = lo_send_bundle_from(target, server, bundle);
    // Frees the messages along with the bundle, so the caller must not use them again.
    lo_bundle_free_recursive(bundle);
    return sent > 0;
}

lo_message Message(const char* types, ...)
{
    lo_message message = lo_message_new();
    va_list args;
    va_start(args, types);
    for (const char* t = types; *t; ++t) {
        if (*t == 'i') lo_message_add_int32(message, va_arg(args, int));
        // A float passed through the ellipsis arrives as a double, so it has to be read as one and
        // narrowed.
        if (*t == 'f') lo_message_add_float(message, static_cast<float>(va_arg(args, double)));
        if (*t == 's') lo_message_add_string(message, va_arg(args, const char*));
    }
    va_end(args);
    return message;
}

}  // namespace vantrel::test
