/*
 * Turns the configured telegram source into batches of decoded rows. open() picks one of three
 * sources from the settings: a replay file played by m_replayTimer ticks, a TCP socket, or a
 * serial port, the last two read on readyRead. Every path hands bytes to feed(), which lets the
 * listener decode them into m_batch, and then to flush(), which emits at most Batch_Rows rows and
 * leaves the rest to m_flushTimer. Acquire and Release count holders, so the source opens with the
 * first and closes with the last; Set_Devices must have run before the first Acquire, or open()
 * throws.
 */
#include "ui/TelegramListener.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "esp3/ReplayFile.h"
#include "listen/Converter.h"
#include "ui/ListenTexts.h"
#include "ui/Widgets.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace fabrello::ui {

namespace lt = listen_text;

// The ports are sorted by name with QString comparison, character by character, so "COM10" comes
// before "COM2".
std::vector<SerialPortEntry> Serial_Ports()
{
    std::vector<SerialPortEntry> out;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        out.push_back({info.systemLocation(), info.description()});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return out;
}

namespace {

// Replay lines handed to the listener per turn of the event loop.
constexpr size_t Replay_Pieces_Per_Tick = 200;

QString arg(const std::string& text, const QString& a1, const QString& a2 = {})
{
    QString s = qs(text);
    s.replace("%1", a1);
    s.replace("%2", a2);
    return s;
}

} // namespace

// Both timers are single-shot. Each tick restarts the replay timer with the wait it computes, and
// the flush timer, at interval 0, runs flush() once on the next turn of the event loop.
TelegramListener::TelegramListener(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_catalog(catalog)
{
    m_replayTimer = new QTimer(this);
    m_replayTimer->setSingleShot(true);
    connect(m_replayTimer, &QTimer::timeout, this, &TelegramListener::replayTick);
    m_flushTimer = new QTimer(this);
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(0);
    connect(m_flushTimer, &QTimer::timeout, this, &TelegramListener::flush);
}

TelegramListener::~TelegramListener()
{
    close();
}

// The converter is compiled into a local first, so when compiling throws, the listener keeps the
// previous one; the first successful call creates the listener.
void TelegramListener::Set_Devices(const enocean::TDevList& devices)
{
    listen::Converter c;
    try {
        c = listen::Compile_Devices(devices, m_catalog);
    } catch (const Error& e) {
        throw Error(arg(m_ctx.messages()[lt::Cannot_Decode], qs(e.what())).toStdString());
    }
    if (m_listener)
        m_listener->Set_Converter(std::move(c));
    else
        m_listener = std::make_unique<listen::Listener>(std::move(c), m_catalog);
}

listen::ListenCounters TelegramListener::Counters() const
{
    return m_listener ? m_listener->Counters() : listen::ListenCounters{};
}

// The count is raised only after open() returns, so an open that throws leaves it at zero and the
// next Acquire tries to open again.
void TelegramListener::Acquire()
{
    if (m_holders == 0)
        open();
    ++m_holders;
}

void TelegramListener::Release()
{
    // The guard keeps a surplus Release from driving the count below zero or closing again.
    if (m_holders > 0 && --m_holders == 0)
        close();
}

void TelegramListener::Stop()
{
    m_holders = 0;
    close();
}

uint64_t TelegramListener::nowMs() const
{
    return m_clock.isValid() ? uint64_t(m_clock.elapsed()) : 0;
}

void TelegramListener::open()
{
    if (!m_listener)
        throw Error("no configuration to decode with");
    const auto& s = m_ctx.settings();
    const auto& m = m_ctx.messages();
    m_batch.clear();
    if (s.telegram_source == "replay") {
        if (s.replay_file.empty())
            throw Error(m[lt::No_Replay_File]);
        std::string content, error;
        if (!Read_File(s.replay_file, content, &error))
            throw Error(arg(m[lt::Cannot_Read_Replay], qs(s.replay_file), qs(error)).toStdString());
        esp3::Replay replay;
        try {
            replay = esp3::Read_Replay(content);
        } catch (const Error& e) {
            throw Error(arg(m[lt::Cannot_Read_Replay], qs(s.replay_file), qs(e.what())).toStdString());
        }
        m_replay = std::make_unique<listen::ReplayPlayer>(std::move(replay));
        m_sourceText = qs(s.replay_file);
        m_clock.start();
        m_startWall = QDateTime::currentDateTime();
        m_replayTimer->start(0);
        return;
    }
    if (s.telegram_source == "network") {
        if (s.network_host.empty())
            throw Error(m[lt::No_Host]);
        bool ok = false;
        // The port text is trimmed before parsing: " 2000 " gives 2000, while "0", "70000" or
        // "abc" are refused.
        const uint port = qs(s.network_port).trimmed().toUInt(&ok);
        if (!ok || port == 0 || port > 65535)
            throw Error(m[lt::Bad_Port]);
        m_sourceText = qs(s.network_host) + ":" + QString::number(port);
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::readyRead, this, &TelegramListener::readDevice);
        // A socket error ends listening for every holder. The message is built before Stop(),
        // which deletes the socket and clears m_socket.
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] {
            const QString why = arg(m_ctx.messages()[lt::Source_Lost], m_sourceText, m_socket->errorString());
            Stop();
            Q_EMIT sourceEnded(why);
        });
        m_clock.start();
        m_startWall = QDateTime::currentDateTime();
        m_socket->connectToHost(qs(s.network_host), quint16(port));
        return;
    }
    if (s.serial_port.empty())
        throw Error(m[lt::No_Serial_Port]);
    m_sourceText = qs(s.serial_port);
    m_serial = new QSerialPort(this);
    m_serial->setPortName(m_sourceText);
    // The gateway's ESP3 line: 57600 baud, 8 data bits, no parity, 1 stop bit, no flow control.
    m_serial->setBaudRate(QSerialPort::Baud57600);
    m_serial->setDataBits(QSerialPort::Data8);
    m_serial->setParity(QSerialPort::NoParity);
    m_serial->setStopBits(QSerialPort::OneStop);
    m_serial->setFlowControl(QSerialPort::NoFlowControl);
    // On failure the error text is read before close(), which clears m_serial; close() also
    // discards the port, so a later Acquire starts afresh.
    if (!m_serial->open(QIODevice::ReadOnly)) {
        const QString why = m_serial->errorString();
        close();
        throw Error(arg(m[lt::Cannot_Open], m_sourceText, why).toStdString());
    }
    connect(m_serial, &QSerialPort::readyRead, this, &TelegramListener::readDevice);
    connect(m_serial, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e == QSerialPort::NoError || e == QSerialPort::TimeoutError)
            return;
        const QString why = arg(m_ctx.messages()[lt::Source_Lost], m_sourceText, m_serial->errorString());
        // Closing the port from inside its own signal is left to the event loop.
        QTimer::singleShot(0, this, [this, why] {
            Stop();
            Q_EMIT sourceEnded(why);
        });
    });
    m_clock.start();
    m_startWall = QDateTime::currentDateTime();
}

