#pragma once
// Step 4, MQTT topics: the publish and subscribe tables on two tab pages, the
// four row operations, and OK with the checks and the file. The tables are the
// TopicEditor's grids, shown through a model that wraps them; rules, row
// operations and the file live in the mqtt and shell libraries.
#include "commission/Finding.h"
#include "enocean/Catalog.h"
#include "mqtt/TopicEditor.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;

namespace fabrello::ui {

class GridView;
class TextGridModel;
class TFCsv_Import;
class TFTopicTemplate;
enum class RowOp;

class TFMQTT_Set_Topic : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 1100;
    static constexpr int Client_Height = 337;

    // FormCreate.
    TFMQTT_Set_Topic(UiContext& ctx, QWidget* parent);
    // The EEP catalogue for the check on OK, and the question shown when that
    // check finds errors (true for "Save anyway"). Unset, OK saves without the check.
    std::function<const enocean::TCatalog_EnOcean&()> catalogue;
    std::function<bool(const std::vector<commission::Finding>&)> askSaveWithErrors;

    // The editor a Template cell opens (created after this dialog).
    void Set_Template_Editor(TFTopicTemplate* editor) { m_template = editor; }

    void Set_Lang();
    // Empty tables, then MQTT_Set_Topic.xml when it exists. A faulty file is
    // reported; the rows read before the fault stay.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    void Btn_OKClick();
    void Btn_CancelClick();
    // Escape, Cancel and the close box. An open cell editor or drop-down is
    // closed alone (its edit undone); otherwise changed tables ask first.
    void reject() override;
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // Both tables out to a CSV file and in from one (TFCsv_Import shows what
    // an import changes before anything does).
    void Btn_Export_TopicsClick();
    void Btn_Import_TopicsClick();
    // A double-click on a data cell of a table; true when it opened the
    // template editor.
    bool ACG_MQTT_DblClickCell(GridView* grid, int row, int col);
    // Opens the template editor for one cell and writes its text back on OK.
    void Show_Form_Topic(mqtt::TopicPage page, int row, int col);
    bool Controllo_dati();
    // Makes the row a finding names current, on its page (nothing for other findings).
    void Show_Finding(const commission::Finding& finding);

    // The page on view and its table.
    mqtt::TopicPage Visible_Page() const;
    GridView* Visible_Grid() const;

    mqtt::TopicEditor Editor;
    std::vector<std::string> Hint_MQTT_Set_Topic_Pub;
    std::vector<std::string> Hint_MQTT_Set_Topic_Sub;

private:
    GridView* gridOf(mqtt::TopicPage page) const;
    void rowsChanged(mqtt::TopicPage page, int first, int last);
    void rowOp(RowOp op);

    UiContext& m_ctx;
    TFTopicTemplate* m_template = nullptr;
    TextGridModel* m_pubModel;
    TextGridModel* m_subModel;
    QLabel* L_SW_Desc;
    QTabWidget* PC_MQTT;
    QWidget* TS_MQTT_Publish;
    QWidget* TS_MQTT_Subscribe;
    GridView* ACG_Pub;
    GridView* ACG_Sub;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
    QPushButton* Btn_Export_Topics;
    QPushButton* Btn_Import_Topics;
    TFCsv_Import* m_csvImport;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    std::vector<QAction*> m_rowActions; // per table: delete, insert, copy, paste
};

} // namespace fabrello::ui
