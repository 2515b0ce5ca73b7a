// The host interface as both sides see it: the plug-ins compile against this
// header and the host library (host/) implements it. The table order of every
// virtual below is the contract with the host; tests/spine/table_layout_test.cpp
// fails when a declaration moves.
//
// Moments, as used in the tags below:
//   [load]          the module is being loaded or asked for its descriptor
//   [construction]  the channel is being made, copied or assigned
//   [cycle]         the host is evaluating its tree: nothing may be allocated
//   [project file]  the host is saving or loading a project
//   [editing]       the user is changing the tree between cycles (links, removals, settings)
//   [destruction]   the host is deleting the channel
//
// Only plain types cross this boundary: on Windows each module may carry its
// own C++ runtime. Records are fixed-width so that 64-bit Linux and 32-bit
// Windows lay them out alike (see the static assertions at the end).
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VANTREL_BUILDING_HOST)
#define VANTREL_API __declspec(dllexport)
#else
#define VANTREL_API __declspec(dllimport)
#endif
#else
#define VANTREL_API __attribute__((visibility("default")))
#endif

// A 128-bit identifier in the platform's GUID layout.
struct TarvGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

inline bool operator==(const TarvGuid& a, const TarvGuid& b)
{
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}
inline bool operator!=(const TarvGuid& a, const TarvGuid& b) { return !(a == b); }

// The identifier of a slot that takes a channel of any type.
constexpr TarvGuid kWildcardTypeId = {
    0x11111111u, 0x1111u, 0x1111u, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}};

// The host's channel types, by their fixed identifiers.
constexpr TarvGuid kTextTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x01}};
constexpr TarvGuid kValueTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x02}};
constexpr TarvGuid kValueVectorTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x03}};
constexpr TarvGuid kMatrixTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x04}};
constexpr TarvGuid kBufferTypeId = {
    0x5a3c9e10u, 0x7d21u, 0x4b8fu, {0x9a, 0x01, 0x3e, 0x6c, 0x52, 0xd4, 0x10, 0x05}};

// Names a channel type. The default constructor is the host's: it zeroes the
// whole record. Plug-ins write name, typeId, baseTypeId and the two words.
struct VANTREL_API ChannelType {
    ChannelType();

    char name[80];
    TarvGuid typeId;
    TarvGuid baseTypeId;
    uint8_t hostWordsA[8];  // the host's; plug-ins leave them alone
    uint32_t typeWordA;
    uint8_t hostWordsB[4];  // the host's; plug-ins leave them alone
    uint32_t typeWordB;
};

// Declares one child slot. The default constructor is the host's: a default
// ChannelType with both identifiers set to the wildcard, fixedIndex -1,
// creationMode 1, everything else zero.
struct VANTREL_API ChildCreation {
    ChildCreation();

    ChannelType type;
    int32_t fixedIndex;  // the slot index, or -1 for a list slot
    uint8_t switchA;
    uint8_t switchB;
    char label[100];
    TarvGuid extraTypeId;
    uint32_t extraWord;
    int32_t creationMode;  // 0, 1 or 2; its meaning is the host's
};

class Tarv_Channel;
class Tarv_List;          // the host's list of runtime files a module needs
class Tarv_ChannelGroup;  // the host's group that a loaded channel joins
class TarvFileSaver;      // writes a project file
class TarvFileLoader;     // reads a project file
struct TarvChannelState;  // the host's own bookkeeping of a channel

// One debug output. Each form writes one line: the text, then the second
// argument right after it. [any moment]
class VANTREL_API TarvDebugOutput {
public:
    enum Kind : int32_t { Message = 0, Banner = 1, Warning = 2 };
    explicit TarvDebugOutput(Kind kind) : kind(kind) {}

    void ShowDebugMessage(const char* text) const;
    void ShowDebugMessage(const char* text, int value) const;
    void ShowDebugMessage(const char* text, const char* value) const;
    void ShowDebugMessage(const char* text, float value) const;

    const Kind kind;
};

// The three outputs every channel reaches through its base.
struct TarvDebugOutputs {
    TarvDebugOutput messageOut{TarvDebugOutput::Message};  // instance lines, runtime diagnostics
    TarvDebugOutput bannerOut{TarvDebugOutput::Banner};    // construction banners
    TarvDebugOutput warningOut{TarvDebugOutput::Warning};  // data-loss warnings
};

class VANTREL_API DllInterface {
public:
    DllInterface() = default;
    DllInterface(const DllInterface&) = default;
    DllInterface& operator=(const DllInterface&) = default;

    // slot 0 [destruction] Frees the storage with the allocator of the module
    // that made the instance.
    virtual ~DllInterface();
};

