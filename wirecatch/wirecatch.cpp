#include "wirecatch.h"

#include "channel_frame.h"
#include "cleared_array.h"
#include "class_ids.h"
#include "bounded_text.h"
#include "float_to_int.h"

#include <string.h>

using namespace wsock;
using namespace vantrel::wirecatch;

namespace vantrel::module {
const char kClassName[] = "Wirecatch";
const TarvGuid kClassId = kWirecatchClassId;
Tarv_Channel* NewInstance() noexcept { return new Wirecatch; }
}  // namespace vantrel::module

void* Wirecatch::operator new(size_t size) noexcept { return vantrel::module::Allocate(size); }
void Wirecatch::operator delete(void* storage) noexcept { vantrel::module::Free(storage); }

namespace {

using vantrel::frame::SlotDeclaration;

const SlotDeclaration kSlots[] = {
    {"Text", kTextTypeId, "IN local IP address", false, 1},
    {"Value", kValueTypeId, "IN local port", false, 1},
    {"Value", kValueTypeId, "IN interpretation decodeMode (value)", false, 1},
    {"Text", kTextTypeId, "OUT data (text)", false, 0},
    {"Value", kValueTypeId, "OUT data (value)", false, 0},
    {"Value Vector", kValueVectorTypeId, "OUT data (vector)", false, 0},
    {"Matrix", kMatrixTypeId, "OUT data (matrix)", false, 0},
    {"Buffer", kBufferTypeId, "OUT bufffer", false, 0},
    {"Text", kTextTypeId, "OUT sender IP address (text)", false, 0},
    {"Value", kValueTypeId, "OUT sender port (value)", false, 0},
};
static_assert(sizeof kSlots / sizeof kSlots[0] == kSlotCount);

constexpr int kLocalIpCapacity = 16;
// Ties the contract's constant to the negated Winsock code, so a refused address reports like a
// socket error.
static_assert(kAddressTooLong == -WSAEADDRNOTAVAIL);

// The cast is unchecked: pass only a channel from a slot declared with the matching type.
Quen_FloatChannel* AsValue(Tarv_Channel* channel) { return static_cast<Quen_FloatChannel*>(channel); }
Tarv_TextChannel* AsText(Tarv_Channel* channel) { return static_cast<Tarv_TextChannel*>(channel); }

}  // namespace

Wirecatch::Wirecatch()
{
    // Set here, where wsock's names are in scope: on Windows INVALID_SOCKET is a macro.
    socketHandle = INVALID_SOCKET;
    vantrel::frame::Construct(*this, vantrel::module::kClassName, instanceNumber, kSlots, kSlotCount);
}

Wirecatch::Wirecatch(const Wirecatch& other) : Quen_FloatChannel(other)
{
    CopyFields(other);
    StartAsNew();
}

Wirecatch& Wirecatch::operator=(const Wirecatch& other)
{
    if (this == &other) return *this;
    ReleaseSocket();
    Quen_FloatChannel::operator=(other);
    CopyFields(other);
    StartAsNew();
    return *this;
}

Wirecatch::~Wirecatch()
{
    debugOutputs->messageOut.ShowDebugMessage("Wirecatch: destructor call ...");
    ReleaseSocket();
}

void Wirecatch::CopyFields(const Wirecatch& other)
{
    startResult = other.startResult;
    localAddress = other.localAddress;
    senderAddress = other.senderAddress;
    memcpy(receiveBuffer, other.receiveBuffer, sizeof receiveBuffer);
    receiveWritten = other.receiveWritten;
    parametersPending = other.parametersPending;
    startInfo = other.startInfo;
    socketHandle = other.socketHandle;
    localPort = other.localPort;
    memcpy(localIp, other.localIp, sizeof localIp);
    socketReady = other.socketReady;
    lastResult = other.lastResult;
    instanceNumber = other.instanceNumber;
    senderAddressLength = other.senderAddressLength;
    decodeMode = other.decodeMode;
    failureReported = other.failureReported;
    valueOut = other.valueOut;
    memcpy(textOut, other.textOut, sizeof textOut);
    memcpy(hexText, other.hexText, sizeof hexText);
    memcpy(hexdumpArea, other.hexdumpArea, sizeof hexdumpArea);
    memcpy(vectorOut, other.vectorOut, sizeof vectorOut);
    memcpy(matrixOut, other.matrixOut, sizeof matrixOut);
    valueSize = other.valueSize;
    vectorSize = other.vectorSize;
    matrixSize = other.matrixSize;
    textChild = other.textChild;
    valueChild = other.valueChild;
    vectorChild = other.vectorChild;
    matrixChild = other.matrixChild;
    senderIpChild = other.senderIpChild;
    senderPortChild = other.senderPortChild;
    senderIpAddress = other.senderIpAddress;
    memcpy(senderIpText, other.senderIpText, sizeof senderIpText);
    holdsStartup = other.holdsStartup;
}

