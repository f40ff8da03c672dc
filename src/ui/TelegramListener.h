#pragma once
// The telegram source of the program settings, opened with Qt: a USB
// gateway's serial port (QSerialPort, 57600 8N1), a network transceiver
// sending ESP3 over TCP (QTcpSocket), or a replay file played in its own time
// (a timer). Whatever arrives goes to listen::Listener, which decodes it with
// the configuration being edited; the rows come out in batches through
// rowsArrived. Several users (learning, the telegram monitor) share one
// listener: the source is open while at least one of them holds it. Nothing
// heard is written anywhere.
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"
#include "listen/Listener.h"
#include "listen/ReplayPlayer.h"
#include "ui/UiContext.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class QIODevice;
class QSerialPort;
class QTcpSocket;
class QTimer;

namespace fabrello::ui {

// The serial ports of the system: name (as QSerialPort opens it) and description.
struct SerialPortEntry {
    QString Name;
    QString Description;
};
std::vector<SerialPortEntry> Serial_Ports();

class TelegramListener : public QObject {
    Q_OBJECT
public:
    // Most rows handed over per batch; the rest follow on the next turn of the
    // event loop, so that a burst never holds the window up.
    static constexpr size_t Batch_Rows = 200;

    TelegramListener(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, QObject* parent);
    ~TelegramListener() override;

    // Compiles 'devices' as the update would and decodes with them from now on.
    // Throws fabrello::Error (the build's text) when they do not compile; the
    // previous configuration then stays.
    void Set_Devices(const enocean::TDevList& devices);

    // Takes a hold on the source, opening it for the first holder. Throws
    // fabrello::Error with the user's text when the settings name no source or
    // it cannot be opened; nothing is held then.
    void Acquire();
    // Gives a hold back; the source closes with the last one.
    void Release();
    // Closes the source whatever holds it (the editor closes).
    void Stop();
    bool Listening() const { return m_holders > 0; }

    // The source as the user named it: "/dev/ttyUSB0", "127.0.0.1:2000", a file.
    QString Source_Text() const { return m_sourceText; }
    listen::ListenCounters Counters() const;
    // The wall-clock time at which the rows' Time_Ms 0 lies.
    QDateTime Start_Time() const { return m_startWall; }

    // A replay file's time runs this many times faster (tests, benchmarks).
    double Replay_Speed = 1.0;

Q_SIGNALS:
    // Rows decoded since the last batch, oldest first (valid during the call).
    void rowsArrived(const std::vector<fabrello::listen::TelegramRow>& rows);
    // The source ended (a replay file played to its end) or failed; 'why' is for the user.
    void sourceEnded(const QString& why);

private:
    void open();
    void close();
    void readDevice();
    void replayTick();
    void feed(std::span<const uint8_t> bytes, bool lineEnd);
    void flush();
    uint64_t nowMs() const;

    UiContext& m_ctx;
    const enocean::TCatalog_EnOcean& m_catalog;
    std::unique_ptr<listen::Listener> m_listener;
    int m_holders = 0;
    QString m_sourceText;
    QSerialPort* m_serial = nullptr;
    QTcpSocket* m_socket = nullptr;
    std::unique_ptr<listen::ReplayPlayer> m_replay;
    QTimer* m_replayTimer = nullptr;
    QTimer* m_flushTimer = nullptr;
    QElapsedTimer m_clock;
    QDateTime m_startWall;
    std::vector<listen::TelegramRow> m_batch;
};

} // namespace fabrello::ui
