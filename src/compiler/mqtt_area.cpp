/*
 * Serialises the MQTT record set into the MQTT area in two passes that must agree.
 * Lay_Out_MQTT_Area walks the texts and arrays with LayoutVisit, giving each an offset after the
 * header and recording the total as Area_Size. Write_MQTT_Area then writes the 220-byte header and
 * the shared 0 byte, and walks the same fields with WriteVisit. walkPool is the single order both
 * passes use. If texts or arrays change between the two calls, the pointers or the size disagree
 * and the write returns -1.
 */
#include "compiler/mqtt_area.h"

#include <cstring>

namespace kv {

namespace {

// Appends packed little-endian values to a buffer. A write that would pass `end` writes nothing
// and marks the cursor as overflowed, so a layout that does not match the writer can never write
// past the buffer.
struct Cursor {
  uint8_t* p;
  uint8_t* end;
  bool overflow = false;
  // Initialised from p during aggregate initialisation, which relies on p being declared first. It
  // marks byte 0 of the area, against which `at` measures offsets.
  uint8_t* start = p;
  // The cursor, checked to stand at `offset` from where it started: a field written anywhere but
  // at its named offset marks the write as failed.
  Cursor& at(uint32_t offset) {
    // Moves nothing; it only compares. After Mode, Time_Poll and Server_Address (4 bytes each), p
    // - start is 12, which is 0x0C, the Server_Port offset. A misplaced field shares the overflow
    // flag with running out of room.
    if (size_t(p - start) != offset) overflow = true;
    return *this;
  }
  bool room(size_t n) {
    // Once set, the flag refuses every later write, so the cursor stops at the first failure.
    if (overflow || size_t(end - p) < n) return overflow = true, false;
    return true;
  }
  void u8(uint32_t v) {
    if (room(1)) *p++ = uint8_t(v);
  }
  void u16(uint32_t v) {
    if (room(2)) putLE(p, v, 2), p += 2;
  }
  void u32(uint32_t v) {
    if (room(4)) putLE(p, v, 4), p += 4;
  }
  void raw(const char* s, size_t n) {
    if (room(n)) std::memcpy(p, s, n), p += n;
  }
  void text(const QByteArray& t) {
    // An empty text writes nothing, not even its 0 byte. This matches the layout: an empty string
    // takes no space, and an empty pointer targets the shared 0 byte.
    if (t.isEmpty()) return;
    raw(t.constData(), size_t(t.size()));
    u8(0);
  }
};

// The walk over the texts and arrays after the header, in the one order the layout and the
// writer share. `Visit` receives each text field and each array start.
template <typename Mqtt, typename Visit>
void walkPool(Mqtt& m, Visit&& visit) {
  auto& c = m.Connect_Data;
  visit.pointer(m.Server_Address);
  visit.string(c.ClientID);
  visit.string(c.Will.TopicName);
  visit.string(c.Will.Message);
  visit.string(c.Username);
  visit.string(c.Password);
  visit.pointer(m.TLS_Server_Cert);
  visit.pointer(m.TLS_Client_Cert);
  visit.pointer(m.TLS_Client_Key);
  visit.pointer(m.TLS_Client_Key_Pass);
  visit.pointer(m.NTP_Server_Address);
  visit.string(m.onconnect.topicName);
  visit.string(m.onconnect.conn_message);
  visit.string(m.onconnect.topic_answer_dali);
  visit.pointer(m.TLS_CA_Cert);
  // Each array record comes before the texts it points to. The topic and QoS arrays are sized from
  // the Subscribe_Data count, so Topic_Filters and Topic_Filter_QoS need exactly as many entries.
  // Otherwise the bytes written differ from Area_Size and the write returns -1.
  if (!m.Subscribe_Data.empty()) {
    visit.topicArray();
    for (auto& t : m.Topic_Filters) visit.string(t);
    visit.qosArray();
    visit.subscribeArray();
    for (auto& s : m.Subscribe_Data) {
      visit.pointer(s.Input_Template);
      visit.pointer(s.Output_Template);
    }
  }
  if (!m.Publish_Data.empty()) {
    visit.publishArray();
    for (auto& p : m.Publish_Data) {
      visit.pointer(p.Description);
      visit.string(p.Publish_Topic);
      visit.pointer(p.Input_Template);
      visit.pointer(p.Output_Template);
    }
  }
}

struct LayoutVisit {
  TMQTT& m;
  // Starts right after the shared 0 byte. The 64-bit counter keeps huge inputs from wrapping.
  uint64_t off = kMqttPoolStart;