// The socket and its start-up stay with the instance that made them: a copy
// or an assigned instance starts as a new one and opens its own.
void Wirecatch::StartAsNew()
{
    // Dropped without closing, because after a copy the handle belongs to the other instance. An
    // instance with a socket of its own has to release it first.
    socketHandle = INVALID_SOCKET;
    holdsStartup = false;
    socketReady = false;
    failureReported = false;
    lastResult = 0;
    // Makes the next evaluation read address and port again and open a new socket.
    parametersPending = true;
}

// Closes the socket but keeps the start-up. The invalid handle marks that nothing is open, so
// repeated calls do nothing.
void Wirecatch::CloseSocket()
{
    if (socketHandle == INVALID_SOCKET) return;
    wsock::closesocket(socketHandle);
    socketHandle = INVALID_SOCKET;
    socketReady = false;
}

// The socket goes first because it needs the start-up still held. Both steps clear their mark, so
// calling this again, as the destructor does after a failed set-up, releases nothing twice.
void Wirecatch::ReleaseSocket()
{
    CloseSocket();
    if (holdsStartup) {
        wsock::WSACleanup();
        holdsStartup = false;
    }
}

bool Wirecatch::SaveChannel(TarvFileSaver& saver) { return Tarv_Channel::SaveChannel(saver); }

bool Wirecatch::LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group)
{
    return Tarv_Channel::LoadChannel(loader, group);
}

void Wirecatch::DoDependencyInit(Tarv_List* list) { vantrel::frame::DeclareRuntimeFiles(*this, list); }

bool Wirecatch::ReadParametersAndSetUp()
{
    const TarvDebugOutput& log = debugOutputs->messageOut;
    parametersPending = false;

    const char* ip = nullptr;
    if (Tarv_Channel* ipChild = GetChild(kLocalIpSlot)) ip = AsText(ipChild)->GetText();
    // An address that does not fit is refused rather than cut: a cut address
    // could name another interface.
    bool ipTooLong = ip && strlen(ip) > kLocalIpCapacity - 1;
    if (ip && !ipTooLong) memcpy(localIp, ip, strlen(ip) + 1);
    log.ShowDebugMessage("IP = ", ipTooLong ? ip : localIp);
    if (ipTooLong) log.ShowDebugMessage("Wirecatch: local IP address longer than 15 characters");

    if (Tarv_Channel* portChild = GetChild(kLocalPortSlot))
        localPort = static_cast<uint16_t>(vantrel::TruncateToInt32(AsValue(portChild)->GetFloat()));
    log.ShowDebugMessage("Wirecatch: Port = ", static_cast<int>(localPort));

    if (ipTooLong) {
        socketReady = false;
        lastResult = kAddressTooLong;
        return false;
    }
    return SetUpSocket();
}

