// The host's data channels: Text, Value Vector, Matrix and Buffer. Text and
// Buffer keep their storage and grow only for longer content, so a steady
// stream allocates nothing.
#include "host_channel.h"

#include "channel_state.h"

#include <cstring>
#include <string.h>  // memccpy

namespace {

void SetType(Tarv_Channel& channel, const char* name, const TarvGuid& id)
{
    ChannelType& type = channel.hostState->type;
    std::memset(type.name, 0, sizeof type.name);
    std::strncpy(type.name, name, sizeof type.name - 1);
    type.typeId = id;
    type.baseTypeId = id;
}

}  // namespace

Tarv_TextChannel::Tarv_TextChannel() : text(nullptr), capacity(0) { SetType(*this, "Text", kTextTypeId); }

Tarv_TextChannel::Tarv_TextChannel(const Tarv_TextChannel& other)
    : Tarv_Channel(other), text(nullptr), capacity(0)
{
    if (other.text) SetText(other.text);
}

Tarv_TextChannel& Tarv_TextChannel::operator=(const Tarv_TextChannel& other)
{
    if (this == &other) return *this;
    Tarv_Channel::operator=(other);
    if (other.text) {
        SetText(other.text);
    } else {
        delete[] text;
        text = nullptr;
        capacity = 0;
    }
    return *this;
}

Tarv_TextChannel::~Tarv_TextChannel() { delete[] text; }

const char* Tarv_TextChannel::GetText() { return text; }

void Tarv_TextChannel::SetText(const char* value)
{
    if (!value) value = "";
    // Usually the text fits the storage it had: one copy that stops at the
    // terminator. A source inside the storage itself may overlap the copy.
    const bool inside = text && value >= text && value < text + capacity;
    if (!inside && capacity > 0 && ::memccpy(text, value, '\0', capacity)) return;
    auto n = static_cast<std::uint32_t>(std::strlen(value));
    if (n + 1 > capacity) {
        // The source may lie inside the old storage: copy before freeing it.
        char* grown = new char[n + 1];
        std::memcpy(grown, value, n + 1);
        delete[] text;
        text = grown;
        capacity = n + 1;
    } else {
        std::memmove(text, value, n + 1);
    }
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
std::int32_t Tarv_MatrixChannel::GetMatrixSize() { return 16; }
void Tarv_MatrixChannel::SetMatrix(TarvMatrix16 value) { matrix = value; }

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

Tarv_BufferChannel::~Tarv_BufferChannel() { delete[] data; }

const unsigned char* Tarv_BufferChannel::GetData() { return data; }
std::uint32_t Tarv_BufferChannel::GetByteCount() { return count; }

void Tarv_BufferChannel::SetData(const void* bytes, std::uint32_t n)
{
    if (!bytes) n = 0;
    if (n > capacity) {
        // The source may lie inside the old storage: copy before freeing it.
        unsigned char* grown = new unsigned char[n];
        std::memcpy(grown, bytes, n);
        delete[] data;
        data = grown;
        capacity = n;
    } else if (n > 0) {
        std::memmove(data, bytes, n);
    }
    count = n;
}
