// The simulated converter speaks the update protocol with a boot loader's rules, loses and
// delays packets on request, and writes memory ranges to files.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QProcess>
#include <QThread>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include "sim_process.h"
#include "update/protocol/protocol.h"

namespace kv {
namespace {

using namespace kv::proto;

// One request, and its reply when one comes within `waitMs`.
class Client {
 public:
  explicit Client(const char* address) : to_(QString::fromLatin1(address)) {
    EXPECT_TRUE(socket_.bind(QHostAddress(QHostAddress::LocalHost), 0));
  }
  std::optional<Packet> ask(quint16 port, quint8 command, quint32 address = 0, const QByteArray& payload = {},
                            int waitMs = 500) {
    Packet p;
    p.command = command;
    p.sequence = ++sequence_;
    p.address = address;
    p.payload = payload;
    return askRaw(port, encode(p), waitMs);
  }
  std::optional<Packet> askRaw(quint16 port, const QByteArray& datagram, int waitMs = 500) {
    const quint16 sequence = getU16(datagram, 4);
    socket_.writeDatagram(datagram, to_, port);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
      if (!socket_.hasPendingDatagrams() && !socket_.waitForReadyRead(int(waitMs - t.elapsed()))) continue;
      const auto reply = decode(socket_.receiveDatagram().data());
      if (reply && reply->sequence == sequence) return reply;
    }
    return std::nullopt;
  }
  // The datagram of a request with the next sequence number, not sent.
  QByteArray next(quint8 command, quint32 address, const QByteArray& payload) {
    Packet p;
    p.command = command;
    p.sequence = ++sequence_;
    p.address = address;
    p.payload = payload;
    return encode(p);
  }
  // The datagram of a request with an earlier sequence number.
  QByteArray earlier(quint8 command, quint32 address, const QByteArray& payload, quint16 back) {
    Packet p;
    p.command = command;
    p.sequence = quint16(sequence_ - back);
    p.address = address;
    p.payload = payload;
    return encode(p);
  }
  quint8 status(quint16 port, quint8 command, quint32 address = 0, const QByteArray& payload = {}) {
    const auto r = ask(port, command, address, payload);
    EXPECT_TRUE(r) << commandName(command).toStdString() << " was not answered";
    return r ? r->status : 0xFF;
  }

 private:
  QUdpSocket socket_;
  QHostAddress to_;
  quint16 sequence_ = 0;
};

QByteArray u16s(std::initializer_list<quint16> values) {
  QByteArray b;
  for (quint16 v : values) putU16(b, v);
  return b;
}
QByteArray u32(quint32 v) {
  QByteArray b;
  putU32(b, v);
  return b;
}

TEST(ConverterSim, BehavesLikeTheBootLoader) {
  test::TempDir dir;
  const QString dump = dir.file(QStringLiteral("firmware.out"));
  test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--address", "127.78.0.1", "--boot-delay", "50", "--dump", "0x8000:4096:" + dump}));
  Client c("127.78.0.1");
  const quint16 app = 10000, boot = 2008, read = 2007;

  // In its application only the application port answers, and only GOTO_BOOT.
  EXPECT_FALSE(c.ask(boot, Hello, 0, {}, 150));
  EXPECT_FALSE(c.ask(app, Hello, 0, {}, 150));
  EXPECT_EQ(c.status(app, GoToBoot), Ok);
  QThread::msleep(100);
  const auto hello = c.ask(boot, Hello);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->payload, QByteArray("GW52807 BOOT 1.0"));
  EXPECT_FALSE(c.ask(app, GoToBoot, 0, {}, 150));  // the application is not running now