bool Wirecatch::SetUpSocket()
{
    const TarvDebugOutput& log = debugOutputs->messageOut;

    startResult = wsock::WSAStartup(MAKEWORD(2, 2), &startInfo);
    if (startResult != 0) {
        socketReady = false;
        lastResult = -startResult;
        log.ShowDebugMessage("Wirecatch: WSAstartup failed: ", lastResult);
        return false;
    }
    holdsStartup = true;

    memset(&localAddress, 0, sizeof localAddress);
    localAddress.sin_family = AF_INET;
    localAddress.sin_addr.s_addr = wsock::inet_addr(localIp);
    localAddress.sin_port = wsock::htons(localPort);

    socketHandle = wsock::socket(AF_INET, SOCK_DGRAM, 0);

    const char broadcast = 1;
    if (wsock::setsockopt(socketHandle, SOL_SOCKET, SO_BROADCAST, &broadcast, 1) == 0)
        log.ShowDebugMessage("set SO_BROADCAST OK");
    else
        log.ShowDebugMessage("set SO_BROADCAST failed");

    if (wsock::bind(socketHandle, reinterpret_cast<const sockaddr*>(&localAddress),
                    static_cast<int>(sizeof localAddress)) != 0) {
        socketReady = false;
        lastResult = -wsock::WSAGetLastError();
        log.ShowDebugMessage("Wirecatch: bind failed: ", lastResult);
        wsock::Sleep(300);
        ReleaseSocket();
        return false;
    }

    wsock::u_long nonBlocking = 1;
    if (wsock::ioctlsocket(socketHandle, FIONBIO, &nonBlocking) != 0) {
        lastResult = -wsock::WSAGetLastError();
        log.ShowDebugMessage("Wirecatch: ioctrlsocket failed: ", lastResult);
        ReleaseSocket();
        socketReady = false;
        return false;
    }

    log.ShowDebugMessage("Wirecatch: socketsetup OK.");
    socketReady = true;
    return true;
}

float Wirecatch::GetFloat()
{
    if (!CheckRenderCount()) return currentValue;

    if (parametersPending && !ReadParametersAndSetUp()) {
        currentValue = static_cast<float>(lastResult);
        return currentValue;
    }

    vantrel::frame::ClearWritten(receiveBuffer, receiveWritten);

    if (!socketReady) {
        if (!failureReported) {
            debugOutputs->messageOut.ShowDebugMessage("Wirecatch: socket failed ", lastResult);
            failureReported = true;
        }
        currentValue = static_cast<float>(lastResult);
        return currentValue;
    }

    int n = wsock::recvfrom(socketHandle, reinterpret_cast<char*>(receiveBuffer), kDatagramCapacity, 0,
                            reinterpret_cast<sockaddr*>(&senderAddress), &senderAddressLength);
    if (n == SOCKET_ERROR) {
        int code = -wsock::WSAGetLastError();
        lastResult = code;
        // Nothing was received when nothing was waiting; any other failure
        // may have left bytes behind (an oversized datagram fills the array).
        if (code != -WSAEWOULDBLOCK) receiveWritten = kDatagramCapacity;
        if (code == -WSAEWOULDBLOCK || code == -WSAECONNRESET) {
            lastResult = 0;
        } else {
            debugOutputs->messageOut.ShowDebugMessage("Wirecatch: recvfrom failed: ", code);
            // One oversized datagram, from anyone, must not silence the
            // receiver: it was consumed, so the socket stays ready.
            if (code != -WSAEMSGSIZE) {
                CloseSocket();
                currentValue = static_cast<float>(code);
                return currentValue;
            }
        }
    } else {
        receiveWritten = static_cast<uint32_t>(n);
        HandOut(n);
    }

    failureReported = false;
    currentValue = static_cast<float>(lastResult);
    return currentValue;
}

