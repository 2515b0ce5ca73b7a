// Sheafsifter: takes an OSC packet from the Buffer linked to its input and
// hands a single message on whole, or a bundle's elements one at a time, to
// the decoder linked to slot 3, evaluating the tree at slot 4 after each.
#pragma once

#include "decoder_verdict.h"
#include "host_channel.h"
#include "module_entry.h"
#include "packet_reader.h"
#include "sheafsifter_contract.h"

#include <stdint.h>

class VANTREL_PLUGIN_API Sheafsifter : public Quen_FloatChannel {
public:
    Sheafsifter();
    Sheafsifter(const Sheafsifter& other);
    Sheafsifter& operator=(const Sheafsifter& other);
    ~Sheafsifter() override;
    // The module's own allocator: a failed allocation gives null and runs no
    // constructor, and the deleting destructor frees where InitDLL allocated.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* storage) noexcept;

    bool SaveChannel(TarvFileSaver& saver) override;
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override;
    void DoDependencyInit(Tarv_List* list) override;
    // [cycle] Elements decoded, 1 for a single message, or a refusal (0 or
    // below: the decoder's, kRefused or kNoDecoder of sheafsifter_contract.h).
    float GetFloat() override;

    // Reverses the four bytes at p in place (the same operation as Tagsifter's).
    virtual void Swap4(char* p);
    // n rounded up to a multiple of 4 (the same operation as Tagsifter's).
    virtual int Padd4(unsigned int n);

    static constexpr int kPacketCapacity = vantrel::sheafsifter::kPacketCapacity;
    static constexpr unsigned int kBundleHeadSize = 16;  // "#bundle", its zero byte, the time tag

private:
    // GetFloat's checks and dispatch; its result becomes the current value.
    float Evaluate();
    // The packet copied into bundleBuffer, handed on by its first byte.
    float DispatchPacket(unsigned int count);
    float HandOnMessage(const vantrel::osc::PacketReader& packet);
    float WalkBundle(const vantrel::osc::PacketReader& packet);
    // Writes the seconds until the bundle is due to slot 1, when linked.
    void WriteTimeStamp(const vantrel::osc::PacketReader& packet);
    // Writes `size` bytes to slot 2, then evaluates the decoder at slot 3.
    vantrel::osc::DecoderVerdict HandOn(const unsigned char* bytes, unsigned int size);

    unsigned char bundleBuffer[kPacketCapacity];
    uint32_t bundleWritten;  // bundleBuffer reads as zero from here on
    uint16_t elementCount;
    unsigned char elementSize[4];
    Tarv_Channel* bufferChild;
    Tarv_Channel* elementOutChild;
    Tarv_Channel* decoderChild;
    Tarv_Channel* processingTreeChild;
    Tarv_Channel* timeStampChild;  // slot 1, looked up after slots 2 to 4
    int32_t instanceNumber;
};
