#include <gtest/gtest.h>

#include "update/ip_address.h"

namespace kv {
namespace {

struct AddressCase {
  const char* text;
  bool valid;
  quint32 value;  // when valid
};

TEST(DeviceAddress, ValidityAndValue) {
  const AddressCase cases[] = {
      {"192.168.2.205", true, 0xC0A802CD},
      {"  10.0.0.1  ", true, 0x0A000001},   // surrounding blanks
      {"1 0. 0 .0 . 1", true, 0x0A000001},  // blanks inside a part are removed
      {"0.0.0.0", true, 0},
      {"255.255.255.255", true, 0xFFFFFFFF},
      {"192.168.002.010", true, 0xC0A8020A},  // leading zeros stay decimal
      {"0x7F.0.0.1", true, 0x7F000001},       // the integer reader's hexadecimal form
      {"192.168.2", false, 0},                // three parts
      {"192.168.2.205.1", false, 0},          // five parts
      {"192.168.2.256", false, 0},            // above 255
      {"192.168.-1.2", false, 0},             // below 0
      {"192.168..2", false, 0},               // an empty part
      {"192.168.2.x", false, 0},              // not an integer
      {"192.168.2.2a", false, 0},
      {"", false, 0},
      {"...", false, 0},
      {"host.example", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(isValidAddress(text), c.valid);
    const auto v = parseAddress(text);
    ASSERT_EQ(v.has_value(), c.valid);
    if (c.valid) {
      EXPECT_EQ(*v, c.value);
    }
  }
}

TEST(DeviceAddress, PartsHaveBlanksRemoved) {
  const auto parts = addressParts(QStringLiteral(" 192 .16 8.2. 205 "));
  ASSERT_TRUE(parts);
  EXPECT_EQ((*parts)[0], QStringLiteral("192"));
  EXPECT_EQ((*parts)[1], QStringLiteral("168"));
  EXPECT_EQ((*parts)[2], QStringLiteral("2"));
  EXPECT_EQ((*parts)[3], QStringLiteral("205"));
}

}  // namespace
}  // namespace kv
