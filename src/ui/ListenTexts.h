#pragma once
// The message-table indexes of listening: the telegram source page of the
// options, learning in the EnOcean access editor and the telegram monitor.
namespace fabrello::ui::listen_text {

// Options, telegram source page.
inline constexpr int Source_Tab = 330;
inline constexpr int Source_Heading = 331;
inline constexpr int Source_Serial = 332;
inline constexpr int Source_Serial_Port = 333;
inline constexpr int Source_Network = 334;
inline constexpr int Source_Host = 335;
inline constexpr int Source_Port = 336;
inline constexpr int Source_Replay = 337;
inline constexpr int Source_File = 338;
inline constexpr int Source_Refresh = 339;
inline constexpr int Source_Refresh_Tip = 340;
inline constexpr int Source_Port_Tip = 341;
inline constexpr int Source_Browse = 342;
inline constexpr int Source_Browse_Tip = 343; // also the caption of the file dialog

// EnOcean access editor.
inline constexpr int Learn = 1300;
inline constexpr int Learn_Tip = 1301;
inline constexpr int Monitor = 1302;
inline constexpr int Monitor_Tip = 1303;
inline constexpr int No_Serial_Port = 1304;    // no serial port chosen
inline constexpr int No_Host = 1305;
inline constexpr int Bad_Port = 1306;
inline constexpr int No_Replay_File = 1307;
inline constexpr int Cannot_Open = 1308;       // %1 source, %2 reason
inline constexpr int Cannot_Read_Replay = 1309; // %1 file, %2 reason
inline constexpr int Source_Lost = 1310;       // %1 source, %2 reason
inline constexpr int Replay_Ended = 1311;      // %1 file
inline constexpr int Cannot_Decode = 1312;     // %1 the build's message

// Learning: choosing the EEP of an unknown sender.
inline constexpr int Choose_Title = 1315;
inline constexpr int Choose_Text = 1316;       // %1 ID
inline constexpr int Choose_Add = 1317;
inline constexpr int Choose_Ignore = 1318;
inline constexpr int Choose_Desc = 1319;

// Telegram monitor.
inline constexpr int Monitor_Title = 1320;
inline constexpr int Monitor_Desc = 1321;
inline constexpr int Column_Time = 1322;       // 9 column headings, 1322 ... 1330
inline constexpr int Known = 1331;
inline constexpr int Unknown = 1332;
inline constexpr int Filter = 1333;
inline constexpr int Pause = 1334;
inline constexpr int Clear = 1335;
inline constexpr int Save = 1336;
inline constexpr int Close = 1337;
inline constexpr int Filter_Tip = 1338;
inline constexpr int Pause_Tip = 1339;
inline constexpr int Clear_Tip = 1340;
inline constexpr int Save_Tip = 1341;
inline constexpr int Save_Caption = 1342;
inline constexpr int Replay_Filter = 1343;
inline constexpr int Overwrite = 1344;         // %1 file
inline constexpr int Status = 1345;            // %1 rows shown, %2 heard, %3 CRC errors
inline constexpr int Listening_To = 1346;      // %1 source
inline constexpr int Paused = 1347;
inline constexpr int Outcome_First = 1350;     // 7 outcomes in runtime::Outcome order, 1350 ... 1356
inline constexpr int Var_Place = 1357;         // %1 byte, %2 bit, %3 bits
inline constexpr int Var_Too_Short = 1358;
inline constexpr int Var_Past_End = 1359;
inline constexpr int Var_Too_Wide = 1360;
inline constexpr int Var_No_Bits = 1361;
inline constexpr int Fits = 1362;              // %1 EEPs
inline constexpr int Teach_In = 1363;          // %1 kind, %2 EEP
inline constexpr int Case = 1364;              // %1 case numbers
inline constexpr int Saved_Comment = 1365;     // %1 source

} // namespace fabrello::ui::listen_text
