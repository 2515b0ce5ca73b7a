// The small host's data channels: Text, Value Vector, Matrix and Buffer. Text
// and Buffer copy what they are given and grow only for longer content.
#include "channel_state.h"
#include "small_host.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Keeps the contents of the typed channels: vector and matrix inside the object, text and bytes in
// malloc storage that CopyIn grows. Each default constructor stamps its type here, once the base
// constructor has made the host state, and VantrelLink later matches that type against the slot.
// The getters for text and bytes return the channel's own storage, so a later set may overwrite or
// free what they returned.
void SetType(Tarv_Channel& channel, const char* name, const TarvGuid& id)
{
    ChannelType& type = channel.hostState->type;
    memset(type.name, 0, sizeof type.name);
    strncpy(type.name, name, sizeof type.name - 1);
    type.typeId = id;
    type.baseTypeId = id;
}

// Copies `count` bytes into `storage`, growing it when they do not fit. The
// source may lie inside the old storage: copied before that is freed.
template <typename T>
void CopyIn(T*& storage, uint32_t& capacity, const void* source, uint32_t count)
{
    // Growth is to exactly the size needed: with capacity 5, 3 bytes reuse the block and 9 bytes
    // get a new one. Capacity never shrinks.
    if (count > capacity) {
        T* grown = static_cast<T*>(malloc(count));
        // Storage and capacity stay unchanged when memory runs out; SetData relies on this to
        // notice the failure.
        if (!grown) return;
        memcpy(grown, source, count);
        free(storage);
        storage = grown;
        capacity = count;
    } else if (count > 0) {
        // The source may overlap the storage, which memcpy does not allow.
        memmove(storage, source, count);
    }
}

}  // namespace

Tarv_TextChannel::Tarv_TextChannel() : text(nullptr), capacity(0) { SetType(*this, "Text", kTextTypeId); }

Tarv_TextChannel::Tarv_TextChannel(const Tarv_TextChannel& other)
    : Tarv_Channel(other), text(nullptr), capacity(0)
{
    // The copy gets its own block, so each destructor frees a different one.
    if (other.text) SetText(other.text);
}

Tarv_TextChannel& Tarv_TextChannel::operator=(const Tarv_TextChannel& other)
{
    if (this == &other) return *this;
    Tarv_Channel::operator=(other);
    if (other.text) SetText(other.text);
    return *this;
}

Tarv_TextChannel::~Tarv_TextChannel() { free(text); }

const char* Tarv_TextChannel::GetText() { return text; }

// Null is stored as an empty string, while a channel never set returns null from GetText.
void Tarv_TextChannel::SetText(const char* value)
{
    if (!value) value = "";
    // The closing zero is counted, so "abc" takes 4 bytes.
    CopyIn(text, capacity, value, static_cast<uint32_t>(strlen(value) + 1));
}

Tarv_ValueVectorChannel::Tarv_ValueVectorChannel() : vector{}
{
    SetType(*this, "Value Vector", kValueVectorTypeId);
}

const float* Tarv_ValueVectorChannel::GetVector() { return vector; }

void Tarv_ValueVectorChannel::SetVector(float x, float y, float z)
{
    vector[0] = x;
    vector[1] = y;
    vector[2] = z;
}

Tarv_MatrixChannel::Tarv_MatrixChannel() : matrix{} { SetType(*this, "Matrix", kMatrixTypeId); }

const float* Tarv_MatrixChannel::GetMatrix() { return matrix.values; }
int32_t Tarv_MatrixChannel::GetMatrixSize() { return 16; }
void Tarv_MatrixChannel::SetMatrix(TarvMatrix16 values) { matrix = values; }

Tarv_BufferChannel::Tarv_BufferChannel() : data(nullptr), count(0), capacity(0)
{
    SetType(*this, "Buffer", kBufferTypeId);
}

Tarv_BufferChannel::Tarv_BufferChannel(const Tarv_BufferChannel& other)
    : Tarv_Channel(other), data(nullptr), count(0), capacity(0)
{
    SetData(other.data, other.count);
}

Tarv_BufferChannel& Tarv_BufferChannel::operator=(const Tarv_BufferChannel& other)
{
    if (this == &other) return *this;
    Tarv_Channel::operator=(other);
    SetData(other.data, other.count);
    return *this;
}

Tarv_BufferChannel::~Tarv_BufferChannel() { free(data); }

const unsigned char* Tarv_BufferChannel::GetData() { return data; }
uint32_t Tarv_BufferChannel::GetByteCount() { return count; }

void Tarv_BufferChannel::SetData(const void* bytes, uint32_t n)
{
    CopyIn(data, capacity, bytes, n);
    // If growing failed, n still exceeds capacity and the buffer reports itself empty, so the
    // count never runs past the storage.
    count = n <= capacity ? n : 0;
}
