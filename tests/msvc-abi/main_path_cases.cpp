// The main path of each plug-in through this ABI, evaluated by table index as
// the host does: Wirecatch receiving over Wine's loopback in each decode
// mode, Tagsifter decoding ,ifs, Sheafsifter walking a bundle of three into a
// decoder and a processing channel. The contents and lines expected are the
// other builds' tests' own.
#include "cases.h"

#include "check.h"
#include "log_lines.h"
#include "plugin_modules.h"
#include "small_host.h"
#include "table_call.h"
#include "udp_sender.h"

#include "sheafsifter_contract.h"
#include "tagsifter_contract.h"
#include "wirecatch_contract.h"

#include <stdio.h>
#include <string.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace vantrel::abitest {
namespace {

const int kGetFloat = 20;
const int kCallChannel = 1;

// Evaluates `receiver` once per cycle until it hands out a datagram: at most
// 500 cycles, 1 ms apart.
float ReceiveOne(Tarv_Channel* receiver)
{
    for (int cycle = 0; cycle < 500; ++cycle) {
        VantrelNextCycle();
        const float result = CallEntry<float>(receiver, kGetFloat);
        if (result != 0.0f) return result;
        Sleep(1);
    }
    return 0.0f;
}

void PutFloat(unsigned char* at, float value) { memcpy(at, &value, 4); }

int WirecatchModes(const char* dir)
{
    PluginModule module = LoadPlugin(dir, "Wirecatch");
    if (!module.handle) return 1;
    CaptureLog();
    Tarv_Channel* receiver = NewInstance(module);
    if (!receiver) return 1;

    Tarv_TextChannel ip, text, senderIp;
    Quen_FloatChannel port, mode, value, senderPort;
    Tarv_ValueVectorChannel vector;
    Tarv_MatrixChannel matrix;
    Tarv_BufferChannel buffer;
    const int localPort = FreeUdpPort();
    ip.SetText("127.0.0.1");
    port.SetFloat(static_cast<float>(localPort));
    Link(receiver, wirecatch::kLocalIpSlot, &ip);
    Link(receiver, wirecatch::kLocalPortSlot, &port);
    Link(receiver, wirecatch::kDecodeModeSlot, &mode);
    Link(receiver, wirecatch::kTextSlot, &text);
    Link(receiver, wirecatch::kValueSlot, &value);
    Link(receiver, wirecatch::kVectorSlot, &vector);
    Link(receiver, wirecatch::kMatrixSlot, &matrix);
    Link(receiver, wirecatch::kBufferSlot, &buffer);
    Link(receiver, wirecatch::kSenderIpSlot, &senderIp);
    Link(receiver, wirecatch::kSenderPortSlot, &senderPort);

    UdpSender sender;
    CaptureLog();
    VantrelNextCycle();
    ABI_CHECK(CallEntry<float>(receiver, kGetFloat) == 0.0f, "the first evaluation received something");
    char portLine[64];
    _snprintf(portLine, sizeof portLine, "message Wirecatch: Port = %d", localPort);
    portLine[sizeof portLine - 1] = '\0';
    const char* const setUp[] = {"message IP = 127.0.0.1", portLine, "message set SO_BROADCAST OK",
                                 "message Wirecatch: socketsetup OK.", nullptr};
    ExpectLines(setUp);

    // Mode 0: text.
    mode.SetFloat(wirecatch::kTextMode);
    CaptureLog();
    sender.Send(localPort, "hello", 5);
    ABI_CHECK(ReceiveOne(receiver) == 5.0f, "text: not 5 bytes");
    ABI_CHECK(SameText(text.GetText(), "hello"), "text: \"%s\"", text.GetText() ? text.GetText() : "(null)");
    ABI_CHECK(SameText(senderIp.GetText(), "127.0.0.1"), "sender IP: \"%s\"",
              senderIp.GetText() ? senderIp.GetText() : "(null)");
    ABI_CHECK(senderPort.GetFloat() == static_cast<float>(sender.Port()), "sender port %g, not %d",
              senderPort.GetFloat(), sender.Port());
    const char* const none[] = {nullptr};
    ExpectLines(none);

    // Mode 1: one little-endian float.
    mode.SetFloat(wirecatch::kValueMode);
    unsigned char bytes[64];
    PutFloat(bytes, 2.5f);
    sender.Send(localPort, bytes, 4);
    ABI_CHECK(ReceiveOne(receiver) == 4.0f, "value: not 4 bytes");
    ABI_CHECK(value.GetFloat() == 2.5f, "value: %g", value.GetFloat());

    // Mode 2: three floats.
    mode.SetFloat(wirecatch::kVectorMode);
    for (int i = 0; i < 3; ++i) PutFloat(bytes + 4 * i, 1.0f + static_cast<float>(i));
    sender.Send(localPort, bytes, 12);
    ABI_CHECK(ReceiveOne(receiver) == 12.0f, "vector: not 12 bytes");
    const float* v = vector.GetVector();
    ABI_CHECK(v[0] == 1.0f && v[1] == 2.0f && v[2] == 3.0f, "vector: %g %g %g", v[0], v[1], v[2]);

    // Mode 3: sixteen floats.
    mode.SetFloat(wirecatch::kMatrixMode);
    for (int i = 0; i < 16; ++i) PutFloat(bytes + 4 * i, 0.5f * static_cast<float>(i) - 3.0f);
    sender.Send(localPort, bytes, 64);
    ABI_CHECK(ReceiveOne(receiver) == 64.0f, "matrix: not 64 bytes");
    for (int i = 0; i < 16; ++i)
        ABI_CHECK(matrix.GetMatrix()[i] == 0.5f * static_cast<float>(i) - 3.0f, "matrix value %d: %g", i,
                  matrix.GetMatrix()[i]);

    // Mode 4: the datagram as it came, into the Buffer.
    mode.SetFloat(wirecatch::kPacketMode);
    const unsigned char packet[] = {'/', 'a', 0, 0, ',', 'i', 0, 0, 0, 0, 0, 7};
    sender.Send(localPort, packet, sizeof packet);
    ABI_CHECK(ReceiveOne(receiver) == 12.0f, "packet: not 12 bytes");
    ABI_CHECK(buffer.GetByteCount() == sizeof packet && memcmp(buffer.GetData(), packet, sizeof packet) == 0,
              "packet: the Buffer holds %u other bytes", buffer.GetByteCount());
    ExpectLines(none);

    // Mode 5: hexadecimal text.
    mode.SetFloat(wirecatch::kHexMode);
    CaptureLog();
    sender.Send(localPort, "\x01\xAB\x7F", 3);
    ABI_CHECK(ReceiveOne(receiver) == 3.0f, "hex: not 3 bytes");
    ABI_CHECK(SameText(text.GetText(), "01AB7F"), "hex: \"%s\"", text.GetText() ? text.GetText() : "(null)");
    const char* const hexLines[] = {"message hexdump lSize 6", nullptr};
    ExpectLines(hexLines);

    CaptureLog();
    DeleteThroughEntry0(receiver);
    const char* const destroyed[] = {"message Wirecatch: destructor call ...", nullptr};
    ExpectLines(destroyed);
    return 0;
}

int TagsifterIfs(const char* dir)
{
    PluginModule module = LoadPlugin(dir, "Tagsifter");
    if (!module.handle) return 1;
    Tarv_Channel* decoder = NewInstance(module);
    if (!decoder) return 1;
    Tarv_BufferChannel input;
    Tarv_TextChannel address, tags, text;
    Quen_FloatChannel first, second;
    Link(decoder, tagsifter::kMessageSlot, &input);
    Link(decoder, tagsifter::kAddressSlot, &address);
    Link(decoder, tagsifter::kTextArgumentsSlot, &text);
    Link(decoder, tagsifter::kValueArgumentsSlot, &first);
    Link(decoder, tagsifter::kValueArgumentsSlot, &second);
    Link(decoder, tagsifter::kTypeTagsSlot, &tags);

    // 0              8                12           16          20
    // /osc/abc\0\0\0\0 ,ifs\0\0\0\0   int -5       float 2.5   "hello\0\0\0"
    const unsigned char message[] = {'/',  'o',  's', 'c', '/', 'a', 'b', 'c', 0,    0,    0,    0,
                                     ',',  'i',  'f', 's', 0,   0,   0,   0,   0xff, 0xff, 0xff, 0xfb,
                                     0x40, 0x20, 0,   0,   'h', 'e', 'l', 'l', 'o',  0,    0,    0};
    input.SetData(message, sizeof message);
    CaptureLog();
    VantrelNextCycle();
    const float result = CallEntry<float>(decoder, kGetFloat);
    ABI_CHECK(result == 3.0f && CurrentValue(decoder) == 3.0f, "decoded %g arguments, not 3", result);
    ABI_CHECK(SameText(address.GetText(), "/osc/abc"), "address \"%s\"", address.GetText());
    ABI_CHECK(SameText(tags.GetText(), ",ifs"), "type tags \"%s\"", tags.GetText());
    ABI_CHECK(first.GetFloat() == -5.0f, "int argument %g", first.GetFloat());
    ABI_CHECK(second.GetFloat() == 2.5f, "float argument %g", second.GetFloat());
    ABI_CHECK(SameText(text.GetText(), "hello"), "string argument \"%s\"", text.GetText());
    const char* const none[] = {nullptr};
    ExpectLines(none);
    DeleteThroughEntry0(decoder);
    return 0;
}

// The processing tree at the walker's slot 4: records, at each call, what the
// decoder has just written.
class Processing : public Quen_FloatChannel {
public:
    Tarv_TextChannel* address = nullptr;
    char seen[4][16] = {};
    int calls = 0;

