// Wirecatch: receives UDP datagrams on a local IPv4 address and port and
// hands one per evaluation to the channel tree, in one of six decode modes.
#pragma once

#include "host_channel.h"
#include "module_entry.h"
#include "wirecatch_contract.h"
#include "wsock.h"

#include <cstdint>

class VANTREL_PLUGIN_API Wirecatch : public Quen_FloatChannel {
public:
    Wirecatch();
    // A copy or an assigned instance holds no socket: it opens its own at its
    // next evaluation.
    Wirecatch(const Wirecatch& other);
    Wirecatch& operator=(const Wirecatch& other);
    ~Wirecatch() override;

    bool SaveChannel(TarvFileSaver& saver) override;
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override;
    void DoDependencyInit(Tarv_List* list) override;
    // [cycle] The byte count of the datagram handed out, 0 when none, or a
    // negated Winsock error code.
    float GetFloat() override;

    static constexpr int kDatagramCapacity = vantrel::wirecatch::kDatagramCapacity;

private:
    // Renders lSize / 2 bytes (rounded up) as uppercase hexadecimal digits.
    char* hexdump(void* data, long lSize);

    bool ReadParametersAndSetUp();
    bool SetUpSocket();
    void HandOut(int n);
    void CloseSocket();
    void ReleaseSocket();
    void CopyOwnFields(const Wirecatch& other);
    void StartAsNew();

    std::int32_t startResult;
    wsock::sockaddr_in localAddress;
    wsock::sockaddr_in senderAddress;
    unsigned char receiveBuffer[kDatagramCapacity];
    std::uint32_t receiveWritten;  // receiveBuffer reads as zero from here on
    bool parametersPending;
    wsock::WSADATA startInfo;
    wsock::SOCKET socketHandle;
    std::uint16_t localPort;
    char localIp[16];
    bool socketReady;
    std::int32_t lastResult;
    std::int32_t instanceNumber;
    std::int32_t senderAddressLength;
    std::int16_t decodeMode;
    bool failureReported;
    float valueOut;
    char textOut[kDatagramCapacity];
    char hexText[3038];
    char hexdumpArea[3036];
    float vectorOut[3];
    float matrixOut[16];
    std::int32_t valueSize;
    std::int32_t vectorSize;
    std::int32_t matrixSize;
    Tarv_Channel* textChild;
    Tarv_Channel* valueChild;
    Tarv_Channel* vectorChild;
    Tarv_Channel* matrixChild;
    Tarv_Channel* senderIpChild;
    Tarv_Channel* senderPortChild;
    // Whether this instance holds a Winsock start-up: "failed in set-up" has
    // given it back, "failed in receive" still holds it.
    bool holdsStartup;
};
