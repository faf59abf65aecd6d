/*
 * ProjectFolder writes the XML files of a project into a temporary directory: ParGen.xml as child
 * elements, and MQTT_Set_Topic.xml and the two J1939 frame files as attribute rows. Values pass
 * through xmlEscape, and compiler() hands the folder's path to ConfigurationCompiler.
 * compileImages and compiled report a failed Compile_Project through a non-fatal EXPECT, so the
 * test goes on with whatever the compiler holds. le, area, textAt and hex then read the compiled
 * bytes, and textAt maps a device pointer back into the MQTT area.
 */
#pragma once
// A project folder written by a test, and small readers of the compiled images.
#include <QDir>
#include <QString>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "compiler/compiler.h"
#include "support/test_support.h"

namespace kv::test {

using Attrs = std::vector<std::pair<const char*, QString>>;

// CR and LF become character references because an XML parser turns raw line breaks in attribute
// values into spaces. The apostrophe is left alone, since rowXml always quotes values with double
// quotes.
inline QString xmlEscape(const QString& s) {
  QString o;
  for (QChar c : s) {
    switch (c.unicode()) {
      case '&': o += u"&amp;"; break;
      case '<': o += u"&lt;"; break;
      case '>': o += u"&gt;"; break;
      case '"': o += u"&quot;"; break;
      case '\r': o += u"&#13;"; break;
      case '\n': o += u"&#10;"; break;
      default: o += c;
    }
  }
  return o;
}

// Attributes are written in vector order, with duplicates kept as given; for example {{"QoS",
// "1"}} gives <row QoS="1"/>.
inline QString rowXml(const Attrs& attrs, const char* element = "row") {
  QString r = QStringLiteral("<%1").arg(QLatin1String(element));
  for (const auto& [k, v] : attrs) r += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(k), xmlEscape(v));
  return r + QStringLiteral("/>");
}

class ProjectFolder {
 public:
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.file(name); }

  // Each key becomes an element whose text is its escaped value. An empty list still writes an
  // empty Par_Gen root.
  void parGen(const Attrs& keys) {
    QString x = QStringLiteral("<Par_Gen>");
    for (const auto& [k, v] : keys) x += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(k), xmlEscape(v));
    x += QStringLiteral("</Par_Gen><!--SW_VERSION = 1.104-->");
    writeFile(file("ParGen.xml"), x.toUtf8());
  }
  // allowCrLf is written unescaped as the Option_Allow_CR_LF text.
  void topics(const std::vector<Attrs>& pub, const std::vector<Attrs>& sub, const QString& allowCrLf = "N") {
    QString x = QStringLiteral("<MQTT_Set_Topic><MQTT_Publish>");
    for (const Attrs& r : pub) x += rowXml(r);
    x += QStringLiteral("</MQTT_Publish><MQTT_Subscribe>");
    // The row is taken by value so that the defaults added below never change the caller's rows.
    for (Attrs r : sub) {
      // A subscription row that the topic window can read holds these two, even if nothing
      // compiles them.
      for (const char* required : {"Retained", "Mnemonic"})
        if (std::none_of(r.begin(), r.end(), [&](const auto& kv) { return std::string_view(kv.first) == required; }))
          r.push_back({required, QString::fromLatin1(required[0] == 'R' ? "N" : "")});
      x += rowXml(r);
    }
    x += QStringLiteral(
             "</MQTT_Subscribe><MQTT_Options><Option_Allow_CR_LF>%1</Option_Allow_CR_LF></MQTT_Options>"
             "</MQTT_Set_Topic><!--SW_VERSION = 1.104-->")
             .arg(allowCrLf);
    writeFile(file("MQTT_Set_Topic.xml"), x.toUtf8());
  }
  void frames(const char* fileName, const char* rootName, const std::vector<Attrs>& rows) {
    QString x = QStringLiteral("<%1>").arg(QLatin1String(rootName));
    for (const Attrs& r : rows) x += rowXml(r);
    x += QStringLiteral("</%1><!--SW_VERSION = 1.104-->").arg(QLatin1String(rootName));
    writeFile(file(QLatin1String(fileName)), x.toUtf8());
  }
  void receive(const std::vector<Attrs>& rows) { frames("J1939_Rec_Frames.xml", "Receive_J1939", rows); }
  void send(const std::vector<Attrs>& rows) { frames("J1939_Send_Frames.xml", "Transmit_J1939", rows); }
  void certificate(const QString& name, const QByteArray& data) { writeFile(file("Certificates/" + name), data); }

  // Each call builds a new compiler over the folder's path.
  ConfigurationCompiler compiler() const { return ConfigurationCompiler(ProjectFiles::inFolder(path()), textTable()); }

 private:
  TempDir dir_;
};

// Compiles `p`; the test fails when the compilation does.
inline std::pair<QByteArray, QByteArray> compileImages(const ProjectFolder& p) {
  ConfigurationCompiler c = p.compiler();
  QString error;
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
  // The banks are returned even after a failed compilation, so later checks may see partial or
  // empty images.
  return {c.bank1(), c.bank2()};
}

// Reads width bytes at off as little-endian through getLE, with no bounds check, so off + width
// must lie within b; for example hex("80 25 00 00") at 0 gives 9600.
inline uint32_t le(const QByteArray& b, int off, int width = 4) {
  return getLE(reinterpret_cast<const uint8_t*>(b.constData()) + off, width);
}

// The MQTT area of a data image, and a text it points to.
inline QByteArray area(const QByteArray& bank2) { return bank2.mid(kFrameTablesSize); }
// The pointer minus kMqttAreaDeviceAddress is the offset in the area; for example 0x880DD against
// an area at 0x88000 is offset 0xDD. The text runs up to the first zero byte.
inline QByteArray textAt(const QByteArray& area, uint32_t pointer) {
  const int off = int(pointer - kMqttAreaDeviceAddress);
  return QByteArray(area.constData() + off);
}

// The project compiled in memory; a compile error fails the test.
inline ConfigurationCompiler compiled(const ProjectFolder& p) {
  ConfigurationCompiler c = p.compiler();
  QString error;
  EXPECT_TRUE(c.Compile_Project(&error)) << error.toStdString();
  return c;
}

// All spaces are removed before decoding, so the groups may have any even width, as in "0004F018
// 6400".
inline QByteArray hex(const char* spaced) { return QByteArray::fromHex(QByteArray(spaced).replace(' ', "")); }

}  // namespace kv::test
