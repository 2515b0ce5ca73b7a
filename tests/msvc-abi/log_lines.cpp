#include "log_lines.h"

#include "check.h"
#include "small_host.h"

#include <stdio.h>

namespace vantrel::abitest {
namespace {

const int kCapacity = 256;
char lines[kCapacity][512];
int count = 0;

void __cdecl Keep(int kind, const char* text, const char* value)
{
    static const char* const kKinds[] = {"message", "banner", "warning"};
    if (count >= kCapacity) return;
    _snprintf(lines[count], sizeof lines[count], "%s %s%s", kind >= 0 && kind < 3 ? kKinds[kind] : "?", text,
              value);
    lines[count][sizeof lines[count] - 1] = '\0';
    ++count;
}

}  // namespace

void CaptureLog()
{
    count = 0;
    VantrelSetDebugSink(&Keep);
}

int LogCount() { return count; }

const char* LogLine(int i) { return i >= 0 && i < count ? lines[i] : nullptr; }

void ExpectLines(const char* const* expected, int first)
{
    int i = 0;
    for (; expected[i]; ++i) {
        const char* got = LogLine(first + i);
        ABI_CHECK(SameText(got, expected[i]), "log line %d: expected \"%s\", got \"%s\"", first + i,
                  expected[i], got ? got : "(none)");
    }
    for (int extra = first + i; extra < count; ++extra)
        ABI_FAIL("unexpected log line %d: \"%s\"", extra, lines[extra]);
}

}  // namespace vantrel::abitest
