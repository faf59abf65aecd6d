// The job file's limits: the operations are counted and every image's size checked before any
// image is read, so a job can never ask the updater for more memory than its images may hold.
// And the protocol's checksums.
#include <QFile>
#include <gtest/gtest.h>

#include "job.h"
#include "support/test_support.h"
#include "update/protocol/protocol.h"

using namespace kv;

namespace {

QByteArray operation(const QString& image, const char* start, const char* bank) {
  return QStringLiteral(
             "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
             "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
             "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>1</Ope_Erase_Memory>"
             "<Ope_FileName>%1</Ope_FileName><Ope_Start_Address>%2</Ope_Start_Address>"
             "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>%3</Ope_Bank_Type><Ope_Read_Back>0</Ope_Read_Back>"
             "<Ope_Write_CSS>0</Ope_Write_CSS><Ope_Address_CSS>0x7900</Ope_Address_CSS><Ope_Command_CSS>0</"
             "Ope_Command_CSS>"
             "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Command>0</Ope_WID_Command>"
             "<Ope_WID_Data>2,0</Ope_WID_Data><Ope_WID_Address>0x7A00</Ope_WID_Address>"
             "<Ope_GoToApp_After>0</Ope_GoToApp_After></Operation>")
      .arg(image, QLatin1String(start), QLatin1String(bank))
      .toUtf8();
}

QByteArray job(const QByteArray& operations) {
  return "<Ethernet_Update><Version>1000</Version><Title>t</Title><IP_Address_Dev>127.0.0.1</IP_Address_Dev>"
         "<Application_Port>10000</Application_Port><Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
         "<Address_Protection>0x7800</Address_Protection><Protections><Protection>0x5A3</Protection>"
         "<Protection>0x1C7</Protection><Protection>0xE69</Protection></Protections><Operations>" +
         operations + "</Operations></Ethernet_Update>";
}

}  // namespace

TEST(UpdaterJobLimits, RefusedBeforeAnyImageIsRead) {
  test::TempDir dir;
  test::writeFile(dir.file("bank2.bin"), QByteArray(100, 'x'));
  QFile huge(dir.file("huge.bin"));  // sparse: no disk, no time
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(3) << 30));
  huge.close();

  const QByteArray one = operation(dir.file("bank2.bin"), "0x80000", "2");
  struct Case {
    const char* what;
    QByteArray job;
    const char* error;  // empty: the job is read
  };
  const Case cases[] = {
      {"as many operations as allowed", job(one.repeated(updater::kMaxOperations)), ""},
      // The image of the first operation does not exist: the count is refused before it is looked at.
      {"one operation too many",
       job(operation(dir.file("none.bin"), "0x80000", "2") + one.repeated(updater::kMaxOperations)),
       "Operations holds more than 16 Operation elements"},
      {"an image larger than the memory", job(operation(dir.file("huge.bin"), "0x80000", "2")),
       "huge.bin, which is larger than the converter's memory"},
      {"an image larger than its bank", job(operation(dir.file("bank2.bin"), "0xFFFD0", "2")),
       "whose 100 bytes at 0xFFFD0 do not fit in bank 2"},
  };
  for (const Case& c : cases) {
    test::writeFile(dir.file("Ethernet_Update.xml"), c.job);
    updater::Job j;
    QString error;
    const bool ok = updater::readJob(dir.file("Ethernet_Update.xml"), &j, &error);
    if (!*c.error) {
      EXPECT_TRUE(ok) << c.what << ": " << error.toStdString();
      EXPECT_EQ(int(j.operations.size()), updater::kMaxOperations);
    } else {
      EXPECT_FALSE(ok) << c.what;
      EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.what << ": " << error.toStdString();
    }
  }

  // A job file far larger than any job is not read at all.
  QFile bigJob(dir.file("Ethernet_Update.xml"));
  ASSERT_TRUE(bigJob.open(QIODevice::WriteOnly) && bigJob.resize(qint64(1) << 30));
  bigJob.close();
  updater::Job j;
  QString error;
  EXPECT_FALSE(updater::readJob(dir.file("Ethernet_Update.xml"), &j, &error));
  EXPECT_TRUE(error.contains(QLatin1String("a job holds at most 1048576"))) << error.toStdString();
}

// The datagram and image checksums are the ones the protocol document names, so that another
// implementation of either side agrees with ours: the standard check values of "123456789".
TEST(ProtocolChecksums, AreTheDocumentedOnes) {
  EXPECT_EQ(kv::proto::crc16("123456789"), 0x29B1);       // CRC-16/CCITT-FALSE
  EXPECT_EQ(kv::proto::crc32("123456789"), 0xCBF43926u);  // CRC-32 (IEEE 802.3)
  EXPECT_EQ(kv::proto::crc16(QByteArray()), 0xFFFF);
}
