/*
 * Decodes the two memory images for the converter into named fields for a text or JSON report, and
 * records every inconsistency as a problem line instead of stopping. The first image is the
 * parameter block. The second is the data image: a receive and a send frame table, followed by the
 * MQTT area. inspectBanks drives a Decoder, and parameters must run before data, because it stores
 * the frame counts that split each table into decoded records and records that must be empty.
 * Pointers in the MQTT area are device addresses; they are moved onto the area and checked to land
 * inside it before any byte is read. Each text is decoded once per offset, and the total shown is
 * capped at the area size.
 */
#include "compiler/bank_decoder.h"

#include <QHash>
#include <QJsonArray>

#include "compiler/memory_images.h"
#include "compiler/mqtt_area.h"

namespace kv {

namespace {

// Uppercase hex, zero-padded on the left; 0x1A at width 4 gives "001A". A longer value keeps all
// its digits.
QString hexDigits(uint32_t v, int width) { return QString::number(v, 16).toUpper().rightJustified(width, u'0'); }
QString hex32(uint32_t v) { return QStringLiteral("0x") + hexDigits(v, 8); }

// A text as a person reads it on one line: quoted, control characters escaped.
QString quoted(const QString& s) {
  QString o = QStringLiteral("\"");
  for (QChar c : s) {
    if (c == u'\r') o += QLatin1String("\\r");
    else if (c == u'\n') o += QLatin1String("\\n");
    else if (c == u'\t') o += QLatin1String("\\t");
    else if (c == u'"') o += QLatin1String("\\\"");
    else if (c == u'\\') o += QLatin1String("\\\\");
    else if (c.unicode() < 0x20) o += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else o += c;
  }
  return o + u'"';
}

// Only the length of a secret is shown, never its bytes.
QString hidden(qsizetype bytes) { return QStringLiteral("<hidden: %1 bytes>").arg(bytes); }

// In a DecodedField, the second member is the value written to JSON and the third is the text
// shown in the report.
DecodedField number(const QString& name, uint32_t v) { return {name, double(v), QString::number(v)}; }
DecodedField hexNumber(const QString& name, uint32_t v) { return {name, double(v), hex32(v)}; }
DecodedField text(const QString& name, const QString& t) { return {name, t, quoted(t)}; }
// For example, "2 (FLOAT)", or just "7" when the code has no meaning.
DecodedField named(const QString& name, uint32_t v, const QString& meaning) {
  return {name, double(v), meaning.isEmpty() ? QString::number(v) : QStringLiteral("%1 (%2)").arg(v).arg(meaning)};
}

QString dotted(const uint8_t* p) { return QStringLiteral("%1.%2.%3.%4").arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3]); }

// Bytes up to the first 0 of a fixed-size block text (one byte per character).
QString blockText(const uint8_t* p, int size) {
  int n = 0;
  while (n < size && p[n]) ++n;
  return QString::fromLatin1(reinterpret_cast<const char*>(p), n);
}

QString flagNames(uint8_t flags, bool send) {
  QStringList names;
  if (send) {
    if (flags & frame_flags::Tx_Always) names << QStringLiteral("send");
    if (flags & frame_flags::Tx_On_Request) names << QStringLiteral("on request");
    if (flags & frame_flags::Tx_On_Data_Change) names << QStringLiteral("on data change");
    if (flags & frame_flags::Tx_On_Timer) names << QStringLiteral("on timer");
  } else if (flags & frame_flags::Rx_On_Request) {
    names << QStringLiteral("on request");
  }
  return names.join(QLatin1String(", "));
}

QString typeName(uint32_t code) {
  static const char* const names[] = {"STRING", "INT", "FLOAT", "BASE64", "SINT"};
  // A code of 5 or more gives an empty name, so named shows just the number.
  return code < 5 ? QLatin1String(names[code]) : QString();
}

QString optionNames(uint32_t o) {
  QStringList n;
  // For example, options 5 give "on change, on timer".
  if (o & 1) n << QStringLiteral("on change");
  if (o & 2) n << QStringLiteral("on command");
  if (o & 4) n << QStringLiteral("on timer");
  return n.join(QLatin1String(", "));
}

namespace H = mqtt_header;

class Decoder {
 public:
  Decoder(BankReport& r, const InspectOptions& o) : r_(r), o_(o) {}