void Wirecatch::HandOut(int n)
{
    decodeMode = 0;
    if (Tarv_Channel* modeChild = GetChild(kDecodeModeSlot)) {
        decodeMode = vantrel::LowSigned16(AsValue(modeChild)->GetFloat());
    }

    // Only the output the mode writes is looked up; looking up the others
    // would find channels that this datagram leaves alone.
    textChild = decodeMode == kTextMode || decodeMode == kHexMode ? GetChild(kTextSlot) : nullptr;
    valueChild = decodeMode == kValueMode ? GetChild(kValueSlot) : nullptr;
    vectorChild = decodeMode == kVectorMode ? GetChild(kVectorSlot) : nullptr;
    matrixChild = decodeMode == kMatrixMode ? GetChild(kMatrixSlot) : nullptr;
    Tarv_Channel* bufferChild = decodeMode == kPacketMode ? GetChild(kBufferSlot) : nullptr;
    senderIpChild = GetChild(kSenderIpSlot);
    senderPortChild = GetChild(kSenderPortSlot);

    switch (decodeMode) {
    case kTextMode: {
        // A text of 1518 bytes without a zero does not fit textOut: it is cut.
        size_t length = vantrel::frame::BoundedLength(reinterpret_cast<const char*>(receiveBuffer),
                                                      static_cast<size_t>(n));
        if (length > sizeof textOut - 1) length = sizeof textOut - 1;
        memcpy(textOut, receiveBuffer, length);
        textOut[length] = '\0';
        if (textChild) AsText(textChild)->SetText(textOut);
        break;
    }
    case kValueMode:
        if (n == valueSize) {
            memcpy(&valueOut, receiveBuffer, sizeof valueOut);
            if (valueChild) AsValue(valueChild)->SetFloat(valueOut);
        } else {
            n = 0;
        }
        break;
    case kVectorMode:
        if (n == vectorSize) {
            memcpy(vectorOut, receiveBuffer, sizeof vectorOut);
            if (vectorChild)
                static_cast<Tarv_ValueVectorChannel*>(vectorChild)
                    ->SetVector(vectorOut[0], vectorOut[1], vectorOut[2]);
        } else {
            n = 0;
        }
        break;
    case kMatrixMode:
        if (n == matrixSize) {
            memcpy(matrixOut, receiveBuffer, sizeof matrixOut);
            if (matrixChild) {
                TarvMatrix16 matrix;
                memcpy(matrix.values, matrixOut, sizeof matrix.values);
                static_cast<Tarv_MatrixChannel*>(matrixChild)->SetMatrix(matrix);
            }
        } else {
            n = 0;
        }
        break;
    case kPacketMode:
        if (bufferChild)
            static_cast<Tarv_BufferChannel*>(bufferChild)->SetData(receiveBuffer, static_cast<uint32_t>(n));
        break;
    case kHexMode: {
        const char* hex = hexdump(receiveBuffer, 2L * n);
        strncpy(hexText, hex, sizeof hexText - 1);
        hexText[sizeof hexText - 1] = '\0';
        if (2 * n < static_cast<int>(sizeof hexText)) hexText[2 * n] = '\0';
        if (textChild) AsText(textChild)->SetText(hexText);
        break;
    }
    default:
        debugOutputs->messageOut.ShowDebugMessage("Wirecatch: mode out of range",
                                                  static_cast<int>(decodeMode));
        break;
    }

    if (senderIpChild) AsText(senderIpChild)->SetText(SenderIpText());
    if (senderPortChild)
        AsValue(senderPortChild)->SetFloat(static_cast<float>(wsock::ntohs(senderAddress.sin_port)));
    lastResult = n;
}

const char* Wirecatch::SenderIpText()
{
    const uint32_t address = senderAddress.sin_addr.s_addr;
    if (senderIpText[0] == '\0' || address != senderIpAddress) {
        const char* text = wsock::inet_ntoa(senderAddress.sin_addr);
        size_t length = text ? vantrel::frame::BoundedLength(text, sizeof senderIpText - 1) : 0;
        if (length > 0) memcpy(senderIpText, text, length);
        senderIpText[length] = '\0';
        senderIpAddress = address;
    }
    return senderIpText;
}

char* Wirecatch::hexdump(void* data, long lSize)
{
    static char aborted[] = "aborted ...";
    const TarvDebugOutput& log = debugOutputs->messageOut;
    log.ShowDebugMessage("hexdump lSize ", static_cast<int>(lSize));
    if (lSize >= 1000) {
        log.ShowDebugMessage("hexdump lSize truncate ", static_cast<int>(lSize));
        return aborted;
    }
    memset(hexdumpArea, 0, sizeof hexdumpArea);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Two uppercase digits and a blank per byte; each blank is overwritten
    // by the next byte's digits.
    static const char kDigits[] = "0123456789ABCDEF";
    for (long i = 0; 2 * i < lSize; ++i) {
        hexdumpArea[2 * i] = kDigits[bytes[i] >> 4];
        hexdumpArea[2 * i + 1] = kDigits[bytes[i] & 0x0f];
        hexdumpArea[2 * i + 2] = ' ';
    }
    return hexdumpArea;
}
