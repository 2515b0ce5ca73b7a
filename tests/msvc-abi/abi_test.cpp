#include "cases.h"
#include "check.h"

#include <stdio.h>

#include <winsock2.h>

namespace vantrel::abitest {
int failures = 0;
}  // namespace vantrel::abitest

int main(int argc, char** argv)
{
    using namespace vantrel::abitest;
    if (argc != 4) {
        printf("usage: abi_test table|main-path Wirecatch|Tagsifter|Sheafsifter <plug-in folder>\n");
        return 2;
    }
    WSADATA startInfo;
    if (WSAStartup(MAKEWORD(2, 2), &startInfo) != 0) {
        printf("WSAStartup failed\n");
        return 1;
    }
    int status = 1;
    if (SameText(argv[1], "table"))
        status = TableCase(argv[3], argv[2]);
    else if (SameText(argv[1], "main-path"))
        status = MainPathCase(argv[3], argv[2]);
    else
        printf("no such case: %s\n", argv[1]);
    WSACleanup();
    printf("%s %s: %d failed checks\n", argv[1], argv[2], failures);
    fflush(stdout);
    return status != 0 || failures != 0 ? 1 : 0;
}