  void parameters(const QByteArray& b1) {
    // A short image is reported and not decoded, and the counts stay unknown. A long image is
    // reported, and its first kParamBlockSize bytes are decoded.
    r_.bank1Size = int(b1.size());
    if (b1.size() != kParamBlockSize) {
      r_.problems << QStringLiteral("The parameter image holds %1 bytes; it must hold exactly %2.")
                         .arg(b1.size())
                         .arg(kParamBlockSize);
      if (b1.size() < kParamBlockSize) return;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(b1.constData());
    for (const ParamFieldDef& d : paramFieldDefs()) parameterField(d, p + d.offset);
    checkParameterBlock(p);
    // These counts are kept for data(). Without them, data() treats both counts as 0, so any
    // non-empty frame record is reported.
    rxCount_ = getLE(p + pb::Rx_Frame_Count, 4);
    txCount_ = getLE(p + pb::Tx_Frame_Count, 4);
    haveCounts_ = true;
  }

  void data(const QByteArray& b2) {
    r_.bank2Size = int(b2.size());
    // An oversized image is only reported; decoding below goes on up to the capacity.
    if (b2.size() > kDataImageCapacity)
      r_.problems << QStringLiteral("The data image holds %1 bytes; the converter has room for %2.")
                         .arg(b2.size())
                         .arg(kDataImageCapacity);
    if (b2.size() < kFrameTablesSize + int(kMqttPoolStart)) {
      r_.problems
          << QStringLiteral(
                 "The data image holds %1 bytes; it must hold at least %2 (the two frame tables and the MQTT header).")
                 .arg(b2.size())
                 .arg(kFrameTablesSize + int(kMqttPoolStart));
      // When the frame tables fit but the MQTT header does not, the frames are still decoded, and
      // the size test below skips the MQTT area.
      if (b2.size() < kFrameTablesSize) return;
    }
    const auto* p = reinterpret_cast<const uint8_t*>(b2.constData());
    frames(p, false, haveCounts_ ? rxCount_ : 0, r_.receiveFrames);
    // The send table follows the receive table directly, kFrameTableSize bytes on.
    frames(p + kFrameTableSize, true, haveCounts_ ? txCount_ : 0, r_.sendFrames);
    // Bytes beyond the converter's room are named above and not decoded.
    const qsizetype used = std::min<qsizetype>(b2.size(), kDataImageCapacity);
    if (used >= kFrameTablesSize + int(kMqttPoolStart))
      mqttArea(p + kFrameTablesSize, uint32_t(used - kFrameTablesSize));
  }

 private:
  void parameterField(const ParamFieldDef& d, const uint8_t* f) {
    const QString name = QLatin1String(d.name);
    switch (d.kind) {
      case ParamFieldKind::U8: r_.parameters << number(name, f[0]); break;
      case ParamFieldKind::U16: r_.parameters << number(name, getLE(f, 2)); break;
      case ParamFieldKind::U32:
        // Among the 32-bit fields, addresses (names ending in _Add), the checksum and
        // J1939_Options are shown in hex; the rest are shown in decimal.
        if (name.endsWith(QLatin1String("_Add")) || name == QLatin1String("Checksum") ||
            name == QLatin1String("J1939_Options"))
          r_.parameters << hexNumber(name, getLE(f, 4));
        else r_.parameters << number(name, getLE(f, 4));
        break;
      case ParamFieldKind::Address:
      case ParamFieldKind::Packed: {
        // Both kinds are shown as four dotted decimal bytes, first byte first.
        const QString t = dotted(f);
        r_.parameters << DecodedField{name, t, t};
        break;
      }
      case ParamFieldKind::Text: r_.parameters << textParameter(name, d, f); break;
    }
  }

  DecodedField textParameter(const QString& name, const ParamFieldDef& d, const uint8_t* f) const {
    if (d.offset == pb::GSM_Config) return gsmConfig(name, blockText(f, d.size));
    if (d.offset == pb::WiFi_Password && !o_.showSecrets) {
      const QString t = blockText(f, d.size);
      // The JSON value hides the password even when it is empty. The text shows "" for an empty
      // password, so it can be seen that none is set.
      return DecodedField{name, hidden(t.size()), t.isEmpty() ? QStringLiteral("\"\"") : hidden(t.size())};
    }
    return text(name, blockText(f, d.size));
  }

  // The modem's settings, one per line; PINs and passwords hidden unless secrets are shown.
  DecodedField gsmConfig(const QString& name, const QString& config) const {
    // A trailing CRLF leaves an empty last piece, which is dropped. For example,
    // "APN=x\r\nPIN=1234\r\n" gives two lines, the second shown as "PIN=<hidden: 4 bytes>". A bare
    // "PIN=" line is left as it is.
    QStringList lines = config.split(QLatin1String("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (!o_.showSecrets)
      for (QString& l : lines)
        for (const char* key : {"PIN=", "PIN2=", "PASSWORD=", "PASSWORD2="})
          if (l.startsWith(QLatin1String(key)) && l.size() > int(strlen(key)))
            l = QLatin1String(key) + hidden(l.size() - qsizetype(strlen(key)));
    QString shown;
    // The shown text starts with a newline, which fieldLine takes as a list of lines.
    for (const QString& l : lines) shown += QLatin1String("\n    ") + l;
    return DecodedField{name, QJsonArray::fromStringList(lines), shown};
  }

  // The checksum and the table addresses the converter expects.
  void checkParameterBlock(const uint8_t* p) {
    // The stored checksum is compared with paramBlockChecksum over the same bytes.
    const uint32_t stored = getLE(p + pb::Checksum, 4), computed = paramBlockChecksum(p);
    if (stored != computed)
      r_.problems << QStringLiteral("The checksum of the parameter block is %1, but its bytes add up to %2.")
                         .arg(hex32(stored), hex32(computed));
    auto expect = [&](int off, const char* field, uint32_t want) {
      const uint32_t v = getLE(p + off, 4);
      if (v != want)
        r_.problems
            << QStringLiteral("%1 is %2; the converter expects %3.").arg(QLatin1String(field), hex32(v), hex32(want));
    };
    expect(pb::Rx_Table_Add, "Rx_Table_Add", kRxTableDeviceAddress);
    expect(pb::Tx_Table_Add, "Tx_Table_Add", kTxTableDeviceAddress);
    expect(pb::MQTT_Area_Add, "MQTT_Area_Add", kMqttAreaDeviceAddress);
  }

  void frames(const uint8_t* table, bool send, uint32_t count, QList<DecodedRecord>& out) {
    const QString side = send ? QStringLiteral("send") : QStringLiteral("receive");
    // A count beyond the table is reported and capped, so the loop never reads past it.
    if (count > uint32_t(kFrameTableRecords)) {
      r_.problems << QStringLiteral("The parameter block counts %1 %2 frames; the table holds %3.")
                         .arg(count)
                         .arg(side)
                         .arg(kFrameTableRecords);
      count = kFrameTableRecords;
    }
    for (uint32_t i = 0; i < uint32_t(kFrameTableRecords); ++i) {
      const TJ1939_Frame f = TJ1939_Frame::readFrom(table + i * kFrameRecordSize);
      // Records past the count are not shown, but each must equal a default-constructed frame.
      if (i >= count) {
        if (!(f == TJ1939_Frame{}))
          r_.problems << QStringLiteral("The %1 record %2 lies beyond the %3 counted frames but is not empty.")
                             .arg(side)
                             .arg(i + 1)
                             .arg(count);
        continue;
      }
      DecodedRecord rec;
      rec << hexNumber(QStringLiteral("ID"), f.ID);
      // For ID 0x18FEF100, Priority is 6, PGN is 65265 (0xFEF1) and SA is 0. DP is 0 for a send
      // frame, since only bit 24 is kept. For a receive frame, DP shows the whole top byte, 24.
      if (send) rec << number(QStringLiteral("Priority"), (f.ID >> 26) & 7);
      rec << number(QStringLiteral("DP"), send ? (f.ID >> 24) & 1 : f.ID >> 24);
      const uint32_t pgn = (f.ID >> 8) & 0xFFFF;
      rec << DecodedField{QStringLiteral("PGN"), double(pgn),
                          QStringLiteral("%1 (0x%2)").arg(pgn).arg(hexDigits(pgn, 4))};
      rec << number(QStringLiteral("SA"), f.ID & 0xFF);
      rec << number(QStringLiteral("Data_Offset"), f.Data_Offset);
      if (!send) rec << number(QStringLiteral("TP_Start"), f.TP_Start);
      rec << number(QStringLiteral("TP_NByte"), f.TP_NByte);
      rec << number(QStringLiteral("TP"), f.TP);
      if (send) {
        rec << number(QStringLiteral("Send_Timer"), f.Send_Timer);
      } else {
        rec << number(QStringLiteral("Timeout"), f.Timeout);
        rec << number(QStringLiteral("OnReq_Time"), f.OnReq_Time);
      }
      const QString flags = flagNames(f.Frame_Flags, send);
      // Shown as two hex digits, followed by the set flags' names in parentheses when any is
      // known.
      rec << DecodedField{
          QStringLiteral("Frame_Flags"), double(f.Frame_Flags),
          QStringLiteral("0x%1%2").arg(hexDigits(f.Frame_Flags, 2),
                                       flags.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(flags))};
      out << rec;
    }
  }

  // Where a text starts in the area and how many bytes it holds before its 0.
  struct Span {
    // `len` excludes the terminating 0.
    uint32_t off, len;
  };

  // The text a pointer leads to, or nothing (with a problem noted) when it leads nowhere good.
  std::optional<Span> resolve(const QString& what, uint32_t pointer) {
    // A pointer below the area's base wraps in this unsigned subtraction, which is why it is
    // tested on its own.
    const uint32_t off = pointer - kMqttAreaDeviceAddress;
    if (pointer < kMqttAreaDeviceAddress || off >= size_) {
      r_.problems << QStringLiteral("%1 points to %2, outside the MQTT area (%3 to %4).")
                         .arg(what, hex32(pointer), hex32(kMqttAreaDeviceAddress),
                              hex32(kMqttAreaDeviceAddress + size_ - 1));
      return std::nullopt;
    }
    const uint8_t* start = area_ + off;
    // The search stops at the area's end, so a text that runs off the area is rejected rather than
    // read past it.
    const void* zero = memchr(start, 0, size_ - off);
    if (!zero) {
      r_.problems << QStringLiteral("%1 points to %2, where no 0-terminated text ends inside the MQTT area.")
                         .arg(what, hex32(pointer));
      return std::nullopt;
    }
    return Span{off, uint32_t(static_cast<const uint8_t*>(zero) - start)};
  }

  // A text as a field shows it. Each text is decoded once, however many fields point to it. The
  // texts of a sound image never overlap, so together they hold at most the area's bytes; the
  // texts shown are held to that, which bounds the report whatever the pointers say.
  DecodedField shownText(const QString& name, std::optional<Span> span, bool secret) {
    // A pointer that failed to resolve, or a zero-length text, shows as "". Any problem was
    // already noted by resolve.
    if (!span || span->len == 0) return text(name, QString());
    // Secrets are hidden before the budget check, so they never use up the budget.
    if (secret && !o_.showSecrets) return {name, hidden(span->len), hidden(span->len)};
    // Each field adds its length, even when its text was decoded for an earlier field. Only the
    // first overrun adds a problem; later ones just show the placeholder.
    if (shownBytes_ + span->len > size_) {
      if (!overBudget_) {
        overBudget_ = true;
        r_.problems << QStringLiteral(
                           "The texts the pointers lead to add up to more than the %1 bytes of the MQTT area: "
                           "they overlap; texts beyond that are not shown.")
                           .arg(size_);
      }
      const QString t = QStringLiteral("<not shown: %1 bytes>").arg(span->len);
      return {name, t, t};
    }
    shownBytes_ += span->len;
    // A text is cached by its offset in the area, so fields pointing to the same place share one
    // decoded value.
    auto it = decoded_.find(span->off);
    if (it == decoded_.end()) {
      it = decoded_.insert(span->off, DecodedText{});
      it->value = QString::fromUtf8(reinterpret_cast<const char*>(area_ + span->off), span->len);
      it->shown = quoted(it->value);
    }
    return {name, it->value, it->shown};
  }

  // A plain pointer field at `off` of `base`; `lenOff` >= 0 names its length field.
  void pointerField(QList<DecodedField>& out, const QString& name, const uint8_t* base, int off, int lenOff = -1,
                    bool secret = false) {
    const uint32_t ptr = getLE(base + off, 4);
    auto t = resolve(name, ptr);
    out << shownText(name, t, secret);
    if (lenOff >= 0) {
      const uint32_t len = getLE(base + lenOff, 4);
      out << number(name + QStringLiteral("_Len"), len);
      // The length field is checked only when the pointer led to a text.
      if (t && len != t->len)
        r_.problems
            << QStringLiteral("%1_Len is %2, but the text it counts holds %3 bytes.").arg(name).arg(len).arg(t->len);
    }
  }

  void stringRecord(QList<DecodedField>& out, const QString& name, const uint8_t* rec, bool secret = false) {
    // A string record holds a pointer, a length and a second pointer, each a little-endian 32-bit
    // value.
    const uint32_t ptr = getLE(rec, 4), len = getLE(rec + 4, 4), ptr2 = getLE(rec + 8, 4);
    // A record of all zeros is an empty text and raises no problem.
    if (ptr == 0 && len == 0 && ptr2 == 0) {
      out << text(name, QString());
      return;
    }
    if (ptr != ptr2)
      r_.problems << QStringLiteral("%1 holds two different pointers, %2 and %3.").arg(name, hex32(ptr), hex32(ptr2));
    // When the two pointers differ, only the first is followed.
    auto t = resolve(name, ptr);
    out << shownText(name, t, secret);
    if (t && len != t->len)
      r_.problems << QStringLiteral("%1 counts %2 bytes, but its text holds %3.").arg(name).arg(len).arg(t->len);
  }

  // The start of an array of `count` records of `size` bytes, or null when it does not fit.
  const uint8_t* array(const QString& name, uint32_t pointer, uint32_t count, uint32_t size) {
    // The arithmetic is done in 64 bits so that count * size and the offset cannot wrap. For
    // example, 3 entries of 4 bytes at base+0x100 need size_ to be at least 0x10C.
    const uint64_t off = uint64_t(pointer) - kMqttAreaDeviceAddress;
    if (pointer < kMqttAreaDeviceAddress || off + uint64_t(count) * size > size_) {
      r_.problems << QStringLiteral("%1 (%2 entries of %3 bytes at %4) does not fit inside the MQTT area.")
                         .arg(name)
                         .arg(count)
                         .arg(size)
                         .arg(hex32(pointer));
      return nullptr;
    }
    return area_ + off;
  }

  void mqttArea(const uint8_t* a, uint32_t size) {
    // resolve and array check every pointer against these, so they must be set before any header
    // step.
    area_ = a, size_ = size;
    r_.mqttHeader << number(QStringLiteral("Area_Size"), size);
    headerConnection(a);
    headerWillAndLogin(a);
    headerTopicTables(a);
    headerTls(a);
    headerNtpAndOnConnect(a);
    subscriptions(a, getLE(a + H::Topic_Filter_Count, 4));
    publications(a, getLE(a + H::Publish_Topic_Count, 4));
  }

  // The MQTT header's fields, in the order they appear, each step a group of them.
  void headerConnection(const uint8_t* a) {
    auto& h = r_.mqttHeader;
    h << number(QStringLiteral("Mode"), getLE(a + H::Mode, 4));
    h << number(QStringLiteral("Time_Poll"), getLE(a + H::Time_Poll, 4));
    pointerField(h, QStringLiteral("Server_Address"), a, H::Server_Address);
    h << number(QStringLiteral("Server_Port"), getLE(a + H::Server_Port, 2));
    // The connect and will structures each start with a four-byte ASCII tag.
    if (memcmp(a + H::Connect_Struct_ID, "MQTC", 4) != 0)
      r_.problems << QStringLiteral("The connect data do not start with MQTC.");
    h << number(QStringLiteral("Struct_Version"), getLE(a + H::Struct_Version, 4));
    h << number(QStringLiteral("MQTTVersion"), a[H::MQTTVersion]);
    stringRecord(h, QStringLiteral("ClientID"), a + H::ClientID);
    h << number(QStringLiteral("KeepAliveInterval"), getLE(a + H::KeepAliveInterval, 2));
    h << number(QStringLiteral("CleanSession"), a[H::CleanSession]);
  }

  void headerWillAndLogin(const uint8_t* a) {
    auto& h = r_.mqttHeader;
    h << number(QStringLiteral("WillFlag"), a[H::WillFlag]);
    if (memcmp(a + H::Will_Struct_ID, "MQTW", 4) != 0)
      r_.problems << QStringLiteral("The will options do not start with MQTW.");
    h << number(QStringLiteral("Will_Struct_Version"), getLE(a + H::Will_Struct_Version, 4));
    stringRecord(h, QStringLiteral("Will_TopicName"), a + H::Will_TopicName);
    stringRecord(h, QStringLiteral("WillMessage"), a + H::Will_Message);
    h << number(QStringLiteral("Will_Retained"), a[H::Will_Retained]);
    h << number(QStringLiteral("Will_QoS"), a[H::Will_QoS]);
    stringRecord(h, QStringLiteral("Username"), a + H::Username);
    stringRecord(h, QStringLiteral("Password"), a + H::Password, true);
  }

  void headerTopicTables(const uint8_t* a) {
    auto& h = r_.mqttHeader;
    h << number(QStringLiteral("Topic_Filter_Count"), getLE(a + H::Topic_Filter_Count, 4));
    h << hexNumber(QStringLiteral("Topic_Filters"), getLE(a + H::Topic_Filters, 4));
    h << hexNumber(QStringLiteral("Topic_Filter_QoS"), getLE(a + H::Topic_Filter_QoS, 4));
    h << hexNumber(QStringLiteral("Subscribe_Data"), getLE(a + H::Subscribe_Data, 4));
    h << number(QStringLiteral("Publish_Topic_Count"), getLE(a + H::Publish_Topic_Count, 4));
    h << hexNumber(QStringLiteral("Publish_Data"), getLE(a + H::Publish_Data, 4));
  }

  void headerTls(const uint8_t* a) {
    auto& h = r_.mqttHeader;
    h << number(QStringLiteral("TLS_Flag"), getLE(a + H::TLS_Flag, 4));
    h << number(QStringLiteral("TLS_Server_Authentication"), getLE(a + H::TLS_Server_Authentication, 4));
    pointerField(h, QStringLiteral("TLS_Server_Cert"), a, H::TLS_Server_Cert, H::TLS_Server_Cert_Len);
    h << number(QStringLiteral("TLS_Client_Authentication"), getLE(a + H::TLS_Client_Authentication, 4));
    pointerField(h, QStringLiteral("TLS_Client_Cert"), a, H::TLS_Client_Cert, H::TLS_Client_Cert_Len);
    pointerField(h, QStringLiteral("TLS_Client_Key"), a, H::TLS_Client_Key, H::TLS_Client_Key_Len, true);
    h << number(QStringLiteral("TLS_Client_Key_Password"), getLE(a + H::TLS_Client_Key_Password, 4));
    pointerField(h, QStringLiteral("TLS_Client_Key_Pass"), a, H::TLS_Client_Key_Pass, -1, true);
  }

  // Also the CA certificate, which comes last, and the shared empty text.
  void headerNtpAndOnConnect(const uint8_t* a) {
    auto& h = r_.mqttHeader;
    pointerField(h, QStringLiteral("NTP_Server_Address"), a, H::NTP_Server_Address);
    h << number(QStringLiteral("NTP_Server_Poll"), getLE(a + H::NTP_Server_Poll, 4));
    h << number(QStringLiteral("onconnectFlag"), a[H::onconnectFlag]);
    stringRecord(h, QStringLiteral("onconnect_topicName"), a + H::onconnect_topicName);
    stringRecord(h, QStringLiteral("conn_message"), a + H::conn_message);
    h << number(QStringLiteral("reteined"), a[H::reteined]);
    h << number(QStringLiteral("qos"), a[H::qos]);
    stringRecord(h, QStringLiteral("topic_answer_dali"), a + H::topic_answer_dali);
    pointerField(h, QStringLiteral("TLS_CA_Cert"), a, H::TLS_CA_Cert, H::TLS_CA_Cert_Len);
    if (a[kMqttEmptyTextOffset] != 0)
      r_.problems << QStringLiteral("The shared empty text at offset 0xDC of the MQTT area is not 0.");
  }

  // A subscription is spread over three arrays: its topic, its QoS and the rest.
  void subscriptions(const uint8_t* a, uint32_t count) {
    if (count == 0) return;
    const uint8_t* topics =
        array(QStringLiteral("Topic_Filters"), getLE(a + H::Topic_Filters, 4), count, kMqttStringRecordSize);
    const uint8_t* qos = array(QStringLiteral("Topic_Filter_QoS"), getLE(a + H::Topic_Filter_QoS, 4), count, 4);
    const uint8_t* recs =
        array(QStringLiteral("Subscribe_Data"), getLE(a + H::Subscribe_Data, 4), count, kMqttSubscribeRecordSize);
    // If any of the three arrays does not fit, no subscription is decoded, although each misfit
    // has been reported.
    if (!topics || !qos || !recs) return;
    for (uint32_t i = 0; i < count; ++i) {
      // Problems raised while decoding this record are given its 1-based number by nameRecord.
      const int before = int(r_.problems.size());
      r_.subscriptions << subscription(topics + i * kMqttStringRecordSize, qos + i * 4,
                                       recs + i * kMqttSubscribeRecordSize);
      nameRecord(QStringLiteral("Subscription %1: ").arg(i + 1), before);
    }
  }

  // Byte layout of a subscribe record: Position at 0, Length at 4, type at 8, the templates'
  // pointers at 12 and 16, the IP at 20, a 2-byte port at 24 and the protocol byte at 26.
  DecodedRecord subscription(const uint8_t* topic, const uint8_t* qos, const uint8_t* s) {
    DecodedRecord rec;
    stringRecord(rec, QStringLiteral("Topic"), topic);
    rec << number(QStringLiteral("QoS"), getLE(qos, 4));
    rec << number(QStringLiteral("Position"), getLE(s, 4));
    rec << number(QStringLiteral("Length"), getLE(s + 4, 4));
    rec << named(QStringLiteral("Type_SubData"), getLE(s + 8, 4), typeName(getLE(s + 8, 4)));
    pointerField(rec, QStringLiteral("Input_Template"), s, 12);
    pointerField(rec, QStringLiteral("Output_Template"), s, 16);
    rec << number(QStringLiteral("IP_Address"), getLE(s + 20, 4));
    rec << number(QStringLiteral("Port"), getLE(s + 24, 2));
    rec << number(QStringLiteral("Proto"), s[26]);
    return rec;
  }

  void publications(const uint8_t* a, uint32_t count) {
    if (count == 0) return;
    const uint8_t* recs =
        array(QStringLiteral("Publish_Data"), getLE(a + H::Publish_Data, 4), count, kMqttPublishRecordSize);
    if (!recs) return;
    for (uint32_t i = 0; i < count; ++i) {
      const int before = int(r_.problems.size());
      r_.publications << publication(recs + i * kMqttPublishRecordSize);
      nameRecord(QStringLiteral("Publication %1: ").arg(i + 1), before);
    }
  }

  // Byte layout of a publish record: the description pointer at 0, the topic string record at 4,
  // Retained at 16, then 32-bit fields at odd offsets. The fields are listed in report order, not
  // byte order.
  DecodedRecord publication(const uint8_t* p) {
    DecodedRecord rec;
    stringRecord(rec, QStringLiteral("Publish_Topic"), p + 4);
    rec << number(QStringLiteral("Retained"), p[16]);
    rec << number(QStringLiteral("QoS"), getLE(p + 17, 4));
    rec << number(QStringLiteral("Position"), getLE(p + 33, 4));
    rec << number(QStringLiteral("Length"), getLE(p + 37, 2));
    rec << named(QStringLiteral("Type_Data"), getLE(p + 39, 2), typeName(getLE(p + 39, 2)));
    rec << named(QStringLiteral("Options"), getLE(p + 45, 4), optionNames(getLE(p + 45, 4)));
    rec << number(QStringLiteral("Timer"), getLE(p + 41, 4));
    pointerField(rec, QStringLiteral("Input_Template"), p, 21);
    pointerField(rec, QStringLiteral("Output_Template"), p, 25);
    rec << number(QStringLiteral("Source_IP_Address"), getLE(p + 29, 4));
    pointerField(rec, QStringLiteral("Description"), p, 0);
    return rec;
  }

  // Problems found while decoding a record name it.
  void nameRecord(const QString& prefix, int from) {
    for (int k = from; k < r_.problems.size(); ++k) r_.problems[k] = prefix + r_.problems[k];
  }

  BankReport& r_;
  const InspectOptions& o_;
  // Frame counts from the parameter block; they are valid only when haveCounts_ is set.
  uint32_t rxCount_ = 0, txCount_ = 0;
  bool haveCounts_ = false;
  // The MQTT area being decoded and its size in bytes; set by mqttArea.
  const uint8_t* area_ = nullptr;
  uint32_t size_ = 0;
  struct DecodedText {
    QString value, shown;
  };
  QHash<uint32_t, DecodedText> decoded_;  // by offset in the area
  // Bytes of text shown so far, held against size_ by shownText.
  uint64_t shownBytes_ = 0;
  bool overBudget_ = false;
};

QString fieldLine(const DecodedField& f, int width) {
  if (f.text.startsWith(u'\n')) return QStringLiteral("  ") + f.name + f.text;  // a list of lines
  // A negative width pads the name on the right, so the values of a section line up.
  return QStringLiteral("  %1 %2").arg(f.name, -width).arg(f.text);
}

// One line per record, such as "  #1  ID 0x18FEF100  DP 0 ...".
QString recordLine(int index, const DecodedRecord& rec) {
  QStringList parts;
  for (const DecodedField& f : rec) parts << QStringLiteral("%1 %2").arg(f.name, f.text);
  return QStringLiteral("  #%1  %2").arg(index).arg(parts.join(QLatin1String("  ")));
}

QJsonObject recordJson(const DecodedRecord& rec) {
  QJsonObject o;
  for (const DecodedField& f : rec) o.insert(f.name, f.value);
  return o;
}

QJsonArray recordsJson(const QList<DecodedRecord>& recs) {
  QJsonArray a;
  for (const DecodedRecord& r : recs) a.append(recordJson(r));
  return a;
}

}  // namespace

// Without bank 2, bank2Size keeps its initial value. toText and toJson test it with >= 0 to leave
// out the frame and MQTT sections.
BankReport inspectBanks(const QByteArray& bank1, const QByteArray* bank2, const InspectOptions& options) {
  BankReport r;
  Decoder d(r, options);
  d.parameters(bank1);
  if (bank2) d.data(*bank2);
  return r;
}

QString BankReport::toText() const {
  QString out;
  auto section = [&](const QString& title, const QList<DecodedField>& fields) {
    out += title + u'\n';
    int width = 0;
    // The values line up at the longest name of each section.
    for (const DecodedField& f : fields) width = std::max(width, int(f.name.size()));
    for (const DecodedField& f : fields) out += fieldLine(f, width) + u'\n';
  };
  auto records = [&](const QString& title, const QList<DecodedRecord>& recs) {
    out += QStringLiteral("%1 (%2)\n").arg(title).arg(recs.size());
    for (int i = 0; i < recs.size(); ++i) out += recordLine(i + 1, recs[i]) + u'\n';
  };
  section(QStringLiteral("Parameter block (%1 bytes)").arg(bank1Size), parameters);
  if (bank2Size >= 0) {
    out += u'\n';
    records(QStringLiteral("Receive frames"), receiveFrames);
    records(QStringLiteral("Send frames"), sendFrames);
    out += u'\n';
    section(QStringLiteral("MQTT area at 0x00088000"), mqttHeader);
    records(QStringLiteral("Subscriptions"), subscriptions);
    records(QStringLiteral("Publications"), publications);
  }
  out += u'\n';
  // With no problems, a single line names the checks that passed. Pointers are named only when the
  // data image was decoded.
  if (problems.isEmpty()) {
    out += QStringLiteral("Checks: sizes, checksum, table addresses%1 are correct.\n")
               .arg(bank2Size >= 0 ? QStringLiteral(" and every pointer") : QString());
  } else {
    out += QStringLiteral("Problems (%1):\n").arg(problems.size());
    for (const QString& p : problems) out += QStringLiteral("  - %1\n").arg(p);
  }
  return out;
}

QJsonObject BankReport::toJson() const {
  QJsonObject o;
  QJsonObject params;
  // The parameters become one JSON object keyed by field name. The problems array is always
  // present, even when empty.
  for (const DecodedField& f : parameters) params.insert(f.name, f.value);
  o.insert(QStringLiteral("bank1_size"), bank1Size);
  o.insert(QStringLiteral("parameters"), params);
  if (bank2Size >= 0) {
    o.insert(QStringLiteral("bank2_size"), bank2Size);
    o.insert(QStringLiteral("receive_frames"), recordsJson(receiveFrames));
    o.insert(QStringLiteral("send_frames"), recordsJson(sendFrames));
    o.insert(QStringLiteral("mqtt"), recordJson(mqttHeader));
    o.insert(QStringLiteral("subscriptions"), recordsJson(subscriptions));
    o.insert(QStringLiteral("publications"), recordsJson(publications));
  }
  o.insert(QStringLiteral("problems"), QJsonArray::fromStringList(problems));
  return o;
}

}  // namespace kv
