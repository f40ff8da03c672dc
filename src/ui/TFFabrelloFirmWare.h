#pragma once
// The main window: the wizard of steps, the active configuration, the about and
// options buttons, the new-version link and the version-check timer. It owns
// the dialogs (created once, in a fixed order, and reused) and the EEP catalogue.
#include "commission/Finding.h"
#include "enocean/Catalog.h"
#include "ui/UiContext.h"

#include <QWidget>

#include <filesystem>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace fabrello::image {
class DeviceImage;
}

namespace fabrello::ui {

class TFNew_Project;
class TFOpenConf;
class TFAbout;
class TFSoftOptions;
class TFParGen;
class TFBoot;
class TFEnOcean_SetAccess2;
class TFEnOcean_Device;
class TFEnOcean_Variable;
class TFMQTT_Set_Topic;
class TFTopicTemplate;
class TFLint_Findings;
class TFProfinetFileName;
class TFBACnet_Eng_Unit;
class TFBACnetSlaveSetAccess;

class TFFabrelloFirmWare : public QWidget {
    Q_OBJECT
public:
    static constexpr int Client_Width = 694;
    static constexpr int First_Interval_Ms = 60000;
    static constexpr int Later_Interval_Ms = 7200000;

    // FormCreate: lays out the wizard, runs the start-up steps in 'programDir'
    // (folders, settings, language, last configuration), sets the texts and
    // reads the EEP catalogue.
    TFFabrelloFirmWare(UiContext& ctx, const std::filesystem::path& programDir);
    // The same with the folders decided by shell/ProgramLayout.h.
    TFFabrelloFirmWare(UiContext& ctx, const shell::Workspace& folders);
    ~TFFabrelloFirmWare() override;

    // Creates every dialog not created yet, in the program's fixed order.
    // The program itself creates each one on first use; a language change
    // creates the rest first, so that the dialogs which keep the language of
    // the start keep it whenever they are first shown.
    void Create_Dialogs();

    void Set_Lang();
    void Change_Language();
    // Shows the active configuration (messages 11 and the name) or none (9, 10).
    void Show_Configuration();
    // Beside Step 5, how the last update of the active configuration went
    // (its result file), or nothing when there is none.
    void Show_Update_Result();
    // Mnemonics and widths of the step buttons for the current texts.
    void Fit_Step_Buttons();

    // The one click handler of every step and title-bar button.
    void Btn_Click(QObject* sender);
    void Create_New_Project();
    void Open_Project();
    // Another configuration is active: the editors forget what they showed of
    // the previous one.
    void Forget_Configuration();
    // The steps of other family members: the GSDML file after its name
    // dialog, the BACnet access tables (opened only under the variant ZRB),
    // the BACnet EDE file and the PROFIBUS GSD file, each after its file-save
    // dialog. Errors are shown in the general error box.
    void PROFINET_XML();
    void BACnet_SetAccess();
    void BACnet_EDE_File();
    void PROFIBUS_GSD();
    // Step 5: compiles the active configuration, writes its bank files and
    // opens the update dialog in its Ethernet layout. A build or write error
    // is shown in the general error box and no dialog opens.
    void Update_Device();
    // Opens the step that edits a finding's file, on the place it names.
    void Open_Finding(const commission::Finding& finding);

    void Timer_UpdateTimer();
    // Enables the version-check timer exactly when both internet options are on.
    void Apply_Timer_Rule();

    QTimer* Timer_Update() const { return m_timer; }
    // Each dialog is created when it is first needed: creating all of them
    // is most of the start-up work, and most sessions open only a few.
    TFNew_Project* New_Project_Dialog();
    TFOpenConf* Open_Conf_Dialog();
    TFAbout* About_Dialog();
    TFSoftOptions* Options_Dialog();
    TFParGen* ParGen_Dialog();
    TFBoot* Boot_Dialog();
    // The EnOcean editor and its two small dialogs are created together, as
    // are the topic tables and the template editor they open.
    TFEnOcean_SetAccess2* EnOcean_Dialog();
    TFEnOcean_Device* EnOcean_Device_Dialog();
    TFEnOcean_Variable* EnOcean_Variable_Dialog();
    TFMQTT_Set_Topic* MQTT_Set_Topic_Dialog();
    TFTopicTemplate* Topic_Template_Dialog();
    TFLint_Findings* Lint_Findings_Dialog();
    TFProfinetFileName* Profinet_File_Name_Dialog();
    // The access tables and the unit chooser they open are created together.
    TFBACnetSlaveSetAccess* BACnet_Dialog();
    TFBACnet_Eng_Unit* BACnet_Eng_Unit_Dialog();
    // The shared EEP catalogue, read from CAT_EnOcean/eep.xml when it is first
    // needed (Step 3, the device update) rather than while the program starts:
    // reading it is the larger part of the start-up work. A missing or faulty
    // file leaves it empty and the program goes on.
    const enocean::TCatalog_EnOcean& Catalog() const;

protected:
    // FormClose: saves the settings; a failed write is reported and the
    // program still ends.
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* makeStepButton(const char* name, int left, int top);
    // Shows the step rows of the variant, one below the other, and sizes the window.
    void Layout_Steps();
    // The dialog in 'slot', created (with its place memory) if it is not yet.
    template <class Dialog, class... Args> Dialog* created(Dialog*& slot, Args&... args);

    UiContext& m_ctx;
    mutable enocean::TCatalog_EnOcean m_catalog;
    mutable bool m_catalogRead = false;
    bool m_closed = false;

    QLabel* L_SW_Desc;
    QLabel* LL_Update;
    QLabel* L_Name_Conf;
    QLabel* L_Name_Conf_L2;
    QLabel* L_Begin;
    QLabel* L_Step[8];
    QLabel* L_Corvane;
    QLabel* L_Update_Result;
    QPushButton* Btn_Info;
    QPushButton* Btn_Opz;
    QPushButton* Btn_Close;
    QPushButton* Btn_New;
    QPushButton* Btn_Open;
    QPushButton* Btn_Prm_Gen;
    QPushButton* Btn_EnOcean_Access;
    QPushButton* Btn_MQTT_Set_Topic;
    QPushButton* Btn_CreateBin;
    QPushButton* Btn_PROFINET_XML;
    QPushButton* Btn_BACnet_SetAccess;
    QPushButton* Btn_BACnet_EDE_File;
    QPushButton* Btn_PROFIBUS_GSD;
    QTimer* m_timer;

    TFNew_Project* m_newProject = nullptr;
    TFOpenConf* m_openConf = nullptr;
    TFAbout* m_about = nullptr;
    TFSoftOptions* m_options = nullptr;
    TFParGen* m_parGen = nullptr;
    TFBoot* m_boot = nullptr;
    TFLint_Findings* m_lintFindings = nullptr;
    // The three banks are large: allocated at the first update, then reused.
    std::unique_ptr<image::DeviceImage> m_image;
    TFEnOcean_SetAccess2* m_enOcean = nullptr;
    TFEnOcean_Device* m_enOceanDevice = nullptr;
    TFEnOcean_Variable* m_enOceanVariable = nullptr;
    TFMQTT_Set_Topic* m_mqttSetTopic = nullptr;
    TFTopicTemplate* m_topicTemplate = nullptr;
    TFProfinetFileName* m_profinetFileName = nullptr;
    TFBACnet_Eng_Unit* m_bacnetEngUnit = nullptr;
    TFBACnetSlaveSetAccess* m_bacnetSetAccess = nullptr;
};

} // namespace fabrello::ui