  // Returns the offset before advancing. For example, a first non-empty Server_Address "abc" gets
  // 0xDD, and off moves to 0xE1.
  uint32_t take(uint64_t n) {
    const uint32_t at = uint32_t(off);
    off += n;
    return at;
  }
  void string(TMQTTString& s) {
    if (s.CString.isEmpty()) {
      // Address 0 makes the writer emit twelve 0 bytes for this record.
      s.Address = 0, s.Len = 0;
    } else {
      s.Len = uint32_t(s.CString.size());
      s.Address = take(uint64_t(s.CString.size()) + 1);
    }
  }
  void pointer(TMQTTPointer& p) { p.Add = p.Text.isEmpty() ? kMqttEmptyTextOffset : take(uint64_t(p.Text.size()) + 1); }
  void topicArray() {
    m.Topic_Filter_Count = uint32_t(m.Subscribe_Data.size());
    m.Topic_Filters_Add = take(kMqttStringRecordSize * uint64_t(m.Subscribe_Data.size()));
  }
  void qosArray() { m.Topic_Filter_QoS_Add = take(4 * uint64_t(m.Subscribe_Data.size())); }
  // 27 = six u32 + one u16 + one u8, as subscribeArray writes. Likewise 49 = eight u32 + one
  // 12-byte string + one u8 + two u16.
  void subscribeArray() { m.Subscribe_Data_Add = take(kMqttSubscribeRecordSize * uint64_t(m.Subscribe_Data.size())); }
  void publishArray() {
    m.Publish_Topic_Count = uint32_t(m.Publish_Data.size());
    m.Publish_Data_Add = take(kMqttPublishRecordSize * uint64_t(m.Publish_Data.size()));
  }
};

struct WriteVisit {
  const TMQTT& m;
  uint32_t base;
  Cursor& out;

