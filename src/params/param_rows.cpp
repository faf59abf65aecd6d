/*
 * Holds the static table that describes each row of the parameter window: its key, panel, kind of
 * control, and caption and hint texts. Some rows add a check key with its text, or a button object
 * name. paramRows exposes the table as a span, paramRowOf finds a row by key, and paramRowName
 * picks the control name for a row through paramDef. The order matters: parPanelRows groups this
 * table by panel in table order. That sets each panel's row order, the slots of the panels laid
 * out from it, and which six GSM rows show without a second SIM.
 */
#include "params/param_rows.h"

#include "text/text_ids.h"

namespace kv {

// Rows that carry a second key and text pair an address with the check box that enables it, as the
// Ethernet and Wi-Fi gateways do. The certificate rows instead pass -1 for both and name their
// browse button. Check keys such as Ethernet_EN_GAT and WiFi_EN_Gateway appear only in that second
// position and have no row of their own. The MQTT rows after the password belong to the MQTT
// panel's group, but planLayout lists that panel's rows by hand and leaves them out.
std::span<const ParamRow> paramRows() {
  using P = ParPanel;
  using K = ParamRowKind;
  // Panel by panel, each panel's rows in the order they stand in it.
  static const ParamRow rows[] = {
      {pk::Select_Device, P::Select_Device, K::List, Txt::Type_4248, Txt::HowTheConverterConnectsEthernet},

      {pk::Eth_Conn_Device_Name, P::Ethernet_Connection, K::Text, Txt::DeviceNameHostname, Txt::HostNameOfTheConverter},
      {pk::Eth_Conn_DHCP_Cable, P::Ethernet_Connection, K::Check, Txt::ObtainAnIPAddressAutomaticallyDHCPForCable,
       Txt::TakeTheCableConnectionS},
      {pk::Eth_Conn_DHCP_WiFi, P::Ethernet_Connection, K::Check, Txt::ObtainAnIPAddressAutomaticallyDHCPForWi,
       Txt::InWiFiStationMode},
      {pk::Eth_Conn_Enable_DNS, P::Ethernet_Connection, K::Check, Txt::EnableDNS, Txt::UseTheDNSServersGiven},
      {pk::Eth_Conn_Primary_DNS1, P::Ethernet_Connection, K::Address, Txt::PrimaryDNS, Txt::PrimaryDNSServerFirstPart},
      {pk::Eth_Conn_Secondary_DNS1, P::Ethernet_Connection, K::Address, Txt::SecondaryDNS,
       Txt::SecondaryDNSServerFirstPart},

      {pk::J1939_BAUDRATE, P::J1939, K::List, Txt::Baudrate, Txt::BitRateOfTheJ1939},
      {pk::J1939_TIMEOUT, P::J1939, K::Text, Txt::TimeOutDataS, Txt::SecondsWithoutAFrameAfter},
      {pk::J1939_PEER_TO_PEER, P::J1939, K::Check, Txt::EnablePeerToPeer, Txt::AlsoExchangePeerToPeer},
      {pk::J1939_Device_ID, P::J1939, K::Text, Txt::IDDeviceJ1939, Txt::J1939SourceAddressOfThe},

      {pk::MQTT_Server_URL, P::MQTT, K::Text, Txt::ServerURL_429, Txt::HostNameOrIPAddressOfTheMQTT},
      {pk::MQTT_Server_Port, P::MQTT, K::Text, Txt::ServerPort, Txt::TCPPortOfTheMQTT},
      {pk::MQTT_Client_ID, P::MQTT, K::Text, Txt::ClientID, Txt::ClientIdentifierTheConverterPresents},
      {pk::MQTT_Keep_Alive, P::MQTT, K::Text, Txt::KeepAliveSeconds, Txt::LongestTimeInSecondsBetween},
      {pk::MQTT_Clean_Session, P::MQTT, K::Check, Txt::CleanSession, Txt::StartEveryConnectionWithA},
      {pk::MQTT_WillFlag, P::MQTT, K::Check, Txt::WillFlag, Txt::HaveTheBrokerPublishA},
      {pk::MQTT_Will_Topic_Name, P::MQTT, K::Text, Txt::TopicNameWill, Txt::TopicOfTheLastWill},
      {pk::MQTT_Will_Message, P::MQTT, K::Text, Txt::MessageWill, Txt::TextOfTheLastWill},
      {pk::MQTT_Will_Retained, P::MQTT, K::Check, Txt::RetainedWill, Txt::TheBrokerKeepsTheLast},
      {pk::MQTT_Will_QoS, P::MQTT, K::List, Txt::QoSWill, Txt::QualityOfServiceOfThe},
      {pk::MQTT_PublishTopicConnection, P::MQTT, K::Check, Txt::PublishTopicOnConnection, Txt::PublishAMessageOnA},
      {pk::MQTT_Connection_Topic_Name, P::MQTT, K::Text, Txt::TopicNameConnection, Txt::TopicOfTheConnectionMessage},
      {pk::MQTT_Connection_Message, P::MQTT, K::Text, Txt::MessageConnection, Txt::TextOfTheConnectionMessage},
      {pk::MQTT_Connection_Retained, P::MQTT, K::Check, Txt::RetainedConnection, Txt::TheBrokerKeepsTheConnection},
      {pk::MQTT_Username, P::MQTT, K::Text, Txt::Username_449, Txt::UserNameForTheBroker},
      {pk::MQTT_Password, P::MQTT, K::Secret, Txt::Password_451, Txt::PasswordForTheBrokerHold},
      {pk::MQTT_ASync_Send_Time, P::MQTT, K::Text, Txt::SendTimeSeconds, Txt::IntervalInSecondsBetweenAsynchronous},
      {pk::MQTT_Topic_DALI_Answer, P::MQTT, K::Text, Txt::TopicForDALIAnswer, Txt::TopicOnWhichDALIAnswers},
      {pk::MQTT_Enable_Reprogram, P::MQTT, K::Check, Txt::EnableReprogrammingViaMQTT,
       Txt::AllowReprogrammingThroughAnMQTT},
      {pk::MQTT_Reprogram_Topic, P::MQTT, K::Text, Txt::ReprogrammingTopicName, Txt::TopicThatStartsAReprogramming},
      {pk::MQTT_Reprogram_Value, P::MQTT, K::Text, Txt::ValueEnableReprogramming,
       Txt::ValueThatEnablesTheReprogramming},

      {pk::Ethernet_IP1, P::Ethernet, K::Address, Txt::IPAddress_456, Txt::IPAddressOfTheCableConnectionFirst},
      {pk::Ethernet_SM1, P::Ethernet, K::Address, Txt::SubNetMask_461, Txt::SubnetMaskOfTheCableConnectionFirst},
      {pk::Ethernet_GAT1, P::Ethernet, K::Address, Txt::Gateway_466, Txt::GatewayOfTheCableConnectionFirst,
       pk::Ethernet_EN_GAT, Txt::SendTrafficForOtherNetworks},

      {pk::TLS_Enable, P::TLS, K::Check, Txt::EnableTLS, Txt::EncryptTheConnectionToThe},
      {pk::TLS_En_Server_Auth, P::TLS, K::Check, Txt::ServerAuthentication, Txt::CheckTheBrokerSCertificate},
      {pk::TLS_Server_Auth_Certificate, P::TLS, K::Certificate, Txt::ServerCertificate, Txt::ServerCertificateAFileName,
       -1, -1, "Btn_TLS_Server_Cert"},
      {pk::TLS_En_Client_Auth, P::TLS, K::Check, Txt::ClientAuthentication, Txt::TheConverterProvesItsIdentity},
      {pk::TLS_Client_CA_Certificate, P::TLS, K::Certificate, Txt::CACertificate, Txt::ChooseTheCACertificateFile, -1,
       -1, "Btn_TLS_CA_Cert"},
      {pk::TLS_Client_Auth_Certificate, P::TLS, K::Certificate, Txt::ClientCertificate, Txt::ClientCertificateAFileName,
       -1, -1, "Btn_TLS_Client_Cert"},
      {pk::TLS_Client_Auth_Key, P::TLS, K::Certificate, Txt::ClientKey, Txt::PrivateKeyOfTheClient, -1, -1,
       "Btn_TLS_Client_Cert_Key"},
      {pk::TLS_Client_Auth_Key_Password, P::TLS, K::Secret, Txt::ClientKeyPassword, Txt::PassPhraseOfTheClient},

      {pk::NTP_Server_URL, P::NTP, K::Text, Txt::ServerURL_570, Txt::HostNameOrIPAddressOfTheTime},
      {pk::NTP_Poll_Time, P::NTP, K::Text, Txt::PollTimeSeconds, Txt::SecondsBetweenTwoTimeRequests},

      {pk::WiFi_Type, P::WiFi2, K::List, Txt::Type_5101, Txt::Blank5102},
      {pk::WiFi_IP1, P::WiFi2, K::Address, Txt::IPAddress_5106, Txt::WiFiIPAddressFirst},
      {pk::WiFi_SM1, P::WiFi2, K::Address, Txt::SubNetMask_5111, Txt::WiFiSubnetMaskFirst},
      {pk::WiFi_GAT1, P::WiFi2, K::Address, Txt::Gateway_5116, Txt::WiFiGatewayFirstPart, pk::WiFi_EN_Gateway,
       Txt::SendWiFiTrafficFor},
      {pk::WiFi_SSID, P::WiFi2, K::Text, Txt::SSID_5139, Txt::NameOfTheWiFi},
      {pk::WiFi_Secure_Type, P::WiFi2, K::List, Txt::SecureType, Txt::SecurityOfTheWiFi},
      {pk::WiFi_PWD, P::WiFi2, K::Secret, Txt::Password_5141, Txt::PasswordOfTheWiFi},
      {pk::WiFi_EN_DHCP, P::WiFi2, K::Check, Txt::EnableDHCP, Txt::HandOutAddressesToWi},
      {pk::WiFi_DHCP_First_IP1, P::WiFi2, K::Address, Txt::DHCPFirstIPAddress, Txt::FirstAddressHandedOutFirst},
      {pk::WiFi_DHCP_SM1, P::WiFi2, K::Address, Txt::DHCPSubNetMask, Txt::SubnetMaskHandedOutFirst},
      {pk::WiFi_Lease_Time, P::WiFi2, K::Text, Txt::LeaseTimeSeconds, Txt::SecondsAnAddressHandedOut},
      {pk::WiFi_Max_Client, P::WiFi2, K::List, Txt::MaxClient, Txt::LargestNumberOfWiFi},
      {pk::WiFi_Channel, P::WiFi2, K::List, Txt::Channel, Txt::WiFiChannelOrAuto},
      // The second address block: the converter of this model has one Wi-Fi address, so the
      // layout never shows it; its values still pass through the file unchanged.
      {pk::WiFi_IP2_IP1, P::WiFi2, K::Address, Txt::IPAddress_5123, Txt::SecondWiFiIPAddressFirst},
      {pk::WiFi_IP2_SM1, P::WiFi2, K::Address, Txt::SubNetMask_5128, Txt::SecondWiFiSubnetMaskFirst},
      {pk::WiFi_IP2_GAT1, P::WiFi2, K::Address, Txt::Gateway_5133, Txt::SecondWiFiGatewayFirst, pk::WiFi_IP2_EN_Gateway,
       Txt::UseAGatewayForThe},

      {pk::GSM_GPRS_PIN, P::GSM_GPRS, K::Secret, Txt::PIN_4151, Txt::PINOfTheSIMCard},
      {pk::GSM_GPRS_APN, P::GSM_GPRS, K::Text, Txt::APN_4153, Txt::AccessPointNameOfThe},
      {pk::GSM_GPRS_AUTHTYPE, P::GSM_GPRS, K::List, Txt::AuthenticationType, Txt::HowTheModemAuthenticatesTo},
      {pk::GSM_GPRS_USERNAME, P::GSM_GPRS, K::Text, Txt::Username_4222, Txt::UserNameForTheMobile},
      {pk::GSM_GPRS_PASSWORD, P::GSM_GPRS, K::Secret, Txt::Password_4224, Txt::PasswordForTheMobileNetwork},
      {pk::GSM_GPRS_ENABLE_SECOND_SIM, P::GSM_GPRS, K::Check, Txt::EnableSecondSIMSIM2, Txt::UseASecondSIMCard},
      {pk::GSM_GPRS_PIN_2, P::GSM_GPRS, K::Secret, Txt::PIN2_5234, Txt::PINOfTheSecondSIM},
      {pk::GSM_GPRS_APN_2, P::GSM_GPRS, K::Text, Txt::APN2_5236, Txt::AccessPointNameForThe},
      {pk::GSM_GPRS_AUTHTYPE_2, P::GSM_GPRS, K::List, Txt::AuthenticationType2, Txt::HowTheModemAuthenticatesWith},
      {pk::GSM_GPRS_USERNAME_2, P::GSM_GPRS, K::Text, Txt::Username2, Txt::UserNameForTheSecond},
      {pk::GSM_GPRS_PASSWORD_2, P::GSM_GPRS, K::Secret, Txt::Password2, Txt::PasswordForTheSecondSIM},
      {pk::GSM_GPRS_MAIN_SIM, P::GSM_GPRS, K::List, Txt::MainSIM, Txt::SIMCardTheModemUses},
  };
  // The array is static, so the span stays valid for the program's life and covers every entry.
  return rows;
}

// Linear scan over the table comparing only the row key, so a key used only as another row's check
// key, such as Ethernet_EN_GAT, returns null.
const ParamRow* paramRowOf(int key) {
  for (const ParamRow& r : paramRows())
    if (r.key == key) return &r;
  // Callers get null for any key without a row of its own.
  return nullptr;
}

// A row with a check key is named after that check box's control, others after their own key's
// control. The Ethernet gateway row gives paramDef(pk::Ethernet_EN_GAT).control, while the
// Ethernet IP row gives its own.
const char* paramRowName(const ParamRow& row) { return paramDef(row.checkKey >= 0 ? row.checkKey : row.key).control; }

}  // namespace kv
