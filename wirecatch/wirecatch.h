// Wirecatch: receives UDP datagrams on a local IPv4 address and port and
// hands one per evaluation to the channel tree, in one of six decode modes.
#pragma once

#include "host_channel.h"
#include "module_entry.h"
#include "wirecatch_contract.h"
#include "wsock.h"

#include <stdint.h>

class VANTREL_PLUGIN_API Wirecatch : public Quen_FloatChannel {
public:
    Wirecatch();
    // A copy or an assigned instance holds no socket: it opens its own at its
    // next evaluation.
    Wirecatch(const Wirecatch& other);
    Wirecatch& operator=(const Wirecatch& other);
    ~Wirecatch() override;
    // The module's own allocator: a failed allocation gives null and runs no
    // constructor, and the deleting destructor frees where InitDLL allocated.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* storage) noexcept;

    bool SaveChannel(TarvFileSaver& saver) override;
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override;
    void DoDependencyInit(Tarv_List* list) override;
    // [cycle] The byte count of the datagram handed out, 0 when none, or a
    // negated Winsock error code.
    float GetFloat() override;

private:
    // Renders lSize / 2 bytes (rounded up) as uppercase hexadecimal digits.
    char* hexdump(void* data, long lSize);

    bool ReadParametersAndSetUp();
    bool SetUpSocket();
    // Inlined into GetFloat, their one caller: as calls of their own after the
    // receive's system call they made a ready receive about 3 % slower.
    [[gnu::always_inline]] inline void HandOut(int n);
    [[gnu::always_inline]] inline const char* SenderIpText();
    void CloseSocket();
    void ReleaseSocket();
    void StartAsNew();
    // The copy constructor's and the assignment's member-by-member copy of
    // every field below; a field added there is added here too.
    void CopyFields(const Wirecatch& other);

    // The fields, in their declaration order, with their start values.

    int32_t startResult = 0;
    wsock::sockaddr_in localAddress{};
    wsock::sockaddr_in senderAddress{};
    unsigned char receiveBuffer[vantrel::wirecatch::kDatagramCapacity]{};
    uint32_t receiveWritten = 0;  // receiveBuffer reads as zero from here on
    bool parametersPending = true;
    wsock::WSADATA startInfo{};
    wsock::SOCKET socketHandle;  // none (INVALID_SOCKET) from the constructor on
    uint16_t localPort = 5000;
    char localIp[16] = "0.0.0.0";
    bool socketReady = false;
    int32_t lastResult = 0;
    int32_t instanceNumber = 0;
    int32_t senderAddressLength = 16;
    int16_t decodeMode = 0;
    bool failureReported = false;
    float valueOut = 0.0f;
    char textOut[vantrel::wirecatch::kDatagramCapacity]{};
    char hexText[3038]{};
    char hexdumpArea[3036]{};
    float vectorOut[3]{};
    float matrixOut[16]{};
    int32_t valueSize = 4;
    int32_t vectorSize = 12;
    int32_t matrixSize = 64;
    Tarv_Channel* textChild = nullptr;
    Tarv_Channel* valueChild = nullptr;
    Tarv_Channel* vectorChild = nullptr;
    Tarv_Channel* matrixChild = nullptr;
    Tarv_Channel* senderIpChild = nullptr;
    Tarv_Channel* senderPortChild = nullptr;
    // The last sender's address and its text, so that a run of datagrams from
    // one sender formats it once; an empty text: none formatted yet.
    uint32_t senderIpAddress = 0;
    char senderIpText[16]{};
    // Whether this instance holds a Winsock start-up: "failed in set-up" has
    // given it back, "failed in receive" still holds it.
    bool holdsStartup = false;
};
