/*
 * Keeps the single data-entry dialog in a guarded pointer and installs the widget presenter's
 * dataEntry callback. The callback copies the request into the dialog, runs it modally and returns
 * its result. Dados is filled only on mrOk. If the shared dialog has been destroyed, the callback
 * uses a temporary dialog on the stack, parented to the active window.
 */
#include "shell/entry/DataEntryPresenter.h"

#include "shell/entry/TfrmEntradaDados.h"

#include <QApplication>

QPointer<TfrmEntradaDados> frmEntradaDados;

DataEntryResult RunDataEntry(TfrmEntradaDados& form, const DataEntryRequest& request) {
    form.Msg = request.Msg;
    form.TamanhoDados = request.TamanhoDados;
    form.TipoEntradaDados = request.TipoEntradaDados;
    form.exec();
    DataEntryResult result;
    result.Res = form.Res;
    if (form.Res == TfrmEntradaDados::mrOk)
        result.Dados = form.Dados;
    return result;
}

TfrmEntradaDados* InstallDataEntryDialog(QWidget* owner) {
    if (frmEntradaDados.isNull()) {
        frmEntradaDados = new TfrmEntradaDados(owner);
        if (owner == nullptr)
            QObject::connect(qApp, &QCoreApplication::aboutToQuit,
                             [form = frmEntradaDados] { delete form.data(); });
    }
    WidgetPresenter().dataEntry = [](const DataEntryRequest& request) {
        if (!frmEntradaDados.isNull())
            return RunDataEntry(*frmEntradaDados, request);
        TfrmEntradaDados form(QApplication::activeWindow());
        return RunDataEntry(form, request);
    };
    return frmEntradaDados.data();
}
