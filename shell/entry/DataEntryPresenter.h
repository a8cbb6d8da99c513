#pragma once

// The data-entry dialog behind the presenter: callers ask Presenter().EnterData(...); the widget
// presenter shows the one TfrmEntradaDados of the run, a scripted presenter answers without it.

#include "data/DialogPresenter.h"

#include <QPointer>

class QWidget;
class TfrmEntradaDados;

// The dialog of the run, made by InstallDataEntryDialog.
extern QPointer<TfrmEntradaDados> frmEntradaDados;

// Makes the dialog (owned by owner, centred on it; freed when the application quits when there
// is no owner) and plugs it into the widget presenter. A second call keeps the first dialog.
TfrmEntradaDados* InstallDataEntryDialog(QWidget* owner);

// Sets the dialog's fields from the request, shows it modally and reads its answer.
DataEntryResult RunDataEntry(TfrmEntradaDados& form, const DataEntryRequest& request);
