#pragma once
// A simulated converter for the device updater: the application and boot loader ports of the
// update protocol over a 1 MiB memory map, with packets dropped or delayed on request.
#include <array>
#include <deque>
#include <optional>
#include <random>
#include <vector>

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include "update/protocol/protocol.h"

class QUdpSocket;

namespace kv::sim {

struct Options {
  QHostAddress address{QHostAddress::LocalHost};
  quint16 appPort = 10000, bootPort = 2008, readPort = 2007;
  quint32 protectionAddress = 0x07800;
  std::array<quint16, 3> protections{0x5A3, 0x1C7, 0xE69};
  double drop = 0;        // share of datagrams lost, each way
  double delayShare = 0;  // share of replies sent late
  int delayMs = 0;
  quint32 seed = 1;
  int bootDelayMs = 300;  // the restart into the boot loader takes this long
  bool startInBootLoader = false;
  int stopAfter = -1;  // answer no more after this many requests (-1: never stop)
  bool corruptReads = false;
  // Faults of a converter that does not keep to the protocol, for the updater's tests:
  bool executeRepeats = false;            // no reply cache: a repeated request is executed again
  std::optional<quint32> ignoreWriteAt;   // a WRITE at this address is acknowledged, not stored
  int replayEraseAfter = -1;              // the last ERASE arrives once more after this many WRITEs
  QByteArray hello = "GW52807 BOOT 1.0";  // the boot loader's identification text
  bool verbose = false;
  struct Dump {
    quint32 start, length;
    QString file;
  };
  std::vector<Dump> dumps;  // written whenever the application starts, and at the end
};

class Simulator : public QObject {
  Q_OBJECT
 public:
  explicit Simulator(Options options, QObject* parent = nullptr);
  // Binds the three ports. False with the reason when one cannot be bound.
  bool start(QString* error);
  // Writes every dump file. False with the reason of the first failure.
  bool writeDumps(QString* error);
  const QByteArray& memory() const { return memory_; }
  // Handles one datagram as if it had arrived on `port` from 127.0.0.1:`fromPort`, without any
  // socket (the reply goes nowhere): the fuzzing harness drives the converter's side this way.
  void receiveDatagram(int port, const QByteArray& datagram, quint16 fromPort = 40000) {
    process(nullptr, port, datagram, QHostAddress(QHostAddress::LocalHost), fromPort);
  }

 private:
  enum class Mode { Application, Restarting, BootLoader };
  void receive(QUdpSocket* socket, int port);
  void process(QUdpSocket* socket, int port, const QByteArray& datagram, const QHostAddress& from, quint16 fromPort);
  bool newerThanLast(quint16 sequence) const;
  proto::Packet handle(int port, const proto::Packet& req, bool* answer);
  // The steps of handle(), by port and command.
  proto::Packet handleApplication(const proto::Packet& req, bool* answer);
  proto::Packet handleRead(const proto::Packet& req);
  proto::Packet check(const proto::Packet& req);
  proto::Packet handleBootLoader(const proto::Packet& req);
  quint8 changeMemory(const proto::Packet& req);
  quint8 erase(const proto::Packet& req);
  quint8 write(quint32 address, const QByteArray& data, bool flash);
  void reply(QUdpSocket* socket, const QHostAddress& to, quint16 port, const proto::Packet& p);
  bool chance(double share);

  Options o_;
  QByteArray memory_;
  Mode mode_;
  bool unlocked_ = false;
  // The updater that unlocked the boot loader (its address and port): only its requests change
  // memory, and only in the order of their sequence numbers.
  QHostAddress owner_;
  quint16 ownerPort_ = 0;
  quint16 lastSequence_ = 0;
  // The last replies, to answer a repeated request without executing it again.
  struct Cached {
    QHostAddress from;
    quint16 fromPort, port;
    QByteArray request, reply;
  };
  std::deque<Cached> cache_;
  // Whether the parameter and data images hold verified content since their last change.
  bool parameterVerified_ = false, dataVerified_ = false;
  QByteArray parameterPart_, dataPart_;  // start, length and CRC-32 of each verified image
  // The last ERASE as it arrived, for the replay fault.
  struct Replay {
    QUdpSocket* socket = nullptr;
    QByteArray datagram;
    QHostAddress from;
    quint16 fromPort = 0;
    int writesSince = 0;
    bool done = false;
  } replay_;
  int requests_ = 0;
  QUdpSocket *app_ = nullptr, *boot_ = nullptr, *read_ = nullptr;
  std::mt19937 rng_;
};

}  // namespace kv::sim
