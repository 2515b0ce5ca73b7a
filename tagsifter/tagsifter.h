// Tagsifter: decodes one OSC message from the Buffer linked to its input into
// the Text and Value channels linked to its outputs, once per evaluation.
#pragma once

#include "host_channel.h"
#include "module_entry.h"
#include "tagsifter_contract.h"

#include <stdint.h>

class VANTREL_PLUGIN_API Tagsifter : public Quen_FloatChannel {
public:
    Tagsifter();
    Tagsifter(const Tagsifter& other);
    Tagsifter& operator=(const Tagsifter& other);
    ~Tagsifter() override;
    // The module's own allocator: a failed allocation gives null and runs no
    // constructor, and the deleting destructor frees where InitDLL allocated.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* storage) noexcept;

    bool SaveChannel(TarvFileSaver& saver) override;
    bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group) override;
    void DoDependencyInit(Tarv_List* list) override;
    // [cycle] The number of arguments decoded, or kRefused or kBundle (tagsifter_contract.h).
    float GetFloat() override;

    // [cycle] Decodes the message in messageBuffer into the linked channels;
    // the number of i, f and s arguments kept in typeTags. The first argument
    // is added to the position of the argument data; `count` is the received
    // byte count, past which every byte reads as zero; `size` is the same
    // count again and is not used.
    virtual int DecodeMessage(unsigned int argumentOffset, unsigned int count, unsigned int size);
    // Reverses the four bytes at p in place.
    virtual void Swap4(char* p);
    // n rounded up to a multiple of 4.
    virtual int Padd4(unsigned int n);

    static constexpr int kMessageCapacity = vantrel::tagsifter::kMessageCapacity;
    static constexpr int kFieldCapacity = 128;

private:
    // GetFloat's checks and decoding; its result becomes the current value.
    float Evaluate();

    unsigned char messageBuffer[kMessageCapacity];
    uint32_t messageWritten;  // messageBuffer reads as zero from here on
    float argumentValue;
    char argumentText[kMessageCapacity];
    char addressPattern[kFieldCapacity];
    char typeTags[kFieldCapacity];
    unsigned char swapWord[4];
    Tarv_Channel* bufferChild;
    Tarv_Channel* addressChild;
    Tarv_Channel* textArgumentChild;
    Tarv_Channel* valueArgumentChild;
    Tarv_Channel* typeTagChild;
    int32_t instanceNumber;
};
