/*
 * Builds a form dialog holding one widget per PlantSettings field, prefilled from the given
 * settings, with placeholders that show the defaults applied to empty fields. settings() reads the
 * widgets back, with trimmed texts. accept() runs problem(), which uses the same checks that
 * apply() uses. OK therefore closes the dialog only when the entries could actually start the
 * network. Otherwise the reason appears in red below the form.
 */
#include "plant/PlantNetworkDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace plant {

namespace {

// Each edit gets an object name so it can be found by name, and a placeholder that shows what an
// empty field falls back to.
QLineEdit* Line(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    return edit;
}

}  // namespace

PlantNetworkDialog::PlantNetworkDialog(const PlantSettings& s, QWidget* parent) : QDialog(parent) {
    setObjectName("PlantNetworkDialog");
    setWindowTitle("Plant network");
    auto* form = new QFormLayout;
    enabled_ = new QCheckBox("&Publish the skid on the plant network", this);
    enabled_->setObjectName("Enabled");
    enabled_->setChecked(s.enabled);
    form->addRow(enabled_);
    host_ = Line(this, "Host", s.host, "broker's host name or address");
    form->addRow("&Host:", host_);
    port_ = new QSpinBox(this);
    port_->setObjectName("Port");
    // Value 0 shows the special text and means the default port chosen by EffectivePort(), for
    // example 8883 when TLS is checked.
    port_->setRange(0, 65535);
    port_->setSpecialValueText("default (1883, 8883 with TLS)");
    port_->setValue(s.port);
    form->addRow("P&ort:", port_);
    groupId_ = Line(this, "GroupId", s.groupId, kDefaultGroup);
    form->addRow("&Group id:", groupId_);
    nodeId_ = Line(this, "NodeId", s.nodeId, "Skid<N> from the skid number");
    form->addRow("&Node id:", nodeId_);
    clientId_ = Line(this, "ClientId", s.clientId, "toravel-<group>-<node>");
    form->addRow("&Client id:", clientId_);
    user_ = Line(this, "User", s.user, "none");
    form->addRow("&User:", user_);
    passwordFile_ = Line(this, "PasswordFile", s.passwordFile, "a file only you can read");
    form->addRow("Pass&word file:", passwordFile_);
    tls_ = new QCheckBox("&TLS", this);
    tls_->setObjectName("Tls");
    tls_->setChecked(s.tls);
    form->addRow(tls_);
    caFile_ = Line(this, "CaFile", s.caFile, "the system's certificates");
    form->addRow("C&A file:", caFile_);
    certFile_ = Line(this, "CertFile", s.certFile, "none");
    form->addRow("C&ertificate file:", certFile_);
    keyFile_ = Line(this, "KeyFile", s.keyFile, "none");
    form->addRow("&Key file:", keyFile_);

    problem_ = new QLabel(this);
    problem_->setObjectName("Problem");
    problem_->setWordWrap(true);
    problem_->setStyleSheet("QLabel { color: #A00000; }");
    problem_->hide();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PlantNetworkDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PlantNetworkDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(problem_);
    layout->addWidget(buttons);
}

PlantSettings PlantNetworkDialog::settings() const {
    PlantSettings s;
    s.enabled = enabled_->isChecked();
    s.host = host_->text().trimmed();
    s.port = port_->value();
    s.clientId = clientId_->text().trimmed();
    s.groupId = groupId_->text().trimmed();
    s.nodeId = nodeId_->text().trimmed();
    s.user = user_->text().trimmed();
    s.passwordFile = passwordFile_->text().trimmed();
    s.tls = tls_->isChecked();
    s.caFile = caFile_->text().trimmed();
    s.certFile = certFile_->text().trimmed();
    s.keyFile = keyFile_->text().trimmed();
    return s;
}

QString PlantNetworkDialog::problem() const {
    const PlantSettings s = settings();
    // While disabled nothing is checked, so incomplete or invalid entries can be saved with the
    // network off.
    if (!s.enabled) return {};
    QString problem = CheckPlantSettings(s);
    if (problem.isEmpty() && !s.passwordFile.isEmpty()) {
        // The password file is opened and checked here as well, so a file with mode 0644 is
        // refused at OK rather than when publishing starts.
        const PasswordRead read = ReadPasswordFile(s.passwordFile);
        if (read.result != PasswordResult::Ok) problem = read.message;
    }
    return problem;
}

void PlantNetworkDialog::accept() {
    const QString why = problem();
    problem_->setText(why);
    problem_->setVisible(!why.isEmpty());
    // Without a problem the base accept() closes the dialog; otherwise the dialog stays open and
    // the message is shown.
    if (why.isEmpty()) QDialog::accept();
}

}  // namespace plant