    void CallChannel() override
    {
        if (calls < 4) strncpy(seen[calls], address->GetText() ? address->GetText() : "", sizeof seen[0] - 1);
        ++calls;
    }
};

int SheafsifterBundle(const char* dir)
{
    PluginModule walkerModule = LoadPlugin(dir, "Sheafsifter");
    PluginModule decoderModule = LoadPlugin(dir, "Tagsifter");
    if (!walkerModule.handle || !decoderModule.handle) return 1;
    Tarv_Channel* walker = NewInstance(walkerModule);
    Tarv_Channel* decoder = NewInstance(decoderModule);
    if (!walker || !decoder) return 1;

    Tarv_BufferChannel packet, element;
    Tarv_TextChannel address;
    Quen_FloatChannel argument, timeStamp;
    Processing processing;
    processing.address = &address;
    Link(walker, sheafsifter::kPacketSlot, &packet);
    Link(walker, sheafsifter::kTimeStampSlot, &timeStamp);
    Link(walker, sheafsifter::kElementSlot, &element);
    Link(walker, sheafsifter::kDecoderSlot, decoder);
    Link(walker, sheafsifter::kProcessingTreeSlot, &processing);
    Link(decoder, tagsifter::kMessageSlot, &element);
    Link(decoder, tagsifter::kAddressSlot, &address);
    Link(decoder, tagsifter::kValueArgumentsSlot, &argument);

    // "#bundle\0", time tag "immediately", then three elements of 12 bytes:
    // /a ,i 1; /b ,i 2; /c ,i 3.
    unsigned char bundle[16 + 3 * 16] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const unsigned char item[16] = {0, 0, 0, 12, '/', static_cast<unsigned char>('a' + i), 0, 0, ',', 'i',
                                        0, 0, 0, 0,  0,   static_cast<unsigned char>(1 + i)};
        memcpy(bundle + 16 + 16 * i, item, sizeof item);
    }
    packet.SetData(bundle, sizeof bundle);
    timeStamp.SetFloat(-1.0f);

