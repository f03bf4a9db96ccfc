// Prints the ANSI code page a process starts with.
#include <cstdio>

#include "ltplatform/iconv/CodePage.h"

int main() {
    std::printf("%u\n", unsigned(lt::codepage::AnsiCodePage()));
    return 0;
}
