// Sends two OSC bundles made by liblo to 127.0.0.1:PORT: three messages, the
// middle one without arguments, then a bundle nested in a bundle, which the
// decoders refuse.
#include <lo/lo.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The message returned belongs to the caller until it is added to a bundle, whose recursive free
// then releases it.
lo_message Message(int number, float level, const char* name)
{
    lo_message message = lo_message_new();
    lo_message_add_int32(message, number);
    lo_message_add_float(message, level);
    lo_message_add_string(message, name);
    return message;
}

// Takes over the bundle: it is freed with its messages and inner bundles whether or not the send
// worked. liblo returns the bytes sent, or -1 on failure, so only a positive result counts.
bool Send(lo_address target, lo_bundle bundle)
{
    bool sent = lo_send_bundle(target, bundle) > 0;
    lo_bundle_free_recursive(bundle);
    return sent;
}

}  // namespace

int main(int argc, char** argv)
{
    // atoi gives 0 for text that does not begin with a number, so the range check below refuses it
    // together with a wrong argument count.
    int port = argc == 2 ? std::atoi(argv[1]) : 0;
    if (port < 1 || port > 65535) {
        std::fprintf(stderr, "usage: vantrel-demo-sender PORT\n");
        return 2;
    }
    lo_address target = lo_address_new("127.0.0.1", argv[1]);

    lo_bundle scene = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(scene, "/scene/fader", Message(1, 0.75f, "strings"));
    lo_bundle_add_message(scene, "/scene/go", lo_message_new());
    lo_bundle_add_message(scene, "/scene/fader", Message(2, 0.25f, "brass"));

    lo_bundle outer = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle inner = lo_bundle_new(LO_TT_IMMEDIATE);
    lo_bundle_add_message(inner, "/nested/never", Message(3, 1.0f, "shown"));
    lo_bundle_add_message(outer, "/nested/first", Message(4, 0.5f, "outer"));
    // From here inner hangs from outer, so freeing outer frees both.
    lo_bundle_add_bundle(outer, inner);

    bool sent = Send(target, scene) && Send(target, outer);
    lo_address_free(target);
    if (!sent) std::fprintf(stderr, "vantrel-demo-sender: sending to port %d failed\n", port);
    return sent ? 0 : 1;
}
