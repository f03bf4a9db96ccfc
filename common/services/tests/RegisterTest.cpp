#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "zk4common/Register.h"

namespace {

class RegisterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
    QTemporaryDir m_dir;
};

TEST_F(RegisterTest, ValuesKeepTheirKinds) {
    CRegister key;
    EXPECT_EQ(key.OpenKey(HKEY_CURRENT_USER, u"Software\\Lumentide\\Test"_qs), LT_ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsValid());
    uint32_t disposition = 0;
    ASSERT_EQ(key.CreateKey(HKEY_CURRENT_USER, u"Software\\Lumentide\\Test"_qs, 0, 0, nullptr, &disposition),
              0);
    EXPECT_EQ(disposition, uint32_t(REG_CREATED_NEW_KEY));
    EXPECT_EQ(key.SetStringValue(u"Name"_qs, u"wall ü"_qs), 0);
    EXPECT_EQ(key.SetDWordValue(u"Count"_qs, 0xDEADBEEF), 0);
    const uint8_t blob[3] = {1, 0, 2};
    EXPECT_EQ(key.SetBinaryValue(u"Blob"_qs, blob, 3), 0);
    key.CloseKey();
    uint32_t closed = 0;
    EXPECT_EQ(key.GetDWordValue(u"Count"_qs, closed), LT_ERROR_INVALID_HANDLE);

    CRegister again;
    ASSERT_EQ(again.OpenKey(HKEY_CURRENT_USER, u"software\\lumentide\\test"_qs), 0);
    QString text = u"kept"_qs;
    uint32_t value = 7;
    EXPECT_EQ(again.GetStringValue(u"Count"_qs, text), LT_ERROR_BAD_FORMAT);
    EXPECT_EQ(again.GetDWordValue(u"Name"_qs, value), LT_ERROR_BAD_FORMAT);
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(again.GetStringValue(u"name"_qs, text), 0);
    EXPECT_EQ(text, u"wall ü");
    EXPECT_EQ(again.GetDWordValue(u"Count"_qs, value), 0);
    EXPECT_EQ(value, 0xDEADBEEFu);
    EXPECT_EQ(again.GetStringValue(u"Missing"_qs, text), LT_ERROR_FILE_NOT_FOUND);

    uint8_t buffer[8] = {};
    uint32_t size = 2;
    EXPECT_EQ(again.GetBinaryValue(u"Blob"_qs, buffer, size), LT_ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    size = sizeof buffer;
    EXPECT_EQ(again.GetBinaryValue(u"Blob"_qs, buffer, size), 0);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buffer[2], 2);
    size = sizeof buffer;
    EXPECT_EQ(again.GetBinaryValue(u"Count"_qs, buffer, size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(buffer[0], 0xEF);

    HKEY held = again.Dettach();
    EXPECT_FALSE(again.IsValid());
    CRegister third;
    EXPECT_EQ(third.Attach(held), nullptr);
    EXPECT_EQ(third.GetHandle(), held);
    uint32_t existing = 0;
    CRegister fourth;
    EXPECT_EQ(fourth.CreateKey(HKEY_CURRENT_USER, u"Software\\Lumentide\\Test"_qs, 0, 0, nullptr, &existing),
              0);
    EXPECT_EQ(existing, uint32_t(REG_OPENED_EXISTING_KEY));
}

}  // namespace
