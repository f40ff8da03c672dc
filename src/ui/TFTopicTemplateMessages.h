#pragma once
// Message-table indexes of the dialog that edits a topic or a template.
namespace fabrello::ui::topic_template_msg {

enum : int {
    kTopicTitle = 1600,          // "Set Topic"
    kTemplateTitle = 1601,       // "Set Template"
    kTopicDescription = 1602,    // "Set Topic"
    kTemplateDescription = 1603, // "Set Template"
    kKeywordList = 1604,         // "List of keywords"
    kKeywordColumn = 1605,       // "Keyword"
    kDescriptionColumn = 1606,   // "Description of Keyword"
    kOk = 1607,                  // "OK"
    kCancel = 1608,              // "Cancel"
    kKeywordListHint = 1622,     // "Double-click a keyword to insert it at the cursor"
};

} // namespace fabrello::ui::topic_template_msg
