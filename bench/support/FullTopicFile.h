#pragma once
// A full topic file as the editor writes it (every row of both tables used,
// most cells filled), shared by the benchmarks of the topic tables and of
// their dialog.
#include "mqtt/TopicTables.h"

#include <string>

namespace fabrello::bench {

inline std::string Full_Topic_File()
{
    namespace pub = mqtt::pub;
    namespace sub = mqtt::sub;
    mqtt::TopicTables t;
    for (int r = 1; r <= mqtt::kTopicRows; ++r) {
        const std::string n = std::to_string(r);
        t.pub.setCell(r, pub::Topic, "building/floor" + std::to_string(r % 8) + "/room" + n + "/temperature");
        t.pub.setCell(r, pub::Retained, r % 2 ? "Y" : "N");
        t.pub.setCell(r, pub::QoS, std::to_string(r % 3));
        t.pub.setCell(r, pub::DataType, "Float");
        t.pub.setCell(r, pub::Dimension, "4");
        t.pub.setCell(r, pub::Position, std::to_string(r % 1440));
        t.pub.setCell(r, pub::Template, "{\"value\":$VALUE$,\"unit\":\"C\"}");
        t.pub.setCell(r, pub::OnChange, "Y");
        t.pub.setCell(r, pub::OnCMD, "N");
        t.pub.setCell(r, pub::OnTimer, "Y");
        t.pub.setCell(r, pub::Time, "60000");
        t.pub.setCell(r, pub::Mnemonic, "Room " + n + " temperature");
        t.sub.setCell(r, sub::Topic, "building/cmd/" + n);
        t.sub.setCell(r, sub::Retained, "N");
        t.sub.setCell(r, sub::QoS, "1");
        t.sub.setCell(r, sub::DataType, "Int");
        t.sub.setCell(r, sub::Dimension, "2");
        t.sub.setCell(r, sub::Position, std::to_string((r * 2) % 1440));
        t.sub.setCell(r, sub::Template, "$VALUE$");
        t.sub.setCell(r, sub::Mnemonic, "Set point " + n);
    }
    return mqtt::Topic_File_Xml(t);
}

} // namespace fabrello::bench