  // Locked until the three protection values come, at the protection address.
  EXPECT_EQ(c.status(boot, Erase, 0x8000, u32(0x1000)), Locked);
  EXPECT_EQ(c.status(boot, Unlock, 0x07800, u16s({0x5A3, 0x1C7, 0xE68})), BadProtection);
  EXPECT_EQ(c.status(boot, Unlock, 0x07810, u16s({0x5A3, 0x1C7, 0xE69})), BadProtection);
  EXPECT_EQ(c.status(boot, Unlock, 0x07800, u16s({0x5A3, 0x1C7, 0xE69})), Ok);

  const QByteArray data = test::imageBytes(1024, 5);
  EXPECT_EQ(c.status(boot, Write, 0x8000, data), Ok);
  EXPECT_EQ(c.status(boot, Write, 0x8000, data), Ok);  // the same bytes again: a repeated request
  EXPECT_EQ(c.status(boot, Write, 0x8000, test::imageBytes(1024, 6)), NotErased);
  EXPECT_EQ(c.status(boot, Write, 0x6F00, QByteArray(16, 'x')), OutOfRange);  // the boot loader itself
  EXPECT_EQ(c.status(boot, Write, 0x7800, QByteArray(16, 'x')), OutOfRange);  // the system area
  EXPECT_EQ(c.status(boot, Erase, 0x8100, u32(0x800)), OutOfRange);           // not on a sector
  EXPECT_EQ(c.status(boot, Erase, 0x8000, u32(0x800)), Ok);
  const auto erased = c.ask(read, Read, 0x8000, u16s({1024}));
  ASSERT_TRUE(erased);
  EXPECT_EQ(erased->payload, QByteArray(1024, char(0xFF)));
  EXPECT_EQ(c.status(boot, Write, 0x8000, data), Ok);
  const auto back = c.ask(read, Read, 0x8000, u16s({1024}));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->payload, data);

  // The start signature is taken only when it matches the memory.
  auto css = [&](quint32 crc) {
    QByteArray p(1, '\x02');
    putU32(p, 0x8000);
    putU32(p, 1024);
    putU32(p, crc);
    return p;
  };
  EXPECT_EQ(c.status(boot, WriteCss, 0x07A00, css(crc32(data) ^ 1)), VerifyFailed);
  EXPECT_EQ(c.status(boot, WriteCss, 0x07A00, css(crc32(data))), Ok);
  EXPECT_EQ(c.status(boot, WriteInternal, 0x07800, QByteArray("\x02\x01", 2)), OutOfRange);  // protection values
  EXPECT_EQ(c.status(boot, WriteInternal, 0x07810, QByteArray("\x07\x01", 2)), UnknownCommand);
  EXPECT_EQ(c.status(boot, WriteInternal, 0x07810, QByteArray("\x02\x00\x00\x00\x01", 5)), Ok);

  // A damaged packet is not answered.
  Packet p;
  p.command = Hello;
  QByteArray damaged = encode(p);
  damaged[damaged.size() - 1] = char(damaged[damaged.size() - 1] ^ 0x01);
  EXPECT_FALSE(c.askRaw(boot, damaged, 150));

  // Starting the application writes the dump; a repeated GOTO_APP is answered again.
  EXPECT_EQ(c.status(boot, GoToApp), Ok);
  EXPECT_EQ(c.status(boot, GoToApp), Ok);
  EXPECT_FALSE(c.ask(boot, Hello, 0, {}, 150));
  EXPECT_EQ(test::readFile(dump), data + QByteArray(3072, char(0xFF)));
}

