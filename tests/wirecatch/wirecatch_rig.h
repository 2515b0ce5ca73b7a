// A real Wirecatch loaded through the host layer, with host channels linked
// to its slots: the local address (0) and port (1) as given, the decode mode
// (2), and every output (3 to 9).
#pragma once

#include "host_channel.h"
#include "tree.h"
#include "wire_literal.h"

#include <array>
#include <optional>
#include <string>

namespace vantrel::test {

// The folder of the running test program; the sockets-seam build of the
// plug-in lives there for the tests that link it.
std::string ExeDir();

class WirecatchRig {
public:
    struct Inputs {
        const char* ip = "127.0.0.1";  // null: nothing linked at slot 0
        std::optional<float> port;     // empty: nothing linked at slot 1
        bool linkMode = true;          // a Value at slot 2, holding 0
    };

    // Written into every output by MarkOutputs, so that an output the
    // receiver leaves alone shows.
    static constexpr const char* kUntouchedText = "(untouched)";
    static constexpr float kUntouchedValue = -777.0f;

    WirecatchRig(const std::string& pluginDir, const Inputs& inputs);

    // Starts a new cycle and evaluates the receiver once.
    float Evaluate();
    // Evaluates, in new cycles, until a datagram shows: a result other than 0
    // or the sender's port written. Bounded; 0 with nothing written when none
    // came.
    float ReceiveNext();
    void MarkOutputs();
    void SetMode(float decodeMode) { mode->SetFloat(decodeMode); }

    static std::string TextOf(Tarv_TextChannel* channel);
    std::string BufferBytes();
    std::array<float, 3> Vector();
    std::array<float, 16> Matrix();

    vantrel::Tree tree;
    Quen_FloatChannel* receiver = nullptr;
    Quen_FloatChannel* mode = nullptr;
    Tarv_TextChannel* text = nullptr;
    Quen_FloatChannel* value = nullptr;
    Tarv_ValueVectorChannel* vector = nullptr;
    Tarv_MatrixChannel* matrix = nullptr;
    Tarv_BufferChannel* buffer = nullptr;
    Tarv_TextChannel* senderIp = nullptr;
    Quen_FloatChannel* senderPort = nullptr;
};

// A receiver that failed stays failed: its next evaluation returns `result`
// and writes "Wirecatch: socket failed " once; from then on every evaluation
// returns `result` and writes nothing, and a datagram sent to `port` is not
// handed out. Captures the lines itself (a capture of the caller's stops).
void ExpectStaysFailed(WirecatchRig& rig, int port, float result);

}  // namespace vantrel::test