    CaptureLog();
    VantrelNextCycle();
    const float result = CallEntry<float>(walker, kGetFloat);
    ABI_CHECK(result == 3.0f && CurrentValue(walker) == 3.0f, "walked %g elements, not 3", result);
    ABI_CHECK(processing.calls == 3, "the processing tree was called %d times, not 3", processing.calls);
    const char* const expected[] = {"/a", "/b", "/c"};
    for (int i = 0; i < 3 && i < processing.calls; ++i)
        ABI_CHECK(SameText(processing.seen[i], expected[i]), "call %d of the processing tree saw \"%s\"", i,
                  processing.seen[i]);
    ABI_CHECK(argument.GetFloat() == 3.0f, "the last element's argument %g", argument.GetFloat());
    ABI_CHECK(timeStamp.GetFloat() == 0.0f, "time stamp %g, not 0 for immediately", timeStamp.GetFloat());
    ABI_CHECK(element.GetByteCount() == 12, "the element Buffer holds %u bytes", element.GetByteCount());
    const char* const none[] = {nullptr};
    ExpectLines(none);

    // The same through CallChannel, entry 1, as a host's tree evaluates it.
    processing.calls = 0;
    VantrelNextCycle();
    CallEntry<void>(walker, kCallChannel);
    ABI_CHECK(processing.calls == 3 && CurrentValue(walker) == 3.0f, "CallChannel walked %d elements",
              processing.calls);

    DeleteThroughEntry0(walker);
    DeleteThroughEntry0(decoder);
    return 0;
}

}  // namespace

int MainPathCase(const char* dir, const char* name)
{
    if (SameText(name, "Wirecatch")) return WirecatchModes(dir);
    if (SameText(name, "Tagsifter")) return TagsifterIfs(dir);
    if (SameText(name, "Sheafsifter")) return SheafsifterBundle(dir);
    ABI_FAIL("no main path case for %s", name);
    return 1;
}

}  // namespace vantrel::abitest
