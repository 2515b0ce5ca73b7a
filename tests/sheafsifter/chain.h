// The road of a bundle as the host wires it: an input Buffer at Sheafsifter's
// slot 0, a Value at slot 1 for the time stamp, a second Buffer at slot 2
// that the Tagsifter at slot 3 reads, and at slot 4 a recorder that notes
// what the decoder's outputs hold each time it is evaluated. Both plug-ins
// are the real libraries, loaded through the host's tree.
#pragma once

#include "host_channel.h"
#include "log_capture.h"
#include "tree.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vantrel::test {

using Bytes = std::vector<unsigned char>;

// What the processing tree saw at one evaluation. Fixed arrays, so that
// recording allocates nothing once `seen` is reserved.
struct Seen {
    char address[32];
    char typeTags[16];
    std::uint32_t textLength;    // the first string argument's length
    float value;                 // the first numeric argument
    std::uint32_t elementBytes;  // what the Buffer at slot 2 held
};
bool operator==(const Seen& a, const Seen& b);
void PrintTo(const Seen& seen, std::ostream* out);

// The channel at slot 4.
class Recorder : public Tarv_Channel {
public:
    void CallChannel() override;

    Tarv_TextChannel* address = nullptr;
    Tarv_TextChannel* typeTags = nullptr;
    Tarv_TextChannel* text = nullptr;
    Quen_FloatChannel* value = nullptr;
    Tarv_BufferChannel* element = nullptr;
    std::vector<Seen> seen;
};

// A decoder of the test's own for slot 3: each evaluation returns the next
// of `results` (the last one again when they run out).
class ScriptedDecoder : public Quen_FloatChannel {
public:
    float GetFloat() override;

    std::deque<float> results;
    int evaluations = 0;
};

// Which of Sheafsifter's slots are linked; slot 3 holds the real Tagsifter,
// the scripted decoder, or nothing.
struct Wiring {
    enum class Decoder { Tagsifter, Scripted, None };
    bool input = true;
    bool timeStamp = true;
    bool element = true;
    Decoder decoder = Decoder::Tagsifter;
    bool tree = true;
};

// One line of Sheafsifter's, by its parts.
struct Line {
    std::string text;
    DebugForm form;
    float value;  // the int or float passed with it
};
bool operator==(const Line& a, const Line& b);
void PrintTo(const Line& line, std::ostream* out);
Line TextLine(const char* text);
Line FloatLine(const char* text, float value);
Line IntLine(const char* text, int value);

// Marks every output before a run, so that what a run did not write shows.
constexpr float kUnwritten = -7777.0f;
extern const Bytes kMarkerBytes;

class Chain {
public:
    explicit Chain(Wiring wiring = {});

    // Puts `packet` into the input Buffer and evaluates Sheafsifter once.
    float Run(const Bytes& packet);
    // Evaluates Sheafsifter once, on whatever the input holds.
    float Evaluate();
    // Sheafsifter's current value.
    float CurrentValue();
    // Sheafsifter's lines on messageOut since the last Run.
    std::vector<Line> SheafLines() const;
    // What the Buffer at slot 2 holds.
    Bytes ElementBytes();

    // Declared before the tree: they outlive its links to them.
    Recorder recorder;
    ScriptedDecoder scripted;
    Tree tree;
    Tarv_Channel* sheafsifter;
    Tarv_Channel* tagsifter;
    Tarv_BufferChannel* input;
    Tarv_BufferChannel* element;
    Quen_FloatChannel* timeStamp;
    LogCapture log;
};

// Joins byte pieces into one packet.
Bytes Cat(std::initializer_list<Bytes> pieces);
// A 32-bit word in network byte order.
Bytes Word(std::uint32_t value);

}  // namespace vantrel::test