TEST(ConverterSim, ARepeatedRequestIsAnsweredFromTheCacheAndALateOneUndoesNothing) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--address", "127.78.0.4", "--boot-delay", "0", "--start-in-boot-loader"}));
  Client c("127.78.0.4"), other("127.78.0.4");
  const quint16 boot = 2008, read = 2007;
  ASSERT_EQ(c.status(boot, Unlock, 0x07800, u16s({0x5A3, 0x1C7, 0xE69})), Ok);

  const QByteArray erase = c.next(Erase, 0x80000, u32(0x800));
  ASSERT_EQ(c.askRaw(boot, erase)->status, Ok);
  const QByteArray data = test::imageBytes(1024, 9);
  ASSERT_EQ(c.status(boot, Write, 0x80000, data), Ok);
  // The ERASE arrives again, late: the same reply comes back and the chunk stays.
  const auto again = c.askRaw(boot, erase);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, Ok);
  // An older request that is no longer expected is not executed at all.
  EXPECT_FALSE(c.askRaw(boot, c.earlier(Erase, 0x80000, u32(0x800), 5), 150));
  // Another updater (another port) cannot change the memory while this one holds the unlock.
  EXPECT_EQ(other.status(boot, Erase, 0x80000, u32(0x800)), Locked);

  // CHECK: the CRC-32 of a range, compared with the expected one.
  auto check = [&](quint32 crc) {
    QByteArray p = u32(1024);
    putU32(p, crc);
    return c.ask(read, Check, 0x80000, p);
  };
  const auto good = check(crc32(data));
  ASSERT_TRUE(good);
  EXPECT_EQ(good->status, Ok);
  EXPECT_EQ(getU32(good->payload, 0), crc32(data));
  const auto bad = check(crc32(data) ^ 1);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, VerifyFailed);
  EXPECT_EQ(getU32(bad->payload, 0), crc32(data));
}

// What a power loss must never leave behind: a firmware start signature over a half-written
// firmware, or a configuration pair of which one image is not verified.
TEST(ConverterSim, ErasingDropsTheSignatureAndTheConfigurationIsTakenOnlyWhenVerified) {
  test::SimProcess sim;
  ASSERT_TRUE(sim.start({"--address", "127.78.0.5", "--boot-delay", "0", "--start-in-boot-loader"}));
  Client c("127.78.0.5");
  const quint16 app = 10000, boot = 2008, read = 2007;
  ASSERT_EQ(c.status(boot, Unlock, 0x07800, u16s({0x5A3, 0x1C7, 0xE69})), Ok);

  const QByteArray firmware = test::imageBytes(1024, 11);
  ASSERT_EQ(c.status(boot, Erase, 0x8000, u32(0x800)), Ok);
  ASSERT_EQ(c.status(boot, Write, 0x8000, firmware), Ok);
  QByteArray css(1, '\x02');
  putU32(css, 0x8000);
  putU32(css, 1024);
  putU32(css, crc32(firmware));
  ASSERT_EQ(c.status(boot, WriteCss, 0x07A00, css), Ok);
  EXPECT_EQ(c.ask(read, Read, 0x07A00, u16s({13}))->payload, css);
  ASSERT_EQ(c.status(boot, Erase, 0x8000, u32(0x800)), Ok);
  EXPECT_EQ(c.ask(read, Read, 0x07A00, u16s({13}))->payload, QByteArray(13, char(0xFF)));

  // The configuration pair: both images written and checked, then one of them changed again.
  auto checked = [&](quint32 at, const QByteArray& image) {
    QByteArray p = u32(quint32(image.size()));
    putU32(p, crc32(image));
    return c.ask(read, Check, at, p)->status;
  };
  const QByteArray params = test::imageBytes(2048, 12), data = test::imageBytes(1024, 13);
  ASSERT_EQ(c.status(boot, Erase, 0x7000, u32(0x800)), Ok);
  ASSERT_EQ(c.status(boot, Erase, 0x80000, u32(0x800)), Ok);
  ASSERT_EQ(c.status(boot, Write, 0x7000, params.left(1024)), Ok);
  ASSERT_EQ(c.status(boot, Write, 0x7400, params.mid(1024)), Ok);
  ASSERT_EQ(c.status(boot, Write, 0x80000, data), Ok);
  EXPECT_EQ(checked(0x7000, params), Ok);
  EXPECT_EQ(checked(0x80000, data), Ok);
  // The record names both images; it goes as soon as either area changes.
  const auto record = [&] { return c.ask(read, Read, 0x07A40, u16s({28}))->payload; };
  EXPECT_EQ(record().left(4), QByteArray("CFG1"));
  EXPECT_EQ(getU32(record(), 12), crc32(params));
  EXPECT_EQ(getU32(record(), 24), crc32(data));
  EXPECT_EQ(c.status(boot, WriteInternal, 0x07A40, QByteArray("\x02\x00", 2)), OutOfRange);
  EXPECT_EQ(c.status(boot, GoToApp), Ok);
  EXPECT_EQ(c.status(app, GoToBoot), Ok);
  QThread::msleep(50);
  ASSERT_EQ(c.status(boot, Unlock, 0x07800, u16s({0x5A3, 0x1C7, 0xE69})), Ok);
  ASSERT_EQ(c.status(boot, Erase, 0x80000, u32(0x800)), Ok);  // the run ends here, half-way
  EXPECT_EQ(record(), QByteArray(28, char(0xFF)));
  EXPECT_EQ(c.status(boot, GoToApp), Ok);
  const QByteArray said = sim.stop();
  EXPECT_TRUE(said.contains("application started, configuration verified\n")) << said.toStdString();
  EXPECT_TRUE(said.contains("application started, configuration not verified\n")) << said.toStdString();
  EXPECT_LT(said.indexOf("configuration verified"), said.indexOf("configuration not verified"));
}

