/*
 * Writes a complete benchmark project into a folder, building each file in memory and handing it
 * to `put`, which creates the missing parent folders and ends the process on any write failure.
 * `makeProject` produces five kinds of output: ParGen.xml from a flat list of key elements, four
 * certificate files filled by `certificate`, the topic file with its publish and subscribe tables,
 * and the receive and send frame files built side by side in one loop. Every file is rebuilt from
 * fixed data, so repeated calls on one folder give identical bytes. Each XML file ends with the
 * same version comment.
 */
#pragma once
// The full-size project of the compile benchmarks: ParGen.xml with every key and four
// certificates of about 4 KB, 1024 publications and 1024 subscriptions with templates, 512
// receive and 512 send frames. It is a project a user would send: `check` finds nothing to warn
// about (each publication reads bytes the receive frames fill, the subscriptions write every byte
// the send frames take, once).
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <cstdlib>

namespace kv::bench {

// Creates every missing parent folder first, so a path such as dir/Certificates/ca.pem works on a
// fresh folder; a failed open or a short write ends the process with status 1 instead of leaving a
// partial project behind.
inline void put(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

inline QByteArray certificate(int index) {
  QByteArray c = "-----BEGIN CERTIFICATE-----\n";
  for (int line = 0; line < 60; ++line) {  // about 4 KB
    QByteArray l;
    for (int i = 0; i < 64; ++i) l += char('A' + (index * 7 + line * 3 + i) % 26);
    c += l + '\n';
  }
  return c + "-----END CERTIFICATE-----\n";
}

inline void makeProject(const QString& dir) {
  QByteArray par = "<Par_Gen>\n";
  // Appends one element per call as <k>v</k>, inserting the value bytes unchanged, so every value
  // given here is plain text with no characters that XML would need escaped.
  auto key = [&](const char* k, const QByteArray& v) { par += QByteArray("<") + k + ">" + v + "</" + k + ">\n"; };
  key("Select_Device", "1");
  key("Eth_Conn_Device_Name", "Converter-01");
  key("Eth_Conn_DHCP_Cable", "0");
  key("Eth_Conn_DHCP_WiFi", "0");
  key("Eth_Conn_Enable_DNS", "1");
  // Expands to the four keys Eth_Conn_Primary_DNS1 to Eth_Conn_Primary_DNS4, each with the value
  // "8"; the loop below does the same for the secondary keys with "4".
  for (int i = 1; i <= 4; ++i) key(QByteArray("Eth_Conn_Primary_DNS" + QByteArray::number(i)).constData(), "8");
  for (int i = 1; i <= 4; ++i) key(QByteArray("Eth_Conn_Secondary_DNS" + QByteArray::number(i)).constData(), "4");
  key("MQTT_Server_URL", "broker.plant.example");
  key("MQTT_Server_Port", "8883");
  key("MQTT_Client_ID", "converter-01");
  key("MQTT_Keep_Alive", "60");
  key("MQTT_Clean_Session", "1");
  key("MQTT_WillFlag", "1");
  key("MQTT_Will_Topic_Name", "plant/conv01/status");
  key("MQTT_Will_Message", "offline");
  key("MQTT_Username", "installer");
  key("MQTT_Password", "secret");
  key("MQTT_ASync_Send_Time", "10");
  // Eight prefixes times four suffixes give 32 keys, such as Ethernet_IP1 to Ethernet_IP4, with
  // the values 10, 20, 30 and 40 taken from 10 * i.
  for (const char* k : {"Ethernet_IP", "Ethernet_SM", "Ethernet_GAT", "WiFi_IP", "WiFi_SM", "WiFi_GAT",
                        "WiFi_DHCP_First_IP", "WiFi_DHCP_SM"})
    for (int i = 1; i <= 4; ++i) key((QByteArray(k) + QByteArray::number(i)).constData(), QByteArray::number(10 * i));
  key("Ethernet_EN_GAT", "1");
  key("WiFi_Type", "0");
  key("WiFi_SSID", "PlantNet");
  key("WiFi_PWD", "wifi-pass");
  key("WiFi_Lease_Time", "86400");
  key("TLS_Enable", "1");
  key("TLS_En_Server_Auth", "1");
  key("TLS_En_Client_Auth", "1");
  key("TLS_Server_Auth_Certificate", "server.pem");
  key("TLS_Client_CA_Certificate", "ca.pem");
  key("TLS_Client_Auth_Certificate", "client.pem");
  key("TLS_Client_Auth_Key", "client.key");
  key("TLS_Client_Auth_Key_Password", "keypass");
  key("NTP_Server_URL", "pool.ntp.org");
  key("NTP_Poll_Time", "3600");
  key("J1939_BAUDRATE", "6");
  key("J1939_TIMEOUT", "5");
  key("J1939_Device_ID", "128");
  key("GSM_GPRS_PIN", "1234");
  key("GSM_GPRS_APN", "internet");
  key("GSM_GPRS_AUTHTYPE", "PAP");
  par += "</Par_Gen>\n<!--SW_VERSION = 1.104-->";
  put(dir + "/ParGen.xml", par);
  // These names match the TLS_* values written into ParGen.xml above, so every certificate that
  // ParGen.xml names exists under Certificates/.
  const char* certs[] = {"server.pem", "ca.pem", "client.pem", "client.key"};
  for (int i = 0; i < 4; ++i) put(dir + "/Certificates/" + certs[i], certificate(i));

  QByteArray t = "<MQTT_Set_Topic><MQTT_Publish>\n";
  // Writes 1024 publish rows; Position is i % 1023, so rows 0 to 1022 get distinct positions and
  // row 1023 wraps to 0, and the Template embeds the row number and the $VALUE$ placeholder in
  // entity-escaped JSON.
  for (int i = 0; i < 1024; ++i) {
    const QByteArray n = QByteArray::number(i);
    t += "<row Topic=\"plant/conv01/value/" + n +
         "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"" + QByteArray::number(i % 1023) +
         "\" IPAddress=\"\" FormatHex=\"N\" InputTemplate=\"\" Template=\"{&quot;id&quot;:" + n +
         ",&quot;value&quot;:$VALUE$,&quot;unit&quot;:&quot;rpm&quot;}\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"Y\" "
         "Time=\"1000\" Mnemonic=\"Value " +
         n + "\"/>\n";
  }
  t += "</MQTT_Publish><MQTT_Subscribe>\n";
  // Writes 1024 subscribe rows; Position is i % 1439, which stays equal to i for every row here,
  // and the Template's marker takes 8 * i, so row 2 gets @B16.4@ and row 1023 gets @B8184.4@.
  for (int i = 0; i < 1024; ++i) {
    const QByteArray n = QByteArray::number(i);
    t += "<row Topic=\"plant/conv01/set/" + n +
         "\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"1\" Position=\"" + QByteArray::number(i % 1439) +
         "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" FormatHex=\"N\" Template=\"{&quot;set&quot;:@B" +
         QByteArray::number(8 * i) + ".4@}\" Mnemonic=\"Set " + n + "\"/>\n";
  }
  t += "</MQTT_Subscribe><MQTT_Options><Option_Allow_CR_LF>N</Option_Allow_CR_LF></MQTT_Options></MQTT_Set_Topic>"
       "<!--SW_VERSION = 1.104-->";
  put(dir + "/MQTT_Set_Topic.xml", t);

  // Builds both frame files in one loop, so receive row i and send row i share the PGN 0xF000 + i;
  // the receive SA is i % 254, so row 300 gets SA 46, and every send row uses SA 128.
  QByteArray rx = "<Receive_J1939>\n", tx = "<Transmit_J1939>\n";
  for (int i = 0; i < 512; ++i) {
    const QByteArray pgn = QByteArray::number(0xF000 + i), n = QByteArray::number(i);
    rx += "<row DP=\"0\" PGN=\"" + pgn + "\" SA=\"" + QByteArray::number(i % 254) +
          "\" TP=\"N\" TP_Start=\"0\" TP_NByte=\"2\" Delete=\"Y\" OnRequest=\"N\" OnReq_Time=\"1000\" Mnemonic=\"Rx " +
          n + "\"/>\n";
    tx += "<row Priority=\"6\" DP=\"0\" PGN=\"" + pgn +
          "\" SA=\"128\" TP_NByte=\"2\" On_Request=\"N\" On_Data_Change=\"Y\" On_Timer=\"Y\" SendTimer=\"100\" "
          "Mnemonic=\"Tx " +
          n + "\"/>\n";
  }
  // Closes each frame table and appends the same version comment that ends the other two XML
  // files.
  put(dir + "/J1939_Rec_Frames.xml", rx + "</Receive_J1939><!--SW_VERSION = 1.104-->");
  put(dir + "/J1939_Send_Frames.xml", tx + "</Transmit_J1939><!--SW_VERSION = 1.104-->");
}

}  // namespace kv::bench
