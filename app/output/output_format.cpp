#include "output_format.h"

#include "line_writer.h"
#include "number_text.h"
#include "sent_line.h"
#include "text_escape.h"
#include "wirecatch_contract.h"

#include <charconv>
#include <cmath>

namespace vantrel::app {
namespace {

// Shortest float text; in JSON a non-finite one as the string "nan", "inf", "-inf".
void AppendNumber(LineWriter& out, float value, OutputStyle style)
{
    bool quoted = style == OutputStyle::Json && !std::isfinite(value);
    if (quoted) out += '"';
    char text[kFloatTextCapacity];
    out.append(text, WriteFloatText(value, text));
    if (quoted) out += '"';
}

void AppendInteger(LineWriter& out, long long value)
{
    char text[24];
    auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, static_cast<std::size_t>(result.ptr - text));
}

void AppendSender(LineWriter& out, const MonitorReport& report)
{
    AppendEscaped(out, report.senderIp);
    out += ':';
    AppendNumber(out, report.senderPort, OutputStyle::Text);
}

// A message's address and type tags: text "/foo ,if", JSON "address":"/foo","types":",if".
void AppendAddressAndTypes(LineWriter& out, const char* address, const char* typeTags, OutputStyle style)
{
    if (style == OutputStyle::Text) {
        AppendEscaped(out, address);
        out += ' ';
        AppendEscaped(out, typeTags);
        return;
    }
    out += "\"address\":";
    AppendQuoted(out, address);
    out += ",\"types\":";
    AppendQuoted(out, typeTags);
}

// The mode's output: a string, one number, or a list of numbers.
void AppendData(LineWriter& out, const MonitorReport& report, OutputStyle style)
{
    if (report.outputText) {
        if (style == OutputStyle::Text) out += ' ';
        AppendQuoted(out, report.outputText);
        return;
    }
    bool list = style == OutputStyle::Json && report.outputValueCount != 1;
    if (list) out += '[';
    for (int i = 0; i < report.outputValueCount; ++i) {
        if (style == OutputStyle::Text)
            out += ' ';
        else if (i)
            out += ',';
        AppendNumber(out, report.outputValues[i], style);
    }
    if (list) out += ']';
}

void AppendArguments(LineWriter& out, const MonitorReport& report, OutputStyle style)
{
    for (int i = 0; i < report.argumentCount; ++i) {
        const MonitorArgument& argument = report.arguments[i];
        if (style == OutputStyle::Text)
            out += ' ';
        else if (i)
            out += ',';
        if (argument.tag == 's')
            AppendQuoted(out, argument.text);
        else
            AppendNumber(out, argument.value, style);
    }
}

void AppendModeName(LineWriter& out, int mode)
{
    switch (mode) {
    case wirecatch::kTextMode: out += "text"; return;
    case wirecatch::kValueMode: out += "value"; return;
    case wirecatch::kVectorMode: out += "vector"; return;
    case wirecatch::kMatrixMode: out += "matrix"; return;
    case wirecatch::kHexMode: out += "hex"; return;
    default: AppendInteger(out, mode); return;
    }
}

void AppendHead(LineWriter& line, const MonitorReport& report, std::uint64_t cycle, OutputStyle style)
{
    if (style == OutputStyle::Json) {
        line += "{\"cycle\":";
        AppendInteger(line, static_cast<long long>(cycle));
        line += ",\"from\":\"";
    }
    AppendSender(line, report);
    if (style == OutputStyle::Json) line += '"';
}

void AppendMessageOpening(LineWriter& line, const MonitorReport& report, OutputStyle style)
{
    line += style == OutputStyle::Text ? ' ' : ',';
    AppendAddressAndTypes(line, report.address, report.typeTags, style);
    if (style == OutputStyle::Json) line += ",\"args\":[";
}

void AppendMessageRest(LineWriter& line, const MonitorReport& report, const SentMessage& sent,
                       OutputStyle style)
{
    AppendArguments(line, report, style);
    if (style == OutputStyle::Json) line += ']';
    if (report.message) AppendSentPart(line, sent, CompareSent(report, sent), style);
    if (style == OutputStyle::Json) line += '}';
}

void AppendBody(LineWriter& line, const MonitorReport& report, const SentMessage& sent, OutputStyle style)
{
    if (report.mode == wirecatch::kPacketMode) {
        AppendMessageOpening(line, report, style);
        AppendMessageRest(line, report, sent, style);
        return;
    }
    if (style == OutputStyle::Text) {
        line += ' ';
        AppendModeName(line, report.mode);
        AppendData(line, report, style);
        return;
    }
    line += ",\"mode\":";
    line += '"';
    AppendModeName(line, report.mode);
    line += '"';
    line += ",\"data\":";
    AppendData(line, report, style);
    line += '}';
}

}  // namespace

void AppendArguments(std::string& out, const MonitorReport& report, OutputStyle style)
{
    LineWriter writer(out);
    AppendArguments(writer, report, style);
}

void AppendModeName(std::string& out, int mode)
{
    LineWriter writer(out);
    AppendModeName(writer, mode);
}

void FormatReport(std::string& line, const MonitorReport& report, std::uint64_t cycle, OutputStyle style)
{
    line.clear();
    // Big, but on the stack: nothing is allocated.
    SentMessage sent;
    if (report.mode == wirecatch::kPacketMode) ReadSent(report.message, report.messageSize, sent);
    LineWriter writer(line);
    AppendHead(writer, report, cycle, style);
    AppendBody(writer, report, sent, style);
}

void AppendHead(std::string& line, const MonitorReport& report, std::uint64_t cycle, OutputStyle style)
{
    LineWriter writer(line);
    AppendHead(writer, report, cycle, style);
}

void AppendBody(std::string& line, const MonitorReport& report, const SentMessage& sent, OutputStyle style)
{
    LineWriter writer(line);
    AppendBody(writer, report, sent, style);
}

void AppendMessageOpening(std::string& line, const MonitorReport& report, OutputStyle style)
{
    LineWriter writer(line);
    AppendMessageOpening(writer, report, style);
}

void AppendMessageRest(std::string& line, const MonitorReport& report, const SentMessage& sent,
                       OutputStyle style)
{
    LineWriter writer(line);
    AppendMessageRest(writer, report, sent, style);
}

}  // namespace vantrel::app
