/*
 * Looks up the wizard's texts by key and language in a table loaded once from a Qt resource. It
 * also maps each failure reason kind to the key of its sentence, and assembles the message shown
 * after a run from the run's state, failure, detail and reason values. UpdateOutcomeText reads a
 * finished UpdateRun only through its getters. Filled fills in the placeholders of the joined
 * sentences.
 */
#include "net/ui/UpdateTexts.h"

#include "data/TextTable.h"
#include "net/UpdateRun.h"

#include <QDir>

#include <memory>
#include <mutex>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitNetUiResources() {
    // The net_ui resource must be registered before the table reads ":/net_ui/update_texts.tsv"
    // from it.
    Q_INIT_RESOURCE(net_ui);
}

QString UpdateText(const char* key, int language) {
    static std::unique_ptr<TextTable> table;
    static std::once_flag once;
    // std::call_once loads the table exactly once, even when callers race. A failed load is only
    // warned about, and the same table is still used for every later lookup.
    std::call_once(once, [] {
        InitNetUiResources();
        table = std::make_unique<TextTable>();
        if (!table->LoadFromResource(QStringLiteral(":/net_ui/update_texts.tsv")))
            qWarning("update texts: %s", qUtf8Printable(table->LastError()));
    });
    return table->Text(QString::fromLatin1(key), NormalizedLanguage(language));
}

QString ReasonText(ReasonKind kind, int language) {
    // There is no default case, so a kind added to ReasonKind but missing here can be caught by
    // the compiler's switch warning.
    switch (kind) {
    case ReasonKind::None:
        return {};
    case ReasonKind::NoConnection:
        return UpdateText("Motivo.SemConexao", language);
    case ReasonKind::NotComplete:
        return UpdateText("Motivo.Incompleto", language);
    case ReasonKind::NoBytes:
        return UpdateText("Motivo.SemDados", language);
    case ReasonKind::TooSlow:
        return UpdateText("Motivo.Lento", language);
    case ReasonKind::HttpStatus:
        return UpdateText("Motivo.CodigoHttp", language);
    case ReasonKind::AnnouncedTooLarge:
        return UpdateText("Motivo.AnunciadoGrande", language);
    case ReasonKind::ReceivedTooLarge:
        return UpdateText("Motivo.RecebidoGrande", language);
    case ReasonKind::NotStored:
        return UpdateText("Motivo.NaoGuardado", language);
    case ReasonKind::ConnectionRefused:
        return UpdateText("Motivo.ConexaoRecusada", language);
    case ReasonKind::HostNotFound:
        return UpdateText("Motivo.ServidorAusente", language);
    case ReasonKind::ConnectionClosed:
        return UpdateText("Motivo.ConexaoEncerrada", language);
    case ReasonKind::SecureConnection:
        return UpdateText("Motivo.ConexaoSegura", language);
    case ReasonKind::NotUnpacked:
        return UpdateText("Motivo.Descompactar", language);
    case ReasonKind::NetworkError:
        return UpdateText("Motivo.Rede", language);
    case ReasonKind::NoVersion:
        return UpdateText("Motivo.SemVersao", language);
    case ReasonKind::BadProgramVersion:
        return UpdateText("Motivo.VersaoPrograma", language);
    case ReasonKind::LineIncomplete:
        return UpdateText("Motivo.LinhaIncompleta", language);
    case ReasonKind::UnknownFolder:
        return UpdateText("Motivo.PastaDesconhecida", language);
    case ReasonKind::TargetNotAllowed:
        return UpdateText("Motivo.DestinoProibido", language);
    case ReasonKind::BadSize:
        return UpdateText("Motivo.TamanhoInvalido", language);
    case ReasonKind::SizeOverLimit:
        return UpdateText("Motivo.TamanhoLimite", language);
    case ReasonKind::BadHash:
        return UpdateText("Motivo.HashInvalido", language);
    case ReasonKind::ForeignSource:
        return UpdateText("Motivo.OrigemExterna", language);
    case ReasonKind::NamedTwice:
        return UpdateText("Motivo.Repetido", language);
    case ReasonKind::NothingToDo:
        return UpdateText("Motivo.Nada", language);
    case ReasonKind::VersionChanged:
        return UpdateText("Motivo.VersaoMudou", language);
    case ReasonKind::NoSpace:
        return UpdateText("Motivo.Espaco", language);
    case ReasonKind::FolderNotMade:
        return UpdateText("Motivo.Pasta", language);
    case ReasonKind::FolderPathMissing:
        return UpdateText("Motivo.Pasta.Caminho", language);
    case ReasonKind::FolderPathNotFolder:
        return UpdateText("Motivo.Pasta.NaoPasta", language);
    case ReasonKind::FolderNoPermission:
        return UpdateText("Motivo.Pasta.Permissao", language);
    case ReasonKind::FolderReadOnly:
        return UpdateText("Motivo.Pasta.SomenteLeitura", language);
    case ReasonKind::FolderDiskError:
        return UpdateText("Motivo.Pasta.ErroDisco", language);
    case ReasonKind::FolderDiskFull:
        return UpdateText("Motivo.Pasta.DiscoCheio", language);
    case ReasonKind::NotWritten:
        return UpdateText("Motivo.Gravacao", language);
    case ReasonKind::FilePathMissing:
        return UpdateText("Motivo.Gravacao.Caminho", language);
    case ReasonKind::FilePathNotFolder:
        return UpdateText("Motivo.Gravacao.NaoPasta", language);
    case ReasonKind::FileNoPermission:
        return UpdateText("Motivo.Gravacao.Permissao", language);
    case ReasonKind::FileReadOnly:
        return UpdateText("Motivo.Gravacao.SomenteLeitura", language);
    case ReasonKind::FileDiskError:
        return UpdateText("Motivo.Gravacao.ErroDisco", language);
    case ReasonKind::FileDiskFull:
        return UpdateText("Motivo.Gravacao.DiscoCheio", language);
    case ReasonKind::SizeMismatch:
        return UpdateText("Motivo.Tamanho", language);
    case ReasonKind::HashMismatch:
        return UpdateText("Motivo.Hash", language);
    case ReasonKind::NoDatabaseHeader:
        return UpdateText("Motivo.NaoBanco", language);
    case ReasonKind::CatalogueFormat:
        return UpdateText("Motivo.FormatoBanco", language);
    case ReasonKind::CatalogueUnreadable:
        return UpdateText("Motivo.BancoIlegivel", language);
    case ReasonKind::CatalogueDamaged:
        return UpdateText("Motivo.BancoDanificado", language);
    case ReasonKind::TableMissing:
        return UpdateText("Motivo.Tabela", language);
    case ReasonKind::ColumnMissing:
        return UpdateText("Motivo.Coluna", language);
    case ReasonKind::SchemaUnavailable:
        return UpdateText("Motivo.Esquema", language);
    case ReasonKind::PictureNotPng:
        return UpdateText("Motivo.NaoPng", language);
    case ReasonKind::PictureTooWide:
        return UpdateText("Motivo.ImagemLarga", language);
    case ReasonKind::PictureTooLarge:
        return UpdateText("Motivo.ImagemGrande", language);
    case ReasonKind::PictureDamaged:
        return UpdateText("Motivo.ImagemDanificada", language);
    }
    // Reached only for a value outside the named enumerators.
    return {};
}