class VANTREL_API Tarv_Channel : public DllInterface {
public:
    Tarv_Channel();
    // Copies the name, the type, the slot declarations and the current value;
    // not the links. [construction]
    Tarv_Channel(const Tarv_Channel& other);
    Tarv_Channel& operator=(const Tarv_Channel& other);
    ~Tarv_Channel() override;

    // slot 1 [cycle] Evaluates the channel. The host's default does nothing;
    // a float channel's evaluates it through GetFloat.
    virtual void CallChannel();
    // slot 2 [construction] Host's default: does nothing.
    virtual void OneTimeInitialize();
    // slot 3 [cycle] Host's default: does nothing.
    virtual void DoEvent(int32_t eventCode);
    // slot 4 [any moment] The channel's type record, owned by the host.
    virtual const ChannelType* GetChannelType();
    // slot 5 [project file] Stores the channel's base state and links; true on success.
    virtual bool SaveChannel(TarvFileSaver& saver);
    // slot 6 [project file] Restores what SaveChannel stored; true on success.
    virtual bool LoadChannel(TarvFileLoader& loader, Tarv_ChannelGroup* group);
    // slot 7 [construction] Host's default: does nothing.
    virtual void SetChannelInterfaceType(int32_t interfaceType);
    // slot 8 [cycle] Host's default: null.
    virtual Tarv_Channel* GetChannelFromChannel();
    // slot 9 [cycle] Host's default: 0.
    virtual uint32_t GetTimeStamp();
    // slot 10 [cycle] Host's default: does nothing.
    virtual void SetTimeStamp(uint32_t timeStamp);
    // slot 11 [load] Names the runtime files the module needs beside itself,
    // with AddDLLDepend. The list is the host's. Host's default: names none.
    virtual void DoDependencyInit(Tarv_List* list);
    // slot 12 [editing] Whether the child at position `index` may be removed;
    // the host asks before it removes one. Host's default: false.
    virtual bool CheckIndexNrRemoval(int32_t index);
    // slot 13 [editing] A channel the channel keeps inside itself at `index`,
    // owned by the channel; null for none. Host's default: null.
    virtual Tarv_Channel* GetInternalChild(int32_t index);
    // slot 14 [editing] Whether `channel` (the host's, not null) may be deleted
    // while this channel may hold it. Host's default: false.
    virtual bool CheckPublicChannelInstanceRemoval(Tarv_Channel* channel);
    // slot 15 [editing] Attaches the text pair `key`, `value` (the caller's,
    // copied if kept) to the channel. Host's default: does nothing.
    virtual void AddMetaData(const char* key, const char* value);
    // slot 16 [project file] Host's default: does nothing.
    virtual void SetChannelGroup(Tarv_ChannelGroup* group);
    // slot 17 [any moment] The channel's feedback object, owned by the
    // channel; null when it has none. Host's default: null.
    virtual void* GetFeedbackClass();
    // slot 18 [construction] Names the render counter that the channel's
    // CheckRenderCount follows; `name` is the caller's, copied if kept.
    // Host's default: does nothing (the host's one cycle counter).
    virtual void SetContextRenderCountName(const char* name);
    // slot 19 [any moment] The name slot 18 set, owned by the channel; null
    // for the host's own counter. Host's default: null.
    virtual const char* GetContextRenderCountName();

    // Services (non-virtual, implemented by the host).
    void SetChannelName(const char* name);                    // copied, cut to 79 characters
    const char* GetChannelName() const;                       // never null
    void SetChildCreationCount(int count);                    // called with 0 before the declarations
    void SetChildCreateType(ChildCreation record, int slot);  // declares slot `slot`
    // The channel at child position i: a single slot is one position (null
    // when unlinked), a list slot one position per link. Null past the end.
    Tarv_Channel* GetChild(int i) const;
    // The n-th channel (from 0) linked at `slot`, or null.
    Tarv_Channel* GetChildFromLinkPosition(int slot, int n) const;
    // True on the first call in a cycle (and marks the channel), false after.
    bool CheckRenderCount();
    // Appends `file` to the host's list.
    void AddDLLDepend(const char* file, Tarv_List* list);

    TarvDebugOutputs* debugOutputs;  // the host's outputs
    TarvChannelState* hostState;     // the host's own; plug-ins leave it alone
};

// The float channel, and the host's Value channel type.
class VANTREL_API Quen_FloatChannel : public Tarv_Channel {
public:
    Quen_FloatChannel();
    Quen_FloatChannel(const Quen_FloatChannel& other);
    Quen_FloatChannel& operator=(const Quen_FloatChannel& other);
    ~Quen_FloatChannel() override;

    // slot 1 [cycle] Evaluates the channel through GetFloat.
    void CallChannel() override;