void TelegramListener::close()
{
    // The stream objects are disconnected first, so none of their handlers runs afterwards. They
    // are deleted later because close() can run from inside their own signals.
    m_replayTimer->stop();
    m_replay.reset();
    if (m_serial) {
        m_serial->disconnect(this);
        m_serial->close();
        m_serial->deleteLater();
        m_serial = nullptr;
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // What was decoded before the source closed still reaches its users.
    flush();
    if (m_listener)
        m_listener->End_Line();
}

void TelegramListener::readDevice()
{
    // open() creates at most one of the two devices, so whichever is set is the one that
    // signalled; with both null the source is already closed.
    QIODevice* device = m_serial ? static_cast<QIODevice*>(m_serial) : static_cast<QIODevice*>(m_socket);
    if (!device)
        return;
    const QByteArray bytes = device->readAll();
    feed(std::span(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())), false);
    flush();
}

void TelegramListener::replayTick()
{
    if (!m_replay)
        return;
    // Replay time is wall time scaled by Replay_Speed. At speed 2, 1000 ms after opening, lines
    // due up to 2000 ms are handed over, at most Replay_Pieces_Per_Tick of them; a speed of zero
    // or below counts as 1.
    const double speed = Replay_Speed > 0 ? Replay_Speed : 1.0;
    const auto elapsed = uint64_t(double(nowMs()) * speed);
    const size_t n = m_replay->Take_Due(elapsed, Replay_Pieces_Per_Tick,
                                        [this](std::span<const uint8_t> bytes, bool lineEnd) { feed(bytes, lineEnd); });
    flush();
    if (!m_replay)
        return; // a user stopped listening while the rows were handed over
    if (const auto due = m_replay->Next_Due()) {
        // A full tick means more lines may already be due, so the next tick comes at once.
        // Otherwise it waits in real time for the next line, at most a second: due 2500, elapsed
        // 2000 and speed 2 give ceil(500 / 2) = 250 ms.
        int wait = 0;
        if (n < Replay_Pieces_Per_Tick && *due > elapsed)
            wait = int(std::min<double>(std::ceil(double(*due - elapsed) / speed), 1000.0));
        m_replayTimer->start(wait);
        return;
    }
    const QString file = m_sourceText;
    m_replay.reset();
    Q_EMIT sourceEnded(arg(m_ctx.messages()[lt::Replay_Ended], file));
}

void TelegramListener::feed(std::span<const uint8_t> bytes, bool lineEnd)
{
    if (!m_listener)
        return;
    const uint64_t t = nowMs();
    m_listener->Feed(bytes, t, [this](listen::TelegramRow&& row) { m_batch.push_back(std::move(row)); });
    if (lineEnd)
        m_listener->End_Line();
}

void TelegramListener::flush()
{
    if (m_batch.empty())
        return;
    std::vector<listen::TelegramRow> rows;
    // Up to Batch_Rows rows, the whole batch is swapped out. Beyond that, the first Batch_Rows go
    // now and the timer brings the rest: 450 rows go as 200, 200 and 50 on three turns of the
    // event loop.
    if (m_batch.size() <= Batch_Rows) {
        rows.swap(m_batch);
    } else {
        rows.assign(std::make_move_iterator(m_batch.begin()), std::make_move_iterator(m_batch.begin() + Batch_Rows));
        m_batch.erase(m_batch.begin(), m_batch.begin() + Batch_Rows);
        m_flushTimer->start();
    }
    Q_EMIT rowsArrived(rows);
}

} // namespace fabrello::ui