  void str(uint32_t offset, const TMQTTString& s) {
    out.at(offset);
    str(s);
  }
  void str(const TMQTTString& s) {
    // With base 0x88000 and Address 0xDD, 0x880DD is written on both sides of Len. Address 0 means
    // empty and stays 0 rather than becoming base.
    const uint32_t ptr = s.Address ? base + s.Address : 0;
    out.u32(ptr);
    out.u32(s.Len);
    out.u32(ptr);
  }
  void string(const TMQTTString& s) { out.text(s.CString); }
  void pointer(const TMQTTPointer& p) { out.text(p.Text); }
  void topicArray() {
    for (const TMQTTString& t : m.Topic_Filters) str(t);
  }
  void qosArray() {
    for (uint32_t q : m.Topic_Filter_QoS) out.u32(q);
  }
  void subscribeArray() {
    for (const TMQTT_Subscribe_Data& s : m.Subscribe_Data) {
      out.u32(s.Position);
      out.u32(s.Length);
      out.u32(s.Type_SubData);
      // An empty template has Add 0xDC, so it points at base + 0xDC.
      out.u32(base + s.Input_Template.Add);
      out.u32(base + s.Output_Template.Add);
      out.u32(s.IP_Address);
      out.u16(s.Port);
      out.u8(s.Proto);
    }
  }
  void publishArray() {
    for (const TMQTT_Publish_Data& p : m.Publish_Data) {
      out.u32(base + p.Description.Add);
      str(p.Publish_Topic);
      out.u8(p.Retained);
      out.u32(p.QoS);
      out.u32(base + p.Input_Template.Add);
      out.u32(base + p.Output_Template.Add);
      out.u32(p.Source_IP_Address);
      out.u32(p.Position);
      out.u16(p.Length);
      out.u16(p.Type_Data);
      out.u32(p.Timer);
      out.u32(p.Options);
    }
  }
};

}  // namespace

void Reset_MQTT(TMQTT& m) {
  m = TMQTT{};
  std::memcpy(m.Connect_Data.Struct_ID, "MQTC", 4);
  std::memcpy(m.Connect_Data.Will.Struct_ID, "MQTW", 4);
  m.Connect_Data.MQTTVersion = 4;
  // One empty entry in each array, so a reset record still lays out all four arrays.
  m.Topic_Filters.assign(1, TMQTTString{});
  m.Topic_Filter_QoS.assign(1, 0);
  m.Subscribe_Data.assign(1, TMQTT_Subscribe_Data{});
  m.Publish_Data.assign(1, TMQTT_Publish_Data{});
}

void Lay_Out_MQTT_Area(TMQTT& m) {
  // Clears these fields so that arrays skipped for being empty hold 0, not stale offsets. The
  // header then holds base + 0 for their pointers.
  m.Topic_Filter_Count = m.Topic_Filters_Add = m.Topic_Filter_QoS_Add = m.Subscribe_Data_Add = 0;
  m.Publish_Topic_Count = m.Publish_Data_Add = 0;
  LayoutVisit v{m};
  walkPool(m, v);
  // Lengths count text bytes without the final 0; an empty text gives 0.
  m.TLS_Server_Cert_Len = uint32_t(m.TLS_Server_Cert.Text.size());
  m.TLS_Client_Cert_Len = uint32_t(m.TLS_Client_Cert.Text.size());
  m.TLS_Client_Key_Len = uint32_t(m.TLS_Client_Key.Text.size());
  m.TLS_CA_Cert_Len = uint32_t(m.TLS_CA_Cert.Text.size());
  m.Area_Size = v.off > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(v.off);
}

int Write_MQTT_Area(const TMQTT& m, uint32_t base, ImageBuffer& buffer, int pos) {
  // The cursor may write up to the buffer's full capacity, not its length. buffer.length is not
  // updated here.
  if (pos < 0 || pos > buffer.data.size()) return -1;
  Cursor out{buffer.at(pos), buffer.at(int(buffer.data.size()))};
  WriteVisit w{m, base, out};
  const auto& c = m.Connect_Data;
  namespace H = mqtt_header;
  // Header fields in offset order; each `at` checks the cursor against mqtt_header. For example,
  // Server_Port ends at 0x0E, where Connect_Struct_ID must start.
  out.at(H::Mode).u32(m.Mode);
  out.at(H::Time_Poll).u32(m.Time_Poll);
  out.at(H::Server_Address).u32(base + m.Server_Address.Add);
  out.at(H::Server_Port).u16(m.Server_Port);
  out.at(H::Connect_Struct_ID).raw(c.Struct_ID, 4);
  out.at(H::Struct_Version).u32(c.Struct_Version);
  out.at(H::MQTTVersion).u8(c.MQTTVersion);
  // The two-argument str checks the offset, then writes the 12-byte record.
  w.str(H::ClientID, c.ClientID);
  out.at(H::KeepAliveInterval).u16(c.KeepAliveInterval);
  out.at(H::CleanSession).u8(c.CleanSession);
  out.at(H::WillFlag).u8(c.WillFlag);
  out.at(H::Will_Struct_ID).raw(c.Will.Struct_ID, 4);
  out.at(H::Will_Struct_Version).u32(c.Will.Struct_Version);
  w.str(H::Will_TopicName, c.Will.TopicName);
  w.str(H::Will_Message, c.Will.Message);
  out.at(H::Will_Retained).u8(c.Will.Retained);
  out.at(H::Will_QoS).u8(c.Will.QoS);
  w.str(H::Username, c.Username);
  w.str(H::Password, c.Password);
  out.at(H::Topic_Filter_Count).u32(m.Topic_Filter_Count);
  out.at(H::Topic_Filters).u32(base + m.Topic_Filters_Add);
  out.at(H::Topic_Filter_QoS).u32(base + m.Topic_Filter_QoS_Add);
  out.at(H::Subscribe_Data).u32(base + m.Subscribe_Data_Add);
  out.at(H::Publish_Topic_Count).u32(m.Publish_Topic_Count);
  out.at(H::Publish_Data).u32(base + m.Publish_Data_Add);
  out.at(H::TLS_Flag).u32(m.TLS_Flag);
  out.at(H::TLS_Server_Authentication).u32(m.TLS_Server_Authentication);
  out.at(H::TLS_Server_Cert).u32(base + m.TLS_Server_Cert.Add);
  out.at(H::TLS_Server_Cert_Len).u32(m.TLS_Server_Cert_Len);
  out.at(H::TLS_Client_Authentication).u32(m.TLS_Client_Authentication);
  out.at(H::TLS_Client_Cert).u32(base + m.TLS_Client_Cert.Add);
  out.at(H::TLS_Client_Cert_Len).u32(m.TLS_Client_Cert_Len);
  out.at(H::TLS_Client_Key).u32(base + m.TLS_Client_Key.Add);
  out.at(H::TLS_Client_Key_Len).u32(m.TLS_Client_Key_Len);
  out.at(H::TLS_Client_Key_Password).u32(m.TLS_Client_Key_Password);
  out.at(H::TLS_Client_Key_Pass).u32(base + m.TLS_Client_Key_Pass.Add);
  out.at(H::NTP_Server_Address).u32(base + m.NTP_Server_Address.Add);
  out.at(H::NTP_Server_Poll).u32(m.NTP_Server_Poll);
  out.at(H::onconnectFlag).u8(m.onconnectFlag);
  w.str(H::onconnect_topicName, m.onconnect.topicName);
  w.str(H::conn_message, m.onconnect.conn_message);
  out.at(H::reteined).u8(m.onconnect.reteined);
  out.at(H::qos).u8(m.onconnect.qos);
  w.str(H::topic_answer_dali, m.onconnect.topic_answer_dali);
  out.at(H::TLS_CA_Cert).u32(base + m.TLS_CA_Cert.Add);
  out.at(H::TLS_CA_Cert_Len).u32(m.TLS_CA_Cert_Len);
  // Empty pointers target this byte. The pool then starts at 0xDD, which is where LayoutVisit's
  // off begins.
  out.at(kMqttEmptyTextOffset).u8(0);  // the shared empty text
  walkPool(m, w);
  // The flag covers both running past the buffer's capacity and a header field found off its
  // offset.
  if (out.overflow) return -1;
  const int end = pos + int(out.p - buffer.at(pos));
  // The layout and the writer walk the same fields: a difference is a fault of this program.
  if (uint32_t(end - pos) != m.Area_Size) return -1;
  return end;
}

}  // namespace kv
