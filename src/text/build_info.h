#pragma once
// The constants that describe this converter model.
#include <QString>

namespace kv {

inline const QString SW_Code = QStringLiteral("CF52807");
inline const QString SW_Desc = QStringLiteral("J1939 / MQTT - Converter");
inline const QString Main_Title = QStringLiteral("Torvel - Configurator CF52807 - J1939 / MQTT ");
inline const QString Device_Code = QStringLiteral("GW52807");
// The maker's web server: the home page, the download page and the version check live here.
inline const QString Maker_Web_Server = QStringLiteral("http://www.torvel.example");
inline const QString Home_Page_Path = QStringLiteral("/HOME/default.asp?frompg=CF52807");

}  // namespace kv
