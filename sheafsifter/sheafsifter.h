// Sheafsifter: takes an OSC packet from the Buffer linked to its input and
// hands a single message on whole, or a bundle's elements one at a time, to
// the decoder linked to slot 3, evaluating the tree at slot 4 after each.
#pragma once

#include "host_channel.h"
#include "module_entry.h"

#include <cstdint>

class VANTREL_PLUGIN_API Sheafsifter : public Quen_FloatChannel {
public:
    Sheafsifter();
    Sheafsifter(const Sheafsifter& other);
    Sheafsifter& operator=(const Sheafsifter& other);
    ~Sheafsifter() override;

    bool SaveChannel(TarvFileSaver& saver) override;
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override;
    void DoDependencyInit(Tarv_List* list) override;
    // [cycle] Elements decoded, 1 for a single message, or a refusal (0 or below).
    float GetFloat() override;

    // Reverses the four bytes at p in place (the same operation as Tagsifter's).
    virtual void Swap4(char* p);
    // n rounded up to a multiple of 4 (the same operation as Tagsifter's).
    virtual int Padd4(unsigned int n);

    static constexpr int kPacketCapacity = 8192;

private:
    unsigned char bundleBuffer[kPacketCapacity];
    std::uint16_t elementCount;
    unsigned char elementSize[4];
    Tarv_Channel* bufferChild;
    Tarv_Channel* elementOutChild;
    Tarv_Channel* decoderChild;
    Tarv_Channel* processingTreeChild;
    std::int32_t instanceNumber;
};
