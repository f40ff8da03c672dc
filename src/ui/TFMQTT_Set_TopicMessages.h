#pragma once
// Message-table indexes of the MQTT topic editor's own texts (the table
// headings and hints come with the topic tables).
namespace fabrello::ui::mqtt_topics_msg {

enum : int {
    kTitle = 1400,          // "Set MQTT Topics"
    kDescription = 1401,    // "Set MQTT Topics"
    kOk = 1402,             // "OK"
    kCancel = 1403,         // "Cancel"
    // The four row operations, in this order from kDeleteRow (the context
    // menus of both tables repeat them).
    kDeleteRow = 1404,      // "Delete Row"
    kInsertRow = 1405,      // "Insert Row"
    kCopyRow = 1406,        // "Copy Row"
    kPasteRow = 1407,       // "Paste Row"
    kOkHint = 1408,         // "Confirm and save the MQTT Set Topics List"
    kCancelHint = 1409,     // "Exit without save the MQTT Set Topics List"
    kDeleteRowHint = 1410,  // "Delete the Selected Row in the table"
    kInsertRowHint = 1411,  // "Insert a Row in the Table"
    kCopyRowHint = 1412,    // "Copy all Fields of the Selected Row"
    kPasteRowHint = 1413,   // "Paste the Copied Fields in the Selected Row"
    kPublishTab = 1433,     // "MQTT Publish"
    kSubscribeTab = 1434,   // "MQTT Subscribe"
    kRowsNotRead = 1621,    // "The rows after the fault were not read. Saving with OK keeps only the rows shown."
};

} // namespace fabrello::ui::mqtt_topics_msg
