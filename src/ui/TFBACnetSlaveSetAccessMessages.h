#pragma once
// Message-table indexes of the BACnet access editor's own texts (the table
// headings come with the access tables).
namespace fabrello::ui::bacnet_access_msg {

enum : int {
    kTitle = 1900,          // "BACnet Set Access"
    kDescription = 1901,    // "BACnet Set Access"
    kOk = 1902,             // "OK"
    kCancel = 1903,         // "Cancel"
    // The four row operations, in this order from kDeleteRow (the context
    // menus of both tables repeat them).
    kDeleteRow = 1904,      // "Delete Row"
    kInsertRow = 1905,      // "Insert Row"
    kCopyRow = 1906,        // "Copy Row"
    kPasteRow = 1907,       // "Paste Row"
    kReadTab = 1908,        // "BACnet in Read"
    kWriteTab = 1909,       // "BACnet in Write"
    kOkHint = 1910,         // "Confirm and save the SNMP Trap List"
    kCancelHint = 1911,     // "Exit without save the SNMP Trap List"
    kDeleteRowHint = 1912,  // "Delete the selected Row in the table"
    kInsertRowHint = 1913,  // "Insert a Row in the Table"
    kCopyRowHint = 1914,    // "Copy all Fields of the Selected Row"
    kPasteRowHint = 1915,   // "Paste the Copied Fields in the Selected Row"
};

} // namespace fabrello::ui::bacnet_access_msg
