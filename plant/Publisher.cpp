/*
 * Runs on the window thread and forwards session ticks, link states, request outcomes and journal
 * events to an MqttWorker, which is created only once a node id is known. The node id comes either
 * from the settings, fixed at construction, or from the skid number in status(); a change restarts
 * the worker as another node. The worker reports back through callbacks that are queued onto this
 * object, where they become statusChanged and journal signals and bdSeq updates. Journal events
 * that arrive before any worker exists are buffered in early_ and handed over when the worker
 * starts.
 */
#include "plant/Publisher.h"

#include <QMetaObject>

#include "plc/PlcSession.h"
#include "records/Recorder.h"

namespace plant {

Publisher::Publisher(PublisherOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // Registered so that records::Event can travel through queued invocations from the MQTT
    // thread.
    qRegisterMetaType<records::Event>();
    const QString fixed = NodeIdFor(options_.settings, std::nullopt);
    if (!fixed.isEmpty())
        start(fixed);
    else
        setStatus(
            "Plant network: waiting for the skid number (set when the station goes "
            "on-line)");
}

Publisher::~Publisher() {
    if (!worker_) return;
    worker_->stop();
    // stop() has ended the thread by this point, so the last bdSeq it attempted is final and can
    // be stored.
    keepBdSeq();
}

void Publisher::letGo() {
    if (worker_) {
        worker_->stop(false);
        keepBdSeq();
    }
    worker_.reset();
}

void Publisher::keepBdSeq() {
    // The thread's own reports of its attempts may still be on their way when it stops:
    // the last number it took is kept here, for the station's next run.
    const int used = worker_->attemptedBdSeq();
    // A negative value means no attempt took a bdSeq, and nothing is stored.
    if (used >= 0 && options_.bdSeqTaken) options_.bdSeqTaken(nodeId_, used);
}

void Publisher::setStatus(const QString& text) {
    // Repeated identical reports emit nothing.
    if (text == statusText_) return;
    statusText_ = text;
    emit statusChanged(text);
}

void Publisher::start(const QString& nodeId) {
    // A node that goes (another skid number) says goodbye on its own thread: the window
    // does not wait for the broker.
    letGo();
    nodeId_ = nodeId;
    const PlantSettings& s = options_.settings;

    BrokerOptions broker;
    broker.host = s.host.toStdString();
    broker.port = EffectivePort(s);
    broker.clientId = ClientIdFor(s, nodeId).toStdString();
    broker.user = s.user.toStdString();
    broker.password = options_.password;
    broker.tls = s.tls;
    broker.caFile = s.caFile.toStdString();
    broker.certFile = s.certFile.toStdString();
    broker.keyFile = s.keyFile.toStdString();
    broker.keepAliveS = options_.keepAliveS;
    broker.minBackoffMs = options_.minBackoffMs;
    broker.maxBackoffMs = options_.maxBackoffMs;

    EdgeNodeOptions node;
    node.id.group = EffectiveGroup(s).toStdString();
    node.id.node = nodeId.toStdString();
    node.software = options_.software;
    node.maxQueuedValues = options_.maxQueuedValues;
    if (options_.lastBdSeq) {
        const int last = options_.lastBdSeq(nodeId);
        // Continues after the stored value and wraps at 256: 7 gives 8, 255 gives 0, and no stored
        // value gives 0.
        node.firstBdSeq = last >= 0 ? (last + 1) % 256 : 0;
    }

    // The MQTT thread reports through queued calls. The worker's stop() ends every report
    // before this publisher goes, and calls still queued then go with it.
    Publisher* self = this;
    WorkerReports reports;
    // Runs on the MQTT thread; the queued invocation moves the update to this object's thread.
    reports.status = [self](const std::string& state, bool) {
        const QString text = "Plant network: " + QString::fromStdString(state);
        QMetaObject::invokeMethod(
            self, [self, text] { self->setStatus(text); }, Qt::QueuedConnection);
    };
    reports.journal = [self](const records::Event& e) {
        QMetaObject::invokeMethod(
            self, [self, e] { emit self->journal(e); }, Qt::QueuedConnection);
    };
    reports.published = options_.published;
    if (options_.bdSeqTaken) {
        reports.attempting = [self, nodeId](int bdSeq) {
            QMetaObject::invokeMethod(
                self,
                [self, nodeId, bdSeq] {
                    // Reports from the worker of a previous node can still arrive after a restart;
                    // comparing node ids drops them.
                    if (self->nodeId_ == nodeId) self->options_.bdSeqTaken(nodeId, bdSeq);
                },
                Qt::QueuedConnection);
        };
    }
    worker_ = std::make_unique<MqttWorker>(std::move(broker), std::move(node), std::move(reports));
    // Buffered events go to the new worker first, in the order they were recorded.
    for (records::Event& e : early_) worker_->post(std::move(e));
    early_.clear();
}

void Publisher::tick(const plc::TickPtr& tick) {
    if (worker_ && tick) worker_->post(tick);
}

void Publisher::status(const plc::SessionStatus& status) {
    // Only with no fixed node id, an open link and a known skid number; a change from skid 3 to
    // skid 5 restarts the worker as "Skid5".
    if (options_.settings.nodeId.isEmpty() && plc::IsOpen(status.state) && status.skidNumber) {
        const QString id = NodeIdFor(options_.settings, status.skidNumber);
        if (id != nodeId_) start(id);
    }
    // Posted after any restart, so the new worker also receives the link state that started it.
    if (worker_) worker_->post(status);
}

void Publisher::outcome(const plc::Request& request, const plc::Outcome& outcome) {
    if (!worker_) return;
    switch (request.kind) {
        case plc::RequestKind::ReadRegisters:
        case plc::RequestKind::WriteRegisters:
        case plc::RequestKind::ReadFlags:
        case plc::RequestKind::WriteFlag:
        case plc::RequestKind::ToggleFlag:
        case plc::RequestKind::SetSimulation:
            worker_->post(std::pair{request, outcome});
            break;
        default:
            // Only the request kinds listed above are forwarded; every other kind is dropped.
            break;  // ticks, commands and syncs bring no values
    }
}

void Publisher::event(const records::Event& event) {
    constexpr size_t kEarlyEvents = 1000;
    // Events are buffered only while there is no worker; after 1000 buffered events, further ones
    // are dropped.
    if (worker_)
        worker_->post(event);
    else if (early_.size() < kEarlyEvents)
        early_.push_back(event);
}

void FeedFromStation(Publisher& publisher, plc::PlcSession& session, records::Recorder* recorder) {
    Publisher* p = &publisher;
    // The publisher is the receiver context, so Qt removes these connections when the publisher is
    // destroyed.
    QObject::connect(&session, &plc::PlcSession::tickReady, p, &Publisher::tick);
    QObject::connect(&session, &plc::PlcSession::statusChanged, p, &Publisher::status);
    QObject::connect(&session, &plc::PlcSession::requestFinished, p, &Publisher::outcome);
    // A publisher started while on-line learns the link as it stands (and the skid number).
    if (session.isOnline()) p->status(session.status());
    if (!recorder) return;
    QObject::connect(recorder, &records::Recorder::eventRecorded, p, &Publisher::event);
    // The publisher's journal lines are written into the recorder as new entries.
    QObject::connect(p, &Publisher::journal, recorder, [recorder](const records::Event& e) {
        recorder->note(e.kind, e.text, e.details);
    });
}

}  // namespace plant