    // slot 20 [cycle] Evaluates the channel; stores the result as the current
    // value and returns it. Host's default: returns the current value.
    virtual float GetFloat();
    // slot 21 [cycle] The value before the last evaluation, without
    // evaluating. Host's default: 0.
    virtual float GetOldFloat();
    // slot 22 [cycle] Sets the current value.
    virtual void SetFloat(float value);
    // slot 23 [any moment] The value the user gave the channel to start
    // from. Host's default: 0.
    virtual float GetDefaultFloat();
    // slot 24 [editing] Sets the value slot 23 gives. Host's default: does nothing.
    virtual void SetDefaultFloat(float value);
    // slot 25 [any moment] How the host applies the default value, a setting
    // of its own. Host's default: 0.
    virtual int32_t GetDefaultFloatSetting();
    // slot 26 [editing] Sets the setting slot 25 gives. Host's default: does nothing.
    virtual void SetDefaultFloatSetting(int32_t setting);

protected:
    float currentValue;  // what every GetFloat stores before it returns
};

// The Text channel type.
class VANTREL_API Tarv_TextChannel : public Tarv_Channel {
public:
    Tarv_TextChannel();
    Tarv_TextChannel(const Tarv_TextChannel& other);
    Tarv_TextChannel& operator=(const Tarv_TextChannel& other);
    ~Tarv_TextChannel() override;

    // slot 20 [cycle] The text, or null before the first SetText. Owned by the channel.
    virtual const char* GetText();
    // slot 21 [cycle] Copies the text; grows only for a longer one.
    virtual void SetText(const char* text);

private:
    char* text;
    uint32_t capacity;
};

// The Value Vector channel type: three floats.
class VANTREL_API Tarv_ValueVectorChannel : public Tarv_Channel {
public:
    Tarv_ValueVectorChannel();

    // slot 20 [cycle] The three components, owned by the channel.
    virtual const float* GetVector();
    // slot 21 [cycle] Sets the three components.
    virtual void SetVector(float x, float y, float z);

private:
    float vector[3];
};

// Sixteen floats, passed by value to a Matrix channel.
struct TarvMatrix16 {
    float values[16];
};

// The Matrix channel type: sixteen floats.
class VANTREL_API Tarv_MatrixChannel : public Tarv_Channel {
public:
    Tarv_MatrixChannel();

    // slot 20 [cycle] The sixteen values, owned by the channel.
    virtual const float* GetMatrix();
    // slot 21 [cycle] The number of values: 16.
    virtual int32_t GetMatrixSize();
    // slot 22 [cycle] Sets the sixteen values.
    virtual void SetMatrix(TarvMatrix16 matrix);

private:
    TarvMatrix16 matrix;
};

// The Buffer channel type: bytes.
class VANTREL_API Tarv_BufferChannel : public Tarv_Channel {
public:
    Tarv_BufferChannel();
    Tarv_BufferChannel(const Tarv_BufferChannel& other);
    Tarv_BufferChannel& operator=(const Tarv_BufferChannel& other);
    ~Tarv_BufferChannel() override;

    // slot 20 [cycle] At least GetByteCount() readable bytes, owned by the
    // channel; may be null when the count is 0.
    virtual const unsigned char* GetData();
    // slot 21 [cycle] The number of bytes held.
    virtual uint32_t GetByteCount();
    // slot 22 [cycle] Copies `count` bytes; grows only for a longer content.
    virtual void SetData(const void* data, uint32_t count);

private:
    unsigned char* data;
    uint32_t count;
    uint32_t capacity;
};

static_assert(sizeof(TarvGuid) == 16);
static_assert(offsetof(ChannelType, name) == 0);
static_assert(offsetof(ChannelType, typeId) == 80);
static_assert(offsetof(ChannelType, baseTypeId) == 96);
static_assert(offsetof(ChannelType, hostWordsA) == 112);
static_assert(offsetof(ChannelType, typeWordA) == 120);
static_assert(offsetof(ChannelType, hostWordsB) == 124);
static_assert(offsetof(ChannelType, typeWordB) == 128);
static_assert(sizeof(ChannelType) == 132);
static_assert(offsetof(ChildCreation, type) == 0);
static_assert(offsetof(ChildCreation, fixedIndex) == 132);
static_assert(offsetof(ChildCreation, switchA) == 136);
static_assert(offsetof(ChildCreation, switchB) == 137);
static_assert(offsetof(ChildCreation, label) == 138);
static_assert(offsetof(ChildCreation, extraTypeId) == 240);
static_assert(offsetof(ChildCreation, extraWord) == 256);
static_assert(offsetof(ChildCreation, creationMode) == 260);
static_assert(sizeof(ChildCreation) == 264);
