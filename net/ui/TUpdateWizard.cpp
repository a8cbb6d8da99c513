/*
 * Shows an UpdateRun as a modal dialog. The run starts when the dialog is shown, each Progress
 * signal redraws the bar and the status line, and Ended accepts the dialog. Cancel, or closing the
 * window, cancels the run before rejecting. The dialog holds only a reference to the run, so the
 * run must outlive it.
 */
#include "net/ui/TUpdateWizard.h"

#include "net/UpdateRun.h"
#include "net/ui/UpdateTexts.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TUpdateWizard::TUpdateWizard(UpdateRun& run, int language, QWidget* parent)
    : QDialog(parent), FRun(run), FLanguage(language) {
    // Systems without Verdana fall back to the listed sans-serif fonts.
    QFont::insertSubstitutions(QStringLiteral("Verdana"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
    QFont font(QStringLiteral("Verdana"));
    font.setBold(true);
    font.setPixelSize(14);
    setFont(font);
    setWindowTitle(UpdateText("Caption", FLanguage));
    setMinimumWidth(480);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 18);
    layout->setSpacing(14);
    // The caption again inside, where no window manager draws a title bar.
    auto* title = new QLabel(windowTitle(), this);
    QFont titleFont = font;
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    lblStatus = new QLabel(UpdateText("Verificando", FLanguage), this);
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setWordWrap(true);
    Progress = new QProgressBar(this);
    // A range of 0..0 shows a busy bar until ShowProgress learns a file's size.
    Progress->setRange(0, 0);
    Progress->setTextVisible(false);
    btnCancel = new QPushButton(UpdateText("Cancelar", FLanguage), this);
    btnCancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(btnCancel);
    layout->addWidget(title);
    layout->addWidget(lblStatus);
    layout->addWidget(Progress);
    layout->addLayout(row);

    connect(btnCancel, &QPushButton::clicked, this, &TUpdateWizard::reject);
    connect(&FRun, &UpdateRun::Progress, this, &TUpdateWizard::ShowProgress);
    connect(&FRun, &UpdateRun::Ended, this, &QDialog::accept);
}

void TUpdateWizard::Execute() {
    exec();
}

void TUpdateWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Starting here rather than in the constructor makes the run begin only once the window is on
    // screen, inside exec().
    FRun.Start();
}

void TUpdateWizard::reject() {
    // Closing the window cancels as the button does.
    FRun.Cancel();
    QDialog::reject();
}

void TUpdateWizard::ShowProgress() {
    const qint64 total = FRun.Total();
    // While the size is unknown, the bar stays busy and the text stays unchanged; this also keeps
    // the division below from dividing by zero.
    if (total <= 0)
        return;
    const qint64 received = FRun.Received();
    Progress->setRange(0, 1000);
    // The bar counts in thousandths. For example 512000 of 2048000 bytes gives 250; the product is
    // taken in qint64 so large files cannot overflow an int first.
    Progress->setValue(static_cast<int>(received * 1000 / total));
    // Received bytes round down and the total rounds up, so 1500 of 1500 bytes reads 1 of 2 KiB.
    lblStatus->setText(UpdateText("Baixando", FLanguage)
                           .arg(FRun.CurrentFile(), QString::number(received / 1024),
                                QString::number((total + 1023) / 1024)));
}
