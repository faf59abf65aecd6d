#pragma once
// The job file Ethernet_Update.xml as the device updater reads it. The whole job is checked, and
// every image read, before the first packet goes to the converter.
#include <array>
#include <vector>

#include <QByteArray>
#include <QString>

namespace kv::updater {

struct JobOperation {
  int number = 0;  // 1-based, as messages name it
  QString protectionEnabled;
  bool goToBootBefore = false, goToAppBefore = false;
  quint32 address = 0;  // the converter for this operation
  QString addressText;
  quint16 port = 0, portSec = 0;
  bool eraseMemory = false;
  QString fileName;
  QByteArray image;
  quint32 start = 0;
  int memoryType = 0, bankType = 0;
  bool readBack = false;
  bool writeCss = false;
  quint32 cssAddress = 0;
  quint8 cssCommand = 0;
  bool writeInternalData = false;
  quint32 widAddress = 0;
  quint8 widCommand = 0;
  QByteArray widData;
  bool goToAppAfter = false;
};

struct Job {
  QString title;
  quint32 address = 0;
  QString addressText;
  quint16 applicationPort = 0, bootPort = 0, bootPortSec = 0;
  quint32 protectionAddress = 0;
  std::array<quint16, 3> protections{};
  std::vector<JobOperation> operations;
};

// Limits of a job: each image is at most the converter's memory and fits its bank, so with these
// a job never holds more than kMaxOperations MiB of images.
inline constexpr int kMaxOperations = 16;
inline constexpr qint64 kMaxJobFileSize = 1 << 20;

// Reads and checks the job at `path`, reading every image it names. On the first fault returns
// false with a sentence naming the element (and the operation) at fault.
bool readJob(const QString& path, Job* job, QString* error);

}  // namespace kv::updater
