/*
 * Builds the XML texts of a full-size project for benchmark fixtures: the general parameters with
 * three certificate-style blocks, the publish and subscribe topic tables, an EEP catalogue and a
 * device list. Each builder returns a complete document string and keeps no state, so they can be
 * called in any order. certificate feeds parGen, and number gives topics its fixed-width topic
 * names. Every EEP that devices references (RORG A5, F6 or D2, FUNC and TYPE 0-19) has an entry in
 * the catalogue that catalogue builds.
 */
#pragma once
// The project files of a maximal configuration, shared by the benchmarks that
// need one (the image build, the transfer to the device):
//   - 250 devices with 4 EEPs each, one case and 3 variables per EEP
//     (bank 2: 118008 of 131072 bytes; a second case per EEP would not fit);
//   - 1024 publish and 1024 subscribe rows. Their fixed records alone take
//     94208 bytes of bank 3, their topics 12288 and the plain "$VALUE$"
//     templates 16384; with three certificate texts of 2-3 KB bank 3 is then
//     filled to within a few hundred bytes of its 131072.
#include <algorithm>
#include <string>

namespace fabrello::bench {

// Builds a PEM-shaped block of just under 'bytes' characters from lines of 63 fill characters plus
// a newline, between the BEGIN and END markers.
inline std::string certificate(size_t bytes, char fill)
{
    std::string out = "-----BEGIN CERTIFICATE-----\n";
    // A line is added only while it still leaves room under 'bytes'. For 3000 the 28-character
    // header grows by 46 lines to 2972, and the 25-character END marker makes 2997.
    while (out.size() + 64 < bytes)
        out += std::string(63, fill) + "\n";
    out += "-----END CERTIFICATE-----";
    return out;
}

inline std::string parGen()
{
    std::string s = "<Par_Gen><MQTT_Server_URL>broker.plant.example</MQTT_Server_URL>"
                    "<MQTT_Server_Port>8883</MQTT_Server_Port><MQTT_Client_ID>converter</MQTT_Client_ID>"
                    "<MQTT_Keep_Alive>60</MQTT_Keep_Alive><MQTT_Clean_Session>1</MQTT_Clean_Session>"
                    "<MQTT_WillFlag>1</MQTT_WillFlag><MQTT_Will_Topic_Name>plant/status</MQTT_Will_Topic_Name>"
                    "<MQTT_Will_Message>offline</MQTT_Will_Message><MQTT_Will_Retained>1</MQTT_Will_Retained>"
                    "<MQTT_Will_QoS>1</MQTT_Will_QoS><MQTT_Username>plant</MQTT_Username>"
                    "<MQTT_Password>secret</MQTT_Password><MQTT_ASync_Send_Time>10</MQTT_ASync_Send_Time>";
    // Sixteen address elements, four per prefix, each holding i*10. For example, Ethernet_IP3
    // holds 30.
    const char* ip[] = {"Ethernet_IP", "Ethernet_SM", "Ethernet_GAT", "Ethernet_DNS"};
    for (const char* prefix : ip)
        for (int i = 1; i <= 4; ++i)
            s += std::string("<") + prefix + std::to_string(i) + ">" + std::to_string(i * 10) + "</" + prefix
                 + std::to_string(i) + ">";
    // The three blocks (3000, 2700 and 2000 bytes) put the certificate texts at the sizes the bank
    // 3 budget above is based on.
    s += "<Ethernet_EN_GAT>1</Ethernet_EN_GAT><Ethernet_EN_DNS>1</Ethernet_EN_DNS><TLS_Enable>1</TLS_Enable>"
         "<TLS_En_Server_Auth>1</TLS_En_Server_Auth><TLS_Server_Auth_Certificate>"
         + certificate(3000, 'S') + "</TLS_Server_Auth_Certificate><TLS_En_Client_Auth>1</TLS_En_Client_Auth>"
         "<TLS_Client_Auth_Certificate>" + certificate(2700, 'C')
         + "</TLS_Client_Auth_Certificate><TLS_Client_Auth_Key>" + certificate(2000, 'K')
         + "</TLS_Client_Auth_Key><TLS_Client_Auth_Key_Password>keypass</TLS_Client_Auth_Key_Password>"
           "<NTP_Server_URL>ntp.plant.example</NTP_Server_URL><NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen>"
           "<!--SW_VERSION = 1.001-->";
    return s;
}

inline std::string number(int n, int width)
{
    std::string s = std::to_string(n);
    // Left-pads with zeros to 'width'. The min keeps the subtraction from wrapping when the number
    // is already wider, so number(7, 4) is "0007" and number(12345, 4) stays "12345".
    return std::string(size_t(width) - std::min<size_t>(s.size(), size_t(width)), '0') + s;
}

// 'templateLength' characters of template, "$VALUE$" included.
inline std::string topics(size_t templateLength)
{
    std::string tpl = "$VALUE$";
    // Pads on the left with 'v', so topics(10) uses "vvv$VALUE$". Any length of 7 or less leaves
    // the plain "$VALUE$".
    while (tpl.size() < templateLength)
        tpl = "v" + tpl;
    std::string s = "<MQTT_Set_Topic><MQTT_Publish>";
    // Topic names p0000 to p1023 and s0000 to s1023 are unique and all the same length, so every
    // row has the same size.
    for (int i = 0; i < 1024; ++i)
        s += "<row Topic=\"p" + number(i, 4) + "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
             "Position=\"" + std::to_string(i) + "\" IPAddress=\"\" InputTemplate=\"\" Template=\"" + tpl
             + "\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"Y\" Time=\"1000\" Mnemonic=\"\"/>";
    s += "</MQTT_Publish><MQTT_Subscribe>";
    for (int i = 0; i < 1024; ++i)
        s += "<row Topic=\"s" + number(i, 4) + "\" Retained=\"N\" QoS=\"0\" DataType=\"Float\" Dimension=\"4\" "
             "Position=\"" + std::to_string(i) + "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" "
             "Template=\"" + tpl + "\" Mnemonic=\"\"/>";
    s += "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
    return s;
}

// A catalogue of realistic breadth: 3 RORGs, 20 FUNCs each, 20 TYPEs each, 2 cases per TYPE.
inline std::string catalogue()
{
    std::string s = "<profile>";
    // 3 x 20 x 20 types with 2 cases each gives 2400 cases.
    for (int rorg : {0xA5, 0xF6, 0xD2}) {
        s += "<rorg><number>" + std::to_string(rorg) + "</number><title>R</title>";
        for (int f = 0; f < 20; ++f) {
            s += "<func><number>" + std::to_string(f) + "</number><title>F</title>";
            for (int t = 0; t < 20; ++t) {
                s += "<type><number>" + std::to_string(t) + "</number><title>T</title>";
                for (int c = 0; c < 2; ++c)
                    s += "<case><title>C</title><condition><statusfield><value>1</value><bitoffs>" + std::to_string(c + 2)
                         + "</bitoffs><bitsize>1</bitsize></statusfield><datafield><value>" + std::to_string(c)
                         + "</value><bitoffs>4</bitoffs><bitsize>4</bitsize></datafield></condition>"
                           "<datafield><data>D</data><shortcut>D</shortcut><bitoffs>8</bitoffs><bitsize>8</bitsize>"
                           "</datafield></case>";
                s += "</type>";
            }
            s += "</func>";
        }
        s += "</rorg>";
    }
    return s + "</profile>";
}

inline std::string devices()
{
    const int rorgs[] = {0xA5, 0xF6, 0xD2, 0xA5};
    std::string s = "<EnOcean><DevicesList>";
    // Ids are consecutive from 0x01800000, written in decimal. Secure_Type cycles 0, 1, 2, and
    // RollCode equals the device index.
    for (int d = 0; d < 250; ++d) {
        int secure = d % 3;
        s += "<Device Id=\"" + std::to_string(0x01800000 + d) + "\" Secure_Type=\"" + std::to_string(secure)
             + "\" Key=\"0123456789ABCDEF\" RollCode=\"" + std::to_string(d)
             + "\" RollCodeAlg=\"1\" RollCodeTx=\"1\" CMACAlg=\"1\" DataCript=\"1\" PTM=\"0\"><UnidirectionalList>";
        for (int e = 0; e < 4; ++e) {
            // FuncNum and TypeNum stay within 0-19 because of the % 20. For example, device 3 with
            // EEP 1 has FUNC 4 and TYPE 2.
            s += "<RorgFuncType RorgNum=\"" + std::to_string(rorgs[e]) + "\" FuncNum=\"" + std::to_string((d + e) % 20)
                 + "\" TypeNum=\"" + std::to_string((d * 7 + e) % 20) + "\"><VariablesList>";
            for (int v = 0; v < 3; ++v)
                s += "<Variable CaseInd=\"0\" Data=\"D\" BitOffs=\"" + std::to_string(8 + v) + "\" BitSize=\"8\" Position=\""
                     + std::to_string((d * 12 + e * 3 + v) % 1440) + "\" BitStart=\"0\"/>";
            s += "</VariablesList></RorgFuncType>";
        }
        s += "</UnidirectionalList><SmartACKList/><Remote/></Device>";
    }
    return s + "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
}

} // namespace fabrello::bench
