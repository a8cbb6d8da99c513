/*
 * Builds the remarks dialog by hand at fixed pixel geometry, fills its captions from the
 * "TfrmObsRelat" text table in the chosen language, and centres it on its screen each time it is
 * shown. InstallRemarksDialog keeps one instance in the guarded global pointer and registers a
 * remarks step with the widget presenter. That step runs RunRemarks on the global dialog, or on a
 * temporary one owned by the active window once the global has been deleted. RunRemarks clears the
 * memo before each modal run, so earlier remarks never carry over.
 */
#include "diagnosis/report/TfrmObsRelat.h"

#include "data/TextTable.h"
#include "diagnosis/report/ReportTexts.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

QPointer<TfrmObsRelat> frmObsRelat;

TfrmObsRelat::TfrmObsRelat(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("frmObsRelat"));
    setModal(true);
    setFixedSize(635, 181);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(17, 10, 601, 20);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(17, 34, 601, 89);
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(543, 136, 75, 30);
    // Only the button accepts; Escape and the close box reject, and RunRemarks still returns the
    // memo's text then.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // Run last so the captions are set, in the default language 1, before any SetLanguage call or
    // first show.
    Retranslate();
}

void TfrmObsRelat::SetLanguage(int language) {
    FLanguage = NormalizedLanguage(language);
    Retranslate();
}

void TfrmObsRelat::Retranslate() {
    const TextTable& texts = ReportTextTable(QStringLiteral("TfrmObsRelat"));
    setWindowTitle(texts.Text(QStringLiteral("Caption"), FLanguage));
    Label1->setText(texts.Text(QStringLiteral("Label1"), FLanguage));
    Button1->setText(texts.Text(QStringLiteral("Button1"), FLanguage));
}

void TfrmObsRelat::showEvent(QShowEvent* event) {
    // Centred on the screen, whoever owns it.
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : this->screen();
    if (screen != nullptr) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
    Memo1->setFocus();
}

TfrmObsRelat* InstallRemarksDialog(QWidget* owner) {
    if (frmObsRelat.isNull()) {
        frmObsRelat = new TfrmObsRelat(owner);
        if (owner == nullptr)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                             [form = frmObsRelat] { delete form.data(); });
    }
    WidgetPresenter().remarks = [] {
        if (!frmObsRelat.isNull())
            return RunRemarks(*frmObsRelat);
        TfrmObsRelat form(QApplication::activeWindow());
        return RunRemarks(form);
    };
    return frmObsRelat.data();
}

RemarksResult RunRemarks(TfrmObsRelat& form) {
    form.Memo1->clear();
    const int result = form.exec();
    return {result == QDialog::Accepted, form.Memo1->toPlainText()};
}
