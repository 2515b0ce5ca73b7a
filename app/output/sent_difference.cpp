#include "sent_difference.h"

#include <cstring>

namespace vantrel::app {
namespace {

// How the tree's argument stands to the sent one in its place.
enum class Match { Same, Rounded, Other };

Match MatchOf(const MonitorArgument& tree, const SentArgument& sent)
{
    if (tree.tag != sent.tag) return Match::Other;
    switch (sent.tag) {
    case 'i':
        if (tree.value != AsTreeFloat(sent.integer)) return Match::Other;
        return RoundedByFloat(sent.integer) ? Match::Rounded : Match::Same;
    case 'f': {
        auto value = static_cast<float>(sent.real);
        // By the bits: a NaN is the same NaN, -0 is not 0.
        return std::memcmp(&tree.value, &value, sizeof value) == 0 ? Match::Same : Match::Other;
    }
    default:
        return std::strcmp(tree.text, reinterpret_cast<const char*>(sent.data)) == 0 ? Match::Same
                                                                                     : Match::Other;
    }
}

}  // namespace

SentDifference CompareSent(const MonitorReport& report, const SentMessage& sent)
{
    SentDifference difference;
    difference.differs = sent.fault != SentFault::None || !sent.typeTags ||
                         std::strcmp(report.address, sent.address) != 0 ||
                         std::strcmp(report.typeTags, sent.typeTags) != 0;
    // The tree's k-th argument stands for the k-th i, f or s sent.
    int k = 0;
    for (int i = 0; i < sent.argumentCount && k < report.argumentCount; ++i) {
        const SentArgument& argument = sent.arguments[i];
        if (argument.tag != 'i' && argument.tag != 'f' && argument.tag != 's') continue;
        Match match = MatchOf(report.arguments[k], argument);
        if (match == Match::Rounded) difference.integersRounded = true;
        if (match == Match::Other && difference.misreadFrom < 0) difference.misreadFrom = k;
        ++k;
    }
    if (k < report.argumentCount && difference.misreadFrom < 0) difference.misreadFrom = k;
    if (difference.misreadFrom >= 0) difference.differs = true;
    if (difference.differs)
        difference.integersRounded = false;
    else
        difference.differs = difference.integersRounded;
    return difference;
}

}  // namespace vantrel::app
