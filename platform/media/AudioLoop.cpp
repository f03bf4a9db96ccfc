/*
 * Plays a chosen audio input live on the default output. Start moves a context object to a worker
 * thread and creates source and sink there through a blocking call; after that, captured bytes are
 * copied to the sink on that thread. Stop takes everything down by the same route, and a non-null
 * context marks that there is something to take down.
 */
#include "ltplatform/media/AudioLoop.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtMultimedia/QAudioSink>
#include <QtMultimedia/QAudioSource>
#include <QtMultimedia/QMediaDevices>

namespace lt::media {

std::vector<std::string> AudioInputNames() {
    std::vector<std::string> names;
    if (!QCoreApplication::instance()) return names;
    for (const QAudioDevice& d : QMediaDevices::audioInputs()) names.push_back(d.description().toStdString());
    return names;
}

// Source and sink live on the loop's thread, which runs their event loop.
struct AudioLoop::Impl {
    QThread thread;
    QObject* context = nullptr;
    QAudioSource* source = nullptr;
    QAudioSink* sink = nullptr;
};

AudioLoop::AudioLoop() : m(std::make_unique<Impl>()) {}

AudioLoop::~AudioLoop() {
    Stop();
}

// The index counts in the order of AudioInputNames. It is checked after Stop, so a bad index also
// ends a loop that was playing.
HRESULT AudioLoop::Start(int32_t input) {
    if (!QCoreApplication::instance()) return E_FAIL;
    Stop();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    if (input < 0 || input >= inputs.size()) return E_INVALIDARG;
    const QAudioDevice in = inputs[input];
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull()) return E_FAIL;
    m->context = new QObject;
    m->context->moveToThread(&m->thread);
    m->thread.start();
    HRESULT hr = E_FAIL;
    QMetaObject::invokeMethod(
        m->context,
        [&] {
            QAudioFormat format;
            format.setSampleRate(48000);
            format.setChannelCount(2);
            format.setSampleFormat(QAudioFormat::Int16);
            // Bytes are copied unconverted, so source and sink must share one format; the fallback
            // is the input's.
            if (!in.isFormatSupported(format)) format = in.preferredFormat();
            m->source = new QAudioSource(in, format);
            // The duration is in microseconds: 40 ms, or 7680 bytes at 48000 Hz in 16-bit stereo.
            m->source->setBufferSize(format.bytesForDuration(40000));
            m->sink = new QAudioSink(out, format);
            QIODevice* captured = m->source->start();
            QIODevice* played = m->sink->start();
            // hr is still E_FAIL here, so Start calls Stop to delete both objects.
            if (!captured || !played) return;
            // What the output cannot take now is dropped: live sound must not
            // fall behind.
            QObject::connect(captured, &QIODevice::readyRead, m->context,
                             [captured, played] { played->write(captured->readAll()); });
            hr = m->sink->error() == QAudio::NoError && m->source->error() == QAudio::NoError ? S_OK : E_FAIL;
        },
        Qt::BlockingQueuedConnection);
    if (LT_FAILED(hr)) Stop();
    return hr;
}

void AudioLoop::Stop() {
    if (!m->context) return;
    QMetaObject::invokeMethod(
        m->context,
        [this] {
            if (m->sink) m->sink->stop();
            if (m->source) m->source->stop();
            delete m->sink;
            delete m->source;
            m->sink = nullptr;
            m->source = nullptr;
            delete m->context;
        },
        Qt::BlockingQueuedConnection);
    m->context = nullptr;
    // Ends the event loop, then waits, so a later Start finds the thread finished.
    m->thread.quit();
    m->thread.wait();
}

}  // namespace lt::media
