/*
 * Turns one monitor report into one line of plain text or one JSON object, without a newline at
 * its end. FormatReport chooses the layout from the style and from whether the mode is
 * kPacketMode; the helpers append to the same string, so the order of the calls is the order on
 * the line.
 */
#include "output_format.h"

#include "number_text.h"
#include "text_escape.h"
#include "wirecatch/wirecatch_contract.h"

#include <cmath>

namespace vantrel::app {
namespace {

// Shortest float text; in JSON a non-finite one as the string "nan", "inf", "-inf".
void AppendNumber(std::string& out, float value, OutputStyle style)
{
    // JSON's grammar has no nan or infinity, so a bare one would make the whole line unparsable.
    bool quoted = style == OutputStyle::Json && !std::isfinite(value);
    if (quoted) out += '"';
    out += FloatText(value);
    if (quoted) out += '"';
}

// Adds no quotes of its own: for JSON, FormatReport writes them around the call.
void AppendSender(std::string& out, const MonitorReport& report)
{
    AppendEscaped(out, report.senderIp);
    out += ':';
    out += FloatText(report.senderPort);
}

// The mode's output: a string, one number, or a list of numbers.
void AppendData(std::string& out, const MonitorReport& report, OutputStyle style)
{
    // A non-null text wins over the numbers, even when it is empty: it then shows as "".
    if (report.outputText) {
        if (style == OutputStyle::Text) out += ' ';
        AppendQuoted(out, report.outputText);
        return;
    }
    // In JSON one value stands bare, as in 1.5, while none gives [] and two give [1,2], so
    // something valid follows "data": in each case.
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

}  // namespace

void AppendArguments(std::string& out, const MonitorReport& report, OutputStyle style)
{
    for (int i = 0; i < report.argumentCount; ++i) {
        const MonitorArgument& argument = report.arguments[i];
        // Text puts a space before the first argument too, because the type tags stand right
        // before it; JSON needs commas from the second on.
        out += style == OutputStyle::Json ? (i ? "," : "") : " ";
        if (argument.tag == 's')
            AppendQuoted(out, argument.text);
        else
            AppendNumber(out, argument.value, style);
    }
}

std::string ModeName(int mode)
{
    switch (mode) {
    case wirecatch::kTextMode: return "text";
    case wirecatch::kValueMode: return "value";
    case wirecatch::kVectorMode: return "vector";
    case wirecatch::kMatrixMode: return "matrix";
    case wirecatch::kHexMode: return "hex";
    default: return std::to_string(mode);
    }
}

void FormatReport(std::string& line, const MonitorReport& report, std::uint64_t cycle,
                  OutputStyle style)
{
    // The caller's string is reused, so what the previous report left must go first.
    line.clear();
    bool message = report.mode == wirecatch::kPacketMode;
    if (style == OutputStyle::Text) {
        AppendSender(line, report);
        line += ' ';
        if (message) {
            AppendEscaped(line, report.address);
            line += ' ';
            AppendEscaped(line, report.typeTags);
            AppendArguments(line, report, style);
        } else {
            line += ModeName(report.mode);
            AppendData(line, report, style);
        }
        return;
    }
    line += "{\"cycle\":";
    line += std::to_string(cycle);
    line += ",\"from\":\"";
    AppendSender(line, report);
    line += '"';
    if (message) {
        line += ",\"address\":";
        AppendQuoted(line, report.address);
        line += ",\"types\":";
        AppendQuoted(line, report.typeTags);
        line += ",\"args\":[";
        AppendArguments(line, report, style);
        line += ']';
    } else {
        line += ",\"mode\":";
        // The temporary string lives until the call returns, so its c_str() stays valid for
        // AppendQuoted.
        AppendQuoted(line, ModeName(report.mode).c_str());
        line += ",\"data\":";
        AppendData(line, report, style);
    }
    line += '}';
}

}  // namespace vantrel::app
