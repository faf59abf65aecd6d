/*
 * Defines the named fuzz entry points and the failure path they share. Each target takes raw
 * bytes, feeds them to one reader of the program, and then checks a round-trip or consistency
 * property through `require`, which ends in `fail`. Readers that only accept a path get their
 * input through one scratch folder per process, which `initialize` creates; so call `initialize`
 * before any target runs. `fail` first calls the optional handler that `setFailureHandler`
 * installs, then prints the message and aborts. `kTargets` maps each name to its function, and
 * `findTarget` looks a target up by name.
 */
#include "targets.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "common/intreader.h"
#include "common/text_decode.h"
#include "common/xml.h"
#include "common/xml_wellformed.h"
#include "compiler/bank_decoder.h"
#include "compiler/compiler.h"
#include "compiler/memory_images.h"
#include "job.h"
#include "params/param_set.h"
#include "project/project_xml.h"
#include "text/texts.h"
#include "shell/version_check.h"
#include "project/workspace.h"
#include "simulator.h"
#include "tables/frame_tables.h"
#include "tables/topic_table.h"
#include "update/protocol/protocol.h"

namespace kv::fuzz {

namespace {

// A function-local static, so the handler exists as soon as it is first used, whether by `fail` or
// by `setFailureHandler`, and is shared by every target.
std::function<void(const std::string&)>& failureHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

// Every property check goes through here; a false condition never returns, because `fail` aborts.
void require(bool ok, const std::string& what) {
  if (!ok) fail(what);
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Copies the fuzzer's bytes into a QByteArray, so the readers get their own buffer.
QByteArray bytes(const uint8_t* data, size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The scratch folder of this process: files that a reader only takes by path go there.
QString scratch() {
  // Created on first call and kept for the life of the process, so every target and every run
  // reuses one folder and each file name in it.
  static QTemporaryDir dir;
  return dir.path();
}

// Truncates any earlier file of the same name, so a run never sees bytes from the previous input;
// `name` may hold a subfolder, which must exist already.
QString writeScratch(const QString& name, const QByteArray& content) {
  const QString path = scratch() + u'/' + name;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
    fail("cannot write the scratch file " + utf8(path));
  return path;
}

// The input cut at each line "=====" (several files in one input), at most `parts` pieces.
QList<QByteArray> sections(const QByteArray& in, int parts) {
  // Cuts at most parts - 1 times; the rest, separators included, becomes the last piece. With
  // parts = 5, "A\n=====\nB" gives ["A", "B"], and input with no separator gives one piece holding
  // the whole input.
  QList<QByteArray> out;
  qsizetype from = 0;
  while (out.size() < parts - 1) {
    const qsizetype at = in.indexOf("\n=====\n", from);
    if (at < 0) break;
    out << in.mid(from, at - from);
    // Skips the seven bytes of "\n=====\n", so the newlines on both sides of the separator belong
    // to neither piece.
    from = at + 7;
  }
  out << in.mid(from);
  return out;
}

// --- XML ---------------------------------------------------------------------------------------

bool qtReaderAccepts(const QByteArray& data) {
  // Reads to the end, so an error anywhere in the document counts, not just one in its first
  // tokens.
  QXmlStreamReader reader(data);
  while (!reader.atEnd()) reader.readNext();
  return !reader.hasError();
}

// Checks that each XML entry point agrees with the others on the same bytes.
void xmlLoader(const uint8_t* d, size_t n) {
  const QByteArray data = bytes(d, n);
  // The fast scanner's promise: "surely well-formed" only when the full reader agrees.
  if (xml::surelyWellFormed(data))
    require(qtReaderAccepts(data), "the scanner calls a document well-formed that the XML reader refuses");
  // Runs the loader in both modes; the round-trip check below runs only in strict mode.
  for (bool strict : {false, true}) {
    pugi::xml_document doc;
    QString error;
    const bool ok = xml::loadBytes(doc, data, QStringLiteral("input.xml"), &error, xml::kReadFlags, strict);
    require(ok != !error.isEmpty() || (ok && error.isEmpty()), "a load that fails must say why");
    if (!ok) require(error.contains(QLatin1String("input.xml")), "the message must name the file: " + utf8(error));
    // Serializes, reads back and serializes again; the two outputs must be equal byte for byte, so
    // the writer's output is stable after one pass.
    if (ok && strict) {
      // What the strict reader accepts, the writer writes so that it reads the same.
      const QByteArray once = xml::serialize(doc, false);
      pugi::xml_document again;
      require(xml::loadBytes(again, once, QStringLiteral("again.xml"), &error, xml::kReadFlags, true),
              "the writer wrote what the reader refuses: " + utf8(error));
      require(xml::serialize(again, false) == once, "a document does not read back as it was written");
    }
  }
  // One loader for the project files: the same verdict for every kind.
  ProjectXml a, b;
  const bool okA = parseProjectXml(data, QStringLiteral("a.xml"), ProjectFileKind::ParGen, a);
  const bool okB = parseProjectXml(data, QStringLiteral("a.xml"), ProjectFileKind::Topics, b);
  require(okA == okB, "the project loader decides differently for two kinds of file");
  // The flat form, read in the scan where it can be, is what the tree gives.
  ProjectXml flat;
  const bool okFlat =
      parseProjectXml(data, QStringLiteral("a.xml"), ProjectFileKind::Topics, flat, ProjectXmlForm::Flat);
  require(okFlat == okB, "the flat form and the tree decide differently");
  if (okFlat) {
    xml::FlatXml fromTree;
    xml::flatFromTree(b.doc, fromTree);
    // The sizes are compared first, so the loops below can index both arrays with the same i.
    require(flat.flat.elements.size() == fromTree.elements.size() &&
                flat.flat.attributes.size() == fromTree.attributes.size(),
            "the flat form holds other elements or attributes than the tree");
    for (size_t i = 0; i < fromTree.elements.size(); ++i) {
      const auto& e = flat.flat.elements[i];
      const auto& t = fromTree.elements[i];
      // Compares the links as well as the names and texts, so the flat form must keep the tree's
      // exact element order and structure.
      require(e.name == t.name && e.text == t.text && e.firstChild == t.firstChild && e.nextSibling == t.nextSibling &&
                  e.firstAttribute == t.firstAttribute && e.attributeCount == t.attributeCount,
              "an element of the flat form differs from the tree's");
    }
    for (size_t i = 0; i < fromTree.attributes.size(); ++i)
      require(flat.flat.attributes[i].name == fromTree.attributes[i].name &&
                  flat.flat.attributes[i].value == fromTree.attributes[i].value,
              "an attribute of the flat form differs from the tree's");
  }
}

// --- Integers and texts ------------------------------------------------------------------------

void intAndText(const uint8_t* d, size_t n) {
  const QByteArray data = bytes(d, n);
  const std::string_view view(data.constData(), size_t(data.size()));
  const auto v = readInt(view);
  // The same bytes as a text read the same (for text that is valid UTF-8 both see the same).
  const QString asText = QString::fromUtf8(data);
  // Runs only when the bytes survive a UTF-8 round trip, so any input that is not valid UTF-8 is
  // left out of this comparison.
  if (asText.toUtf8() == data) require(readInt(asText) == v, "readInt differs between bytes and text");
  // Writes the number in decimal and reads it back; for example 42 gives "42", which must read as
  // 42 again.
  if (v) {
    const QByteArray back = QByteArray::number(*v);
    require(readInt(std::string_view(back.constData(), size_t(back.size()))) == v, "a number does not read back");
  }
  // Valid UTF-8 without one of the three marks checked below must decode to the same text under
  // either single-byte fallback.
  for (auto fallback : {SingleByteFallback::Latin1, SingleByteFallback::Windows1252}) {
    const QString t = decodeText(data, fallback);
    if (!data.startsWith("\xEF\xBB\xBF") && !data.startsWith("\xFF\xFE") && !data.startsWith("\xFE\xFF") &&
        asText.toUtf8() == data)
      require(t == asText, "valid UTF-8 without a byte-order mark must read as UTF-8");
  }
}

// --- Language files ----------------------------------------------------------------------------

void languageFile(const uint8_t* d, size_t n) {
  const QByteArray data = bytes(d, n);
  // Builds the table before the file is applied, so the applied texts fill a complete table.
  TextTable table;
  table.build();
  applyLanguageText(table, decodeLanguageText(data));
  // The table written as a language file reads back to the same table.
  const QByteArray once = writeLanguageText(table);
  TextTable again;
  again.build();
  applyLanguageText(again, decodeLanguageText(once));
  require(writeLanguageText(again) == once, "a written language file does not read back as it was");
  const QString path = writeScratch(QStringLiteral("Fuzz.lng"), data);
  QString error;
  TextTable fromFile;
  fromFile.build();
  // Reading by path must succeed for any bytes at all; a file that exists is never refused.
  require(Read_Language_File(fromFile, path, &error), "a language file that exists cannot be read: " + utf8(error));
}

// --- The settings file -------------------------------------------------------------------------

void settingsFile(const uint8_t* d, size_t n) {
  Workspace ws;
  // Points the workspace at the scratch folder, where the input was just written as Kolvane.xml.
  ws.Exe_Path = scratch();
  writeScratch(QStringLiteral("Kolvane.xml"), bytes(d, n));
  ws.readSettings();
  QString error;
  require(ws.Save_Setting(&error), "the settings cannot be saved: " + utf8(error));
  QFile f1(ws.settingsFile());
  require(f1.open(QIODevice::ReadOnly), "the saved settings are gone");
  const QByteArray once = f1.readAll();
  f1.close();
  Workspace again;
  again.Exe_Path = scratch();
  // A non-empty result from readSettings counts as a refusal here; a file that Save_Setting wrote
  // must give none.
  require(again.readSettings().isEmpty(), "the program's own settings file is refused");
  require(again.Save_Setting(&error), "the settings cannot be saved: " + utf8(error));
  QFile f2(again.settingsFile());
  require(f2.open(QIODevice::ReadOnly), "the saved settings are gone");
  // Both saves must give the same bytes, so saving, reading and saving again is stable.
  require(f2.readAll() == once, "the settings do not read back as they were written");
}

// --- ParGen.xml --------------------------------------------------------------------------------

void parGen(const uint8_t* d, size_t n) {
  ParamSet p;
  QString error;
  // A refusal ends the run, but only once its error text is non-empty.
  if (!parseParGen(bytes(d, n), QStringLiteral("ParGen.xml"), p, &error)) {
    require(!error.isEmpty(), "a refused ParGen.xml must say why");
    return;
  }
  const QByteArray once = serializeParGen(p);
  ParamSet q;
  require(parseParGen(once, QStringLiteral("ParGen.xml"), q, &error),
          "the written ParGen.xml is refused: " + utf8(error));
  require(serializeParGen(q) == once, "ParGen.xml does not read back as it was written");
}

// --- The three table files ---------------------------------------------------------------------

template <typename Tables, typename Read, typename Serialize>
void tableFile(const uint8_t* d, size_t n, const char* name, Read read, Serialize serialize) {
  // The first read may report anything, so its report is dropped; what it did read is serialized
  // and must then read back complete and unchanged.
  const QString path = writeScratch(QString::fromLatin1(name), bytes(d, n));
  Tables t;
  const LoadReport r = read(path, t);
  (void)r;
  const QByteArray once = serialize(t);
  const QString path2 = writeScratch(QStringLiteral("again-") + QLatin1String(name), once);
  Tables u;
  const LoadReport r2 = read(path2, u);
  require(r2.complete, std::string("the written ") + name + " is refused: " + utf8(r2.problem));
  require(serialize(u) == once, std::string(name) + " does not read back as it was written");
}

// These wrappers give `tableFile` default-constructible types that start with the receive or send
// layout.
struct ReceiveTable {
  Table t{receiveLayout()};
};
struct SendTable {
  Table t{sendLayout()};
};

void topicFile(const uint8_t* d, size_t n) {
  tableFile<TopicTables>(
      d, n, "MQTT_Set_Topic.xml", [](const QString& p, TopicTables& t) { return readTopicFile(p, t, kv::textTable()); },
      [](const TopicTables& t) { return serializeTopicFile(t); });
}
void receiveFile(const uint8_t* d, size_t n) {
  tableFile<ReceiveTable>(
      d, n, "J1939_Rec_Frames.xml",
      [](const QString& p, ReceiveTable& t) { return readReceiveFile(p, t.t, kv::textTable()); },
      [](const ReceiveTable& t) { return serializeReceiveFile(t.t); });
}
void sendFile(const uint8_t* d, size_t n) {
  tableFile<SendTable>(
      d, n, "J1939_Send_Frames.xml",
      [](const QString& p, SendTable& t) { return readSendFile(p, t.t, kv::textTable()); },
      [](const SendTable& t) { return serializeSendFile(t.t); });
}

// --- The whole compiler ------------------------------------------------------------------------

// Input: ParGen.xml, MQTT_Set_Topic.xml, J1939_Rec_Frames.xml, J1939_Send_Frames.xml and a
// certificate file Certificates/cert.pem, separated by lines "=====". A missing or empty part is
// a file that does not exist.
void compiler(const uint8_t* d, size_t n) {
  // At most five pieces, in the order stated above; anything after a fifth separator stays in the
  // certificate piece.
  const QList<QByteArray> parts = sections(bytes(d, n), 5);
  const QString certificates = scratch() + QStringLiteral("/Certificates");
  QDir().mkpath(certificates);
  // Removes the previous run's certificate, so a run whose certificate piece is empty or missing
  // sees no file.
  QFile::remove(certificates + QStringLiteral("/cert.pem"));
  if (parts.size() > 4 && !parts[4].isEmpty()) writeScratch(QStringLiteral("Certificates/cert.pem"), parts[4]);
  ProjectFiles files;
  files.Certificates_Path = certificates;
  ConfigurationCompiler c(files, kv::textTable());
  const ProjectFileKind kinds[] = {ProjectFileKind::ParGen, ProjectFileKind::Topics, ProjectFileKind::ReceiveFrames,
                                   ProjectFileKind::SendFrames};
  for (int i = 0; i < 4; ++i) {
    const QByteArray part = i < parts.size() ? parts[i] : QByteArray();
    // A missing or empty piece is passed as absent, not as an empty file.
    c.useBytes(kinds[i], part, !part.isEmpty());
  }
  QString error;
  if (!c.Compile_Project(&error)) {
    require(!error.isEmpty(), "a refused compilation must say why");
    return;
  }
  const QByteArray b1 = c.bank1(), b2 = c.bank2();
  // Any image that the compiler accepts must pass the bank checks with no problem reported.
  const BankReport report = inspectBanks(b1, &b2);
  require(report.problems.isEmpty(), "a compiled image fails the image checks: " + utf8(report.problems.join(u'\n')));
}

// --- The bank decoder --------------------------------------------------------------------------

// Input: the parameter image (2048 bytes) and the data image after it; a shorter input is the
// parameter image alone.
void bankDecoder(const uint8_t* d, size_t n) {
  const QByteArray data = bytes(d, n);
  const QByteArray b1 = data.left(kParamBlockSize);
  // An input of kParamBlockSize bytes or fewer is decoded as the parameter image alone, with no
  // data image.
  if (data.size() <= kParamBlockSize) {
    const BankReport r = inspectBanks(b1, nullptr);
    (void)r.toText();
    return;
  }
  // A short input stands for a data image of full frame tables with its bytes at the MQTT area,
  // so that the fuzzer reaches the pointers without writing 32 KB of frames first.
  QByteArray b2 = data.mid(kParamBlockSize);
  // Fills with 0xFF bytes in front, so the fuzzed bytes start exactly at kFrameTablesSize; 100
  // bytes of input become an image of kFrameTablesSize + 100 bytes.
  if (b2.size() < kFrameTablesSize) b2.prepend(QByteArray(kFrameTablesSize, char(0xFF)));
  const BankReport r = inspectBanks(b1, &b2, InspectOptions{true});
  const QString text = r.toText();
  const QByteArray json = QJsonDocument(r.toJson()).toJson(QJsonDocument::Compact);
  // The report grows with the image, never with how often its pointers lead to the same bytes.
  const qsizetype limit = 64 * (b1.size() + b2.size()) + (1 << 20);
  require(text.size() < limit && json.size() < limit, "the report is out of proportion to the images");
}

// --- The version answer ------------------------------------------------------------------------

void versionAnswer(const uint8_t* d, size_t n) {
  const QString answer = QString::fromUtf8(bytes(d, n));
  const bool newer = answerNamesNewerVersion(answer);
  // A newer version may be reported only for text that answerIsVersionAnswer accepts.
  if (newer) require(answerIsVersionAnswer(answer), "a newer version from an answer the server never gives");
  const int v = Conv_Version(answer);
  // Every answer, however malformed, must give a value from -1 to 9999.
  require(v >= -1 && v <= 9999, "a version number outside four digits");
}

// --- The updater -------------------------------------------------------------------------------

// "@SCRATCH@" in the input stands for the scratch folder, which holds image.bin (64 bytes).
void updaterJob(const uint8_t* d, size_t n) {
  // The static initializer writes image.bin of 64 bytes only on the first call; the comma
  // expression makes the write the initialization of a bool.
  static const bool image = (writeScratch(QStringLiteral("image.bin"), QByteArray(64, char(0x5A))), true);
  (void)image;
  QByteArray input = bytes(d, n);
  // Replaces every placeholder, so a job can name the scratch image by an absolute path.
  input.replace("@SCRATCH@", scratch().toUtf8());
  const QString path = writeScratch(QStringLiteral("Ethernet_Update.xml"), input);
  updater::Job job;
  QString error;
  // On refusal, the message must name the job file.
  if (!updater::readJob(path, &job, &error)) {
    require(error.contains(QLatin1String("Ethernet_Update.xml")), "a refused job must name its file: " + utf8(error));
    return;
  }
  // An accepted job holds from one to kMaxOperations operations, and each image is non-empty and
  // lies wholly inside its bank.
  require(!job.operations.empty() && int(job.operations.size()) <= updater::kMaxOperations,
          "a job with too many operations");
  for (const auto& op : job.operations)
    require(!op.image.isEmpty() && proto::inBank(op.bankType, op.start, quint32(op.image.size())),
            "an image outside its bank");
}

void updaterDatagram(const uint8_t* d, size_t n) {
  const QByteArray data = bytes(d, n);
  const auto p = proto::decode(data);
  if (p) {
    // A decoded packet must survive encoding and decoding again with all five fields unchanged.
    const auto again = proto::decode(proto::encode(*p));
    require(again && again->command == p->command && again->status == p->status && again->sequence == p->sequence &&
                again->address == p->address && again->payload == p->payload,
            "a packet does not survive encoding");
    (void)proto::commandName(p->command);
    (void)proto::statusText(p->status);
  }
  const QString shown = proto::plainText(data);
  // Checks the printable form of any datagram: at most 64 characters, every one printable.
  require(shown.size() <= 64, "the converter's text is shown longer than its limit");
  for (QChar c : shown) require(c.isPrint(), "the converter's text is shown with a control character");
}

// Input: datagrams, each as a port selector byte (0 application, 1 boot, 2 read), a length byte
// and that many bytes; the converter starts in its boot loader.
void simulatorDatagrams(const uint8_t* d, size_t n) {
  sim::Options o;
  o.startInBootLoader = true;
  o.bootDelayMs = 0;
  sim::Simulator s(o);
  const int ports[] = {o.appPort, o.bootPort, o.readPort};
  size_t at = 0;
  // Stops once fewer than two bytes remain, since each datagram needs its port and length bytes.
  while (at + 2 <= n) {
    const int port = ports[d[at] % 3];
    // Clamps the length to the bytes that are left, so a final datagram that claims 10 bytes with
    // only 5 left takes those 5.
    const size_t len = std::min<size_t>(d[at + 1], n - at - 2);
    QByteArray body = bytes(d + at + 2, len);
    at += 2 + len;
    // Most inputs should pass the CRC: the bytes are the packet without it, the CRC appended.
    if (body.size() >= proto::kHeaderSize - 2) {
      const auto p = proto::decode(body);
      // Rebuilds an undecodable body of at least 8 bytes as a packet: command from byte 0,
      // sequence from bytes 2 and 3, address from bytes 4 to 7 reduced modulo kMemorySize +
      // 0x1000, and payload from byte 8 on, at most kMaxPayload bytes.
      if (!p && body.size() >= 8) {
        proto::Packet q;
        q.command = quint8(body[0]);
        q.sequence = quint16(proto::getU16(body, 2));
        q.address = proto::getU32(body, 4) % (proto::kMemorySize + 0x1000);
        q.payload = body.mid(8);
        if (q.payload.size() > proto::kMaxPayload) q.payload.truncate(proto::kMaxPayload);
        body = proto::encode(q);
      }
    }
    s.receiveDatagram(port, body);
  }
  // However the datagrams went, the converter's memory must keep the size it started with.
  require(s.memory().size() == qsizetype(proto::kMemorySize), "the converter's memory changed size");
}

// The names here are the values that findTarget matches; each entry point appears once.
const Target kTargets[] = {
    {"xml", xmlLoader},
    {"int_text", intAndText},
    {"language", languageFile},
    {"settings", settingsFile},
    {"pargen", parGen},
    {"topics", topicFile},
    {"receive_frames", receiveFile},
    {"send_frames", sendFile},
    {"compiler", compiler},
    {"bank_decoder", bankDecoder},
    {"version_answer", versionAnswer},
    {"updater_job", updaterJob},
    {"updater_datagram", updaterDatagram},
    {"simulator", simulatorDatagrams},
};

}  // namespace

std::span<const Target> targets() { return kTargets; }

// Linear search by exact name; an unknown name gives nullptr.
const Target* findTarget(const std::string& name) {
  for (const Target& t : kTargets)
    if (name == t.name) return &t;
  return nullptr;
}

// Builds the text table that several targets read, and creates the scratch folder before the first
// run.
void initialize() {
  Build_Text_Table();
  (void)scratch();
}

// Calls the installed handler first, if one is set, then prints the message and aborts the
// process.
void fail(const std::string& what) {
  if (failureHandler()) failureHandler()(what);
  std::fprintf(stderr, "fuzz target: %s\n", what.c_str());
  std::abort();
}

void setFailureHandler(std::function<void(const std::string&)> handler) { failureHandler() = std::move(handler); }

}  // namespace kv::fuzz
