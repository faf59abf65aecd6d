// Random projects (fixed seed): every image the compiler writes is consistent by the decoder's
// checks, the counts and sizes agree with the rows, and a second compilation is identical.
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "compiler/bank_decoder.h"
#include "project_fixture.h"

using namespace kv;
using namespace kv::test;

namespace {

// Every choice comes from one QRandomGenerator seeded in the constructor, so a seed always writes
// the same files. write() also returns the counts the decoder is expected to find.
class RandomProject {
 public:
  explicit RandomProject(quint32 seed) : rng_(seed) {}

  // bounded(n) draws an index from 0 to n-1, each option equally likely.
  QString pick(std::initializer_list<const char*> options) {
    const int i = int(rng_.bounded(int(options.size())));
    return QString::fromUtf8(*(options.begin() + i));
  }
  // The options mix plain numbers, prefixed hex, padded, non-numeric, empty and overflowing text.
  QString number() { return pick({"0", "1", "7", "255", "-1", "$1F", "0x10", " 12", "12 ", "x", "", "99999999999"}); }
  // The options include empty and blank text, multi-byte UTF-8 and an embedded CR LF.
  QString text() {
    return pick({"", "a", "plant/line 1", "h\xC3\xB6he", "\xE2\x82\xAC", "x\r\ny", "@a0.8@", "{\"v\":$VALUE$}",
                 "\xF0\x9F\x98\x80", "  "});
  }
  QString yes() { return pick({"Y", "y", "N", "", "1"}); }
  bool coin() { return rng_.bounded(2) == 0; }

  // The draws happen in a fixed order. Adding or moving a coin() or pick() call changes every
  // later draw, and so the project of every seed.
  void write(ProjectFolder& p, int* pubs, int* subs, int* rx, int* tx) {
    const bool parGen = coin();
    if (parGen) {
      Attrs keys;
      for (const char* k : {"J1939_BAUDRATE", "J1939_TIMEOUT", "J1939_Device_ID", "Ethernet_IP1", "WiFi_Type",
                            "WiFi_Max_Client", "WiFi_Channel", "MQTT_Server_Port", "MQTT_Keep_Alive", "NTP_Poll_Time"})
        if (coin()) keys.push_back({k, number()});
      for (const char* k : {"Eth_Conn_Device_Name", "WiFi_SSID", "WiFi_PWD", "MQTT_Server_URL", "MQTT_Client_ID",
                            "MQTT_Will_Topic_Name", "MQTT_Password", "NTP_Server_URL", "GSM_GPRS_APN",
                            "TLS_Server_Auth_Certificate", "TLS_Client_Auth_Key_Password"})
        if (coin()) keys.push_back({k, text()});
      for (const char* k :
           {"J1939_PEER_TO_PEER", "Eth_Conn_Enable_DNS", "Ethernet_EN_GAT", "GSM_GPRS_ENABLE_SECOND_SIM"})
        keys.push_back({k, pick({"0", "1"})});
      p.parGen(keys);
    }
    *pubs = *subs = 1;
    if (coin()) {
      // bounded(6) gives 0 to 5 rows, so empty tables are drawn as well.
      std::vector<Attrs> pub(rng_.bounded(6)), sub(rng_.bounded(6));
      for (Attrs& r : pub) {
        r = {{"Topic", text()}, {"Retained", yes()}, {"QoS", pick({"0", "1", "2"})}, {"Mnemonic", text()}};
        for (const char* k : {"DataType", "Dimension", "Position", "Time"})
          if (coin())
            r.push_back({k, k == std::string_view("DataType") ? pick({"Int", " float", "SINT", "x"}) : number()});
        for (const char* k : {"OnChange", "OnCMD", "OnTimer"})
          if (coin()) r.push_back({k, yes()});
        if (coin()) r.push_back({"Template", text()});
      }
      for (Attrs& r : sub) {
        r = {{"Topic", text()}, {"QoS", pick({"0", "1", "2"})}};
        for (const char* k : {"Dimension", "Position"})
          if (coin()) r.push_back({k, number()});
        if (coin()) r.push_back({"Template", pick({"@x0.8@", "@x8.16@ @y0.0@", "$VALUE$", "@", "a\r\n@b16.8@"})});
      }
      // Without a ParGen file, at most one subscription is expected, however many rows are
      // written. With one, every row counts.
      p.topics(pub, sub, pick({"Y", "N"}));
      *pubs = int(pub.size());
      *subs = parGen ? int(sub.size()) : std::min<int>(1, int(sub.size()));
    }
    // The rows are drawn even when their file is not written, so the coins below decide only
    // whether the file exists.
    std::vector<Attrs> rxRows(rng_.bounded(5)), txRows(rng_.bounded(5));
    for (Attrs& r : rxRows)
      for (const char* k : {"DP", "PGN", "SA", "TP", "TP_Start", "TP_NByte", "Delete", "OnRequest", "OnReq_Time"})
        if (coin()) {
          const std::string_view key(k);
          r.push_back({k, key == "TP" || key == "Delete" || key == "OnRequest" ? yes() : number()});
        }
    for (Attrs& r : txRows)
      for (const char* k :
           {"Priority", "DP", "PGN", "SA", "TP_NByte", "On_Request", "On_Data_Change", "On_Timer", "SendTimer"})
        if (coin()) r.push_back({k, std::string_view(k).rfind("On_", 0) == 0 ? yes() : number()});
    *rx = *tx = 0;
    // A table that is not written counts zero frames.
    if (coin()) p.receive(rxRows), *rx = int(rxRows.size());
    if (coin()) p.send(txRows), *tx = int(txRows.size());
  }

 private:
  QRandomGenerator rng_;
};

}  // namespace

TEST(RandomProjects, ImagesAreConsistentAndReproducible) {
  for (quint32 seed = 1; seed <= 40; ++seed) {
    ProjectFolder p;
    int pubs, subs, rx, tx;
    RandomProject(seed).write(p, &pubs, &subs, &rx, &tx);
    const auto [b1, b2] = compileImages(p);
    // Whatever the rows hold, bank1 is always the 2048-byte parameter image.
    ASSERT_EQ(b1.size(), 2048) << seed;
    const BankReport r = inspectBanks(b1, &b2);
    EXPECT_TRUE(r.problems.isEmpty()) << "seed " << seed << ": " << r.problems.join(u'\n').toStdString();
    EXPECT_EQ(r.publications.size(), pubs) << seed;
    EXPECT_EQ(r.subscriptions.size(), subs) << seed;
    EXPECT_EQ(r.receiveFrames.size(), rx) << seed;
    EXPECT_EQ(r.sendFrames.size(), tx) << seed;
    // Compiling the same folder again must give byte-identical images in both banks.
    const auto again = compileImages(p);
    EXPECT_TRUE(again.first == b1 && again.second == b2) << seed;
  }
}