namespace {

// %1 becomes concerned, %2 onwards the values, in one pass: a value that holds "%3" stays as it
// is.
QString Filled(const QString& text, const QString& concerned, const QStringList& values) {
    // For example, the text "%1: %2 bytes" with concerned "a.db" and values {"10"} gives "a.db: 10
    // bytes".
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only one digit is read after '%', so "%12" becomes the concerned text followed by "2". A
        // '%' at the very end, "%0", or '%' before a non-digit is copied unchanged.
        const int number =
            i + 1 < text.size() && text[i] == QLatin1Char('%') ? text[i + 1].digitValue() : -1;
        if (number < 1) {
            filled += text[i];
            continue;
        }
        // %2 takes values[0], %3 values[1], and so on. QStringList::value returns an empty string
        // for a missing index, so a placeholder without a value vanishes.
        filled += number == 1 ? concerned : values.value(number - 2);
        // Skips the digit just replaced.
        ++i;
    }
    return filled;
}

} // namespace

QString UpdateOutcomeText(const UpdateRun& run, int language) {
    QStringList lines;
    // Some files were already replaced when a rename failed. The message then names both lists and
    // gives no reason sentence.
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
        // A request's reason says why; the sentence before it says which request.
        QStringList sentences;
        // For example, Unreachable with reason TooSlow gives the server sentence followed by the
        // slow sentence. Other failures get only the reason sentence.
        if (run.failure() == UpdateRun::Failure::Unreachable)
            sentences << UpdateText("Falha.Servidor", language);
        else if (run.failure() == UpdateRun::Failure::Download)
            sentences << UpdateText("Falha.Download", language);
        sentences << ReasonText(run.Reason().kind, language);
        // Drops the empty sentence that ReasonText gives for ReasonKind::None, so the join leaves
        // no stray space.
        sentences.removeAll(QString());
        const QString concerned = QDir::toNativeSeparators(run.Detail());
        // Filling after the join lets %1 and %2 be filled in both sentences in one pass; the
        // "Falha" heading is not filled.
        return UpdateText("Falha", language) + QLatin1Char('\n') +
               Filled(sentences.join(QLatin1Char(' ')), concerned, run.Reason().values);
    }
    // One key is used when at least one file was replaced, and another when none was.
    lines << UpdateText(run.Replaced() > 0 ? "Concluido" : "Atualizado", language);
    if (!run.NewerProgram().isEmpty())
        lines << UpdateText("Programa", language).arg(run.NewerProgram());
    return lines.join(QLatin1Char('\n'));
}
