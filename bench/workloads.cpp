/*
 * Builds the OSC packets that the benchmark rows decode, with liblo doing the encoding. Single
 * messages go through Serialise, which copies the encoded bytes into a vector and frees the
 * message, so a caller hands its message over and must not use it again. The bundle builder
 * encodes and releases its bundle itself.
 */
#include "workloads.h"

#include <lo/lo.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace vantrel::bench {
namespace {

lo_message MakeIfs()
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, 42);
    lo_message_add_float(message, 440.5f);
    lo_message_add_string(message, "sine");
    return message;
}

Bytes Serialise(lo_message message, const char* path)
{
    std::size_t size = 0;
    void* data = lo_message_serialise(message, path, nullptr, &size);
    if (!data) throw std::runtime_error("liblo could not serialise a message");
    Bytes bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    std::free(data);
    lo_message_free(message);
    return bytes;
}

}  // namespace

Bytes IfsMessage() { return Serialise(MakeIfs(), "/synth/1/freq"); }

Bytes FloatMessage(int count)
{
    lo_message message = lo_message_new();
    for (int i = 0; i < count; ++i) lo_message_add_float(message, 0.25f * static_cast<float>(i));
    return Serialise(message, "/synth/1/freq");
}

Bytes StringMessage(int length)
{
    lo_message message = lo_message_new();
    // The terminator and padding to four bytes count too: 5 characters take 8 bytes, 8 take 12.
    lo_message_add_string(message, std::string(static_cast<std::size_t>(length), 'x').c_str());
    return Serialise(message, "/text/long");
}

Bytes IfsBundle(int count)
{
    lo_bundle bundle = lo_bundle_new(LO_TT_IMMEDIATE);
    for (int i = 0; i < count; ++i) lo_bundle_add_message(bundle, "/synth/1/freq", MakeIfs());
    // A 16-byte bundle header, then a 4-byte size and 40 bytes per message: a count of 10 gives
    // 456.
    std::size_t size = 0;
    void* data = lo_bundle_serialise(bundle, nullptr, &size);
    if (!data) throw std::runtime_error("liblo could not serialise a bundle");
    Bytes bytes(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    std::free(data);
    lo_bundle_free_recursive(bundle);
    return bytes;
}

}  // namespace vantrel::bench
