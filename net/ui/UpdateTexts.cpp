#include "net/ui/UpdateTexts.h"

#include "data/TextTable.h"
#include "net/UpdateRun.h"

#include <QDir>

#include <memory>
#include <mutex>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitNetUiResources() {
    Q_INIT_RESOURCE(net_ui);
}

QString UpdateText(const char* key, int language) {
    static std::unique_ptr<TextTable> table;
    static std::once_flag once;
    std::call_once(once, [] {
        InitNetUiResources();
        table = std::make_unique<TextTable>();
        if (!table->LoadFromResource(QStringLiteral(":/net_ui/update_texts.tsv")))
            qWarning("update texts: %s", qUtf8Printable(table->LastError()));
    });
    return table->Text(QString::fromLatin1(key), NormalizedLanguage(language));
}

QString UpdateOutcomeText(const UpdateRun& run, int language) {
    QStringList lines;
    if (run.state() == UpdateRun::State::Failed && !run.ReplacedFiles().isEmpty()) {
        const auto names = [](const QStringList& files) {
            QStringList native;
            for (const QString& file : files)
                native << QDir::toNativeSeparators(file);
            return native.join(QStringLiteral(", "));
        };
        return UpdateText("Falha.Parcial", language)
            .arg(names(run.ReplacedFiles()), names(run.NotReplacedFiles()));
    }
    if (run.state() == UpdateRun::State::Failed) {
        const char* key = nullptr;
        switch (run.failure()) {
        case UpdateRun::Failure::Unreachable:
            key = "Falha.Servidor";
            break;
        case UpdateRun::Failure::Refused:
            key = "Falha.Recusada";
            break;
        case UpdateRun::Failure::Changed:
            key = "Falha.Versao";
            break;
        case UpdateRun::Failure::NoSpace:
            key = "Falha.Espaco";
            break;
        case UpdateRun::Failure::Download:
            key = "Falha.Download";
            break;
        case UpdateRun::Failure::Check:
            key = "Falha.Verificacao";
            break;
        case UpdateRun::Failure::Replace:
        case UpdateRun::Failure::None:
            key = "Falha.Gravacao";
            break;
        }
        QString detail = UpdateText(key, language);
        const QString concerned = QDir::toNativeSeparators(run.Detail());
        // %1 the file or folder concerned, %2 why; a text may hold either or both.
        const bool named = detail.contains(QLatin1String("%1"));
        const bool why = detail.contains(QLatin1String("%2"));
        if (named && why)
            detail = detail.arg(concerned, run.Cause());
        else if (named)
            detail = detail.arg(concerned);
        else if (why)
            detail = detail.arg(run.Cause());
        return UpdateText("Falha", language) + QLatin1Char('\n') + detail;
    }
    lines << UpdateText(run.Replaced() > 0 ? "Concluido" : "Atualizado", language);
    if (!run.NewerProgram().isEmpty())
        lines << UpdateText("Programa", language).arg(run.NewerProgram());
    return lines.join(QLatin1Char('\n'));
}
