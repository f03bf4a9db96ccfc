#include <gtest/gtest.h>

#include "zk4common/ErrorDesp.h"

TEST(ErrorDesp, KnownCodesGiveTheirKeys) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0xE0830001, "IDS_ERROR_UNKNOWN"},         {0xE0830006, "IDS_ERROR_OutOfMemeroy"},
        {0xE083001D, "IDS_ERROR_InvalidIndex"},    {0xE083020D, "IDS_ERROR_NicReadTimeOut"},
        {0xE0830402, "IDS_ERROR_NoExceInstalled"}, {0xE0830403, "IDS_ERROR_NoWordInstalled"},
    };
    for (auto [code, key] : cases) {
        QString text;
        EXPECT_EQ(GetErrorDesp(LtCode(code), text), E_FAIL);
        EXPECT_EQ(text, QString::fromLatin1(key)) << std::hex << code;
    }
}

TEST(ErrorDesp, CodesWithoutKeyLeaveTextUnchanged) {
    for (uint32_t code : {0xE083000Cu, 0xE0830208u, 0xE0830012u, 0x80004005u, 0u, 0xE0840001u}) {
        QString text = "preset";
        EXPECT_EQ(GetErrorDesp(LtCode(code), text), E_FAIL);
        EXPECT_EQ(text, "preset") << std::hex << code;
    }
}
