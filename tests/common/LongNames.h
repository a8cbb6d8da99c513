#pragma once

// Long catalogue names, and the checks that a screen at 1366x768 stays inside the screen, that
// the widgets showing outside text fit the room it gives them, and that a button shows its
// caption whole or keeps its start.
//
// Real catalogues name systems at length ("Injeção Eletrônica Bosch Motronic ME 7.5.20 Flex
// Gasolina/Etanol (2012 ►)"); the long-name catalogue takes them further: every name and title
// the screens show is 200 characters long, with a run of slashes that no line can break at a
// space.

#include "data/TDM.h"
#include "data/ui_text/PlainToolTip.h"
#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QRect>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace testsupport {

inline const QSize kSmallestScreen{1366, 768};

// `start`, followed by the words of a long system name, cut to 200 characters.
inline QString LongName(const QString& start) {
    return (start + QStringLiteral(" Injeção Eletrônica Bosch Motronic ME7.5.20/Flex/Gasolina/"
                                   "Etanol/GNV/Turbo/Intercooler/(2012►2019) Sequencial "
                                   "Multiponto com Corpo de Borboleta Motorizado e Sonda Lambda "
                                   "Planar de Banda Larga Aquecida Pré e Pós Catalisador"))
        .left(200);
}

// Copies the demo catalogue to `target` with every shown name and title made long.
inline bool WriteLongNameCatalogue(const QString& target) {
    if (!QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE), target) ||
        !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const struct {
        const char* table;
        const char* column;
    } texts[] = {
        {"montadoras", "nome_montadora"},
        {"grupo_modelos", "nome_grupo_modelos"},
        {"modelos", "nome_modelo"},
        {"sistemas", "nome_sistema"},
        {"param_vg", "titulo"},
        {"param_svg", "titulo"},
        {"ajustes_view", "titulo"},
        {"atuadores_view", "titulo"},
        {"param_ajustes_view", "titulo"},
        {"param_atuadores_view", "titulo"},
        {"traducao_falhas", "titulo_falha"},
        {"adaptadores", "nome_adaptador"},
        {"adaptadores", "nome_adaptador_v3"},
        {"traducao_info_solicitada", "titulo_info"},
        {"opcoes_sistema_selecionado", "titulo_opcao"},
        {"mensagens_para_usuario", "texto_mensagem"},
    };
    const QString connection = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(target);
        ok = db.open();
        for (const auto& t : texts) {
            if (!ok)
                break;
            QSqlQuery q(db);
            // Every name keeps its own start, so that tiles and rows stay told apart.
            ok = q.prepare(QStringLiteral("UPDATE %1 SET %2 = substr(%2 || ?, 1, 200)")
                               .arg(QLatin1String(t.table), QLatin1String(t.column))) &&
                 (q.addBindValue(LongName(QString())), q.exec());
            if (!ok)
                ADD_FAILURE() << t.table << "." << t.column << ": "
                              << q.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The long-name catalogue written to `path` and opened; null, with the failure said, when either
// fails.
inline std::unique_ptr<TDM> OpenLongNameCatalogue(const QString& path) {
    if (!WriteLongNameCatalogue(path))
        return nullptr;
    auto catalogue = std::make_unique<TDM>(TDM::Kind::Catalogue, path);
    if (!catalogue->Open()) {
        ADD_FAILURE() << catalogue->LastError().toStdString();
        return nullptr;
    }
    return catalogue;
}

// The part of `control` that shows, in its window's coordinates: its rectangle cut by every
// widget it lies in (a scroll area's viewport among them).
inline QRect ShownRect(const QWidget* control) {
    const QWidget* window = control->window();
    QRect shown(control->mapTo(window, QPoint(0, 0)), control->size());
    for (const QWidget* p = control->parentWidget(); p != nullptr && p != window;
         p = p->parentWidget())
        shown &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return shown & window->rect();
}

// The window is no wider than the smallest screen and asks for no more, and each control shows
// whole inside it.
inline void ExpectInsideSmallestScreen(const QWidget* window,
                                       std::initializer_list<const QWidget*> controls,
                                       const char* where) {
    EXPECT_LE(window->width(), kSmallestScreen.width()) << where;
    EXPECT_LE(window->minimumSizeHint().width(), kSmallestScreen.width()) << where;
    const QRect screen(QPoint(0, 0), kSmallestScreen);
    for (const QWidget* c : controls) {
        ASSERT_NE(c, nullptr) << where;
        EXPECT_TRUE(c->isVisible()) << where << ": " << c->objectName().toStdString();
        const QRect whole(c->mapTo(window, QPoint(0, 0)), c->size());
        EXPECT_EQ(ShownRect(c), whole) << where << ": " << c->objectName().toStdString();
        EXPECT_TRUE(screen.contains(whole)) << where << ": " << c->objectName().toStdString();
    }
}

// Each widget asks for no more width than it has: a label that does is cut mid-glyph, a chart
// whose title does lays its plot out past its own edge. A wrapping label is as tall as all its
// lines need at its width.
inline void ExpectFitsItsRoom(std::initializer_list<const QWidget*> widgets, const char* where) {
    for (const QWidget* w : widgets) {
        ASSERT_NE(w, nullptr) << where;
        const std::string name = w->objectName().toStdString();
        EXPECT_LE(w->minimumSizeHint().width(), w->width()) << where << ": " << name;
        if (w->hasHeightForWidth()) {
            EXPECT_LE(w->heightForWidth(w->width()), w->height()) << where << ": " << name;
        }
    }
}

// A button showing a caption from outside: whole, with no tooltip; or, too long for the button,
// its start and an ellipsis, with the whole caption (without its mnemonic marks) as the tooltip.
// Either way the button needs no more width than it has for what it shows.
inline void ExpectCaptionWholeOrItsStart(const QPushButton* button, const QString& caption,
                                         const char* where) {
    ASSERT_NE(button, nullptr) << where;
    const std::string name = button->objectName().toStdString();
    const QString shown = button->text();
    EXPECT_LE(button->sizeHint().width(), button->width())
        << where << ": " << name << " shows " << shown.toStdString();
    if (shown == caption) {
        EXPECT_TRUE(button->toolTip().isEmpty()) << where << ": " << name;
        return;
    }
    const QString start = shown.chopped(1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << where << ": " << name;
    EXPECT_FALSE(start.trimmed().isEmpty()) << where << ": " << name;
    EXPECT_TRUE(caption.startsWith(start))
        << where << ": " << name << " shows " << shown.toStdString();
    EXPECT_EQ(button->toolTip(), PlainToolTip(QString(caption).remove(QLatin1Char('&'))))
        << where << ": " << name;
}

} // namespace testsupport