TEST(ConverterSim, LosesAndDelaysTheShareAskedFor) {
  {
    SCOPED_TRACE("half of the datagrams lost each way: about a quarter of the requests answered");
    test::SimProcess sim;
    ASSERT_TRUE(sim.start({"--address", "127.78.0.2", "--start-in-boot-loader", "--drop", "0.5", "--seed", "3"}));
    Client c("127.78.0.2");
    int answered = 0;
    for (int i = 0; i < 200; ++i) answered += c.ask(2008, Hello, 0, {}, 20) ? 1 : 0;
    EXPECT_GT(answered, 24);
    EXPECT_LT(answered, 80);
  }
  {
    SCOPED_TRACE("every reply late");
    test::SimProcess sim;
    ASSERT_TRUE(
        sim.start({"--address", "127.78.0.3", "--start-in-boot-loader", "--delay-share", "1", "--delay-ms", "400"}));
    Client c("127.78.0.3");
    EXPECT_FALSE(c.ask(2008, Hello, 0, {}, 100));
    Client d("127.78.0.3");
    EXPECT_TRUE(d.ask(2008, Hello, 0, {}, 3000));
  }
  {
    SCOPED_TRACE("silent after a number of requests");
    test::SimProcess sim;
    ASSERT_TRUE(sim.start({"--address", "127.78.0.4", "--start-in-boot-loader", "--stop-after", "3"}));
    Client c("127.78.0.4");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(c.ask(2008, Hello));
    EXPECT_FALSE(c.ask(2008, Hello, 0, {}, 150));
  }
}

TEST(ConverterSim, RefusesBadOptions) {
  const struct {
    QStringList args;
    const char* says;
  } cases[] = {
      {{"--address", "10.1.2.3"}, "must be a loopback address"},
      {{"--address", "127.78.0.9", "--drop", "1.5"}, "take a share from 0 to 1"},
      {{"--address", "127.78.0.9", "--boot-port", "0"}, "--boot-port must be a port"},
      {{"--address", "127.78.0.9", "--protections", "1,2"}, "takes three values"},
      {{"--address", "127.78.0.9", "--dump", "0xFFF00:0x200:x.out"}, "inside the 1 MiB memory"},
      {{"--address", "127.78.0.9", "--dump", "0x8000:16"}, "expected start:length:file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(CONVERTER_SIM), c.args);
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 2);
    const QString out = QString::fromUtf8(p.readAll());
    EXPECT_TRUE(out.contains(QString::fromUtf8(c.says))) << out.toStdString();
  }
}

}  // namespace
}  // namespace kv
